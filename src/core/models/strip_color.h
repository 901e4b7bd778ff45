#pragma once

#include "core/prefs/raw_enum.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <utility>

// The fixed set of colours a user can give to a slot. Plain is the choice of no colour of
// its own, shown to the user as "Default".
enum class StripColor { Plain, Red, Orange, Amber, Yellow, Green, Teal, Cyan, Blue, Purple, Pink };

template<>
struct Prefs::RawValues<StripColor>
{
    static constexpr std::array values{
        std::pair{StripColor::Plain, u"plain"},   std::pair{StripColor::Red, u"red"},
        std::pair{StripColor::Orange, u"orange"}, std::pair{StripColor::Amber, u"amber"},
        std::pair{StripColor::Yellow, u"yellow"}, std::pair{StripColor::Green, u"green"},
        std::pair{StripColor::Teal, u"teal"},     std::pair{StripColor::Cyan, u"cyan"},
        std::pair{StripColor::Blue, u"blue"},     std::pair{StripColor::Purple, u"purple"},
        std::pair{StripColor::Pink, u"pink"}};
};

inline size_t qHash(StripColor value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

// Red, green and blue components in 0…1.
struct StripRgb
{
    double r = 0;
    double g = 0;
    double b = 0;
    friend bool operator==(const StripRgb &, const StripRgb &) = default;
};

QString label(StripColor color);
StripRgb rgb(StripColor color);

// Every colour but plain, in declaration order: the ten colours from red to pink.
constexpr std::array<StripColor, 10> stripColorSpectrum()
{
    const auto all = Prefs::allCases<StripColor>();
    std::array<StripColor, 10> colors{};
    for (size_t i = 1; i < all.size(); ++i)
        colors[i - 1] = all[i];
    return colors;
}
