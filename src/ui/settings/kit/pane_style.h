#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The settings panes' shared measures and colours. Colours come from the palette, so the
// panes look right under light and dark Fusion palettes alike. Sizes are logical pixels.
namespace PaneStyle {

inline constexpr int paneMargin = 20; // around the pane's form column
inline constexpr int sectionSpacing = 18; // between sections
inline constexpr int headerSpacing = 6; // between a section's header, box and caption
inline constexpr int groupPadding = 12; // inside a section's box, left and right
inline constexpr int groupRadius = 8;
inline constexpr int rowHeight = 34; // the least height of one row of a section
inline constexpr int rowPadding = 4; // above and below a row's content
inline constexpr int bodyPixelSize = 14; // the panes' default text
inline constexpr int captionPixelSize = 11; // captions and footers

// A font that sets only the caption size; everything else follows the parent's font.
QFont captionFont();
// Text of lesser importance: captions, value read-outs' units, hints.
QColor secondaryTextColor(const QPalette &palette);
// Fainter still: group titles of search results, the search box's clear button.
QColor tertiaryTextColor(const QPalette &palette);
// Gives a label (or a small button) `color` for its text.
void setTextColor(QWidget *widget, const QColor &color);
// The red of error captions.
QColor errorColor();
// The fill of a section's box: a little apart from the window, lighter on dark palettes.
QColor groupColor(const QPalette &palette);
QColor separatorColor(const QPalette &palette);
// The accent colour: the palette's highlight.
QColor accentColor(const QPalette &palette);
bool isDark(const QPalette &palette);

} // namespace PaneStyle
