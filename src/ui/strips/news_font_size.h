#pragma once

// The size of the news strip's text, as the news-size setting stores it. The Text pane offers
// whole points from 8 to 26; the settings file may hold anything.
namespace NewsFontSize {

inline constexpr double minimum = 8;
inline constexpr double maximum = 26;

// The size a stored value stands for: within the pane's range, and the setting's default for a
// value that is not a number. Text and the loading dot grow with it, so a huge size would cost
// every frame dearly.
double inEffect(double stored);

} // namespace NewsFontSize
