#pragma once

#include "core/prefs/serializable.h"

#include <QColor>
#include <QFont>

// Colours as settings. A valid colour is stored as a two-element array: the name of its
// colour space ("srgb", "extendedSrgb", "hsv", "hsl" or "cmyk") and its components in that
// space followed by alpha, as reals from 0 to 1 ("extendedSrgb" components may leave that
// range). An archived colour (QDataStream bytes) is read as well. Anything else reads as
// nothing.
namespace Prefs {

struct ColorBridge
{
    using Value = QColor;
    using Stored = QVariant;
    static std::optional<QVariant> serialize(const std::optional<QColor> &color);
    static std::optional<QColor> deserialize(const std::optional<QVariant> &object);
    // The stored name of the colour's space ("srgb" …); nothing for an invalid colour.
    static std::optional<QString> spaceName(const QColor &color);
};

template<>
struct Serializable<QColor>
{
    static constexpr bool isNativelySupportedType = false;
    using Bridge = ColorBridge;
};

// Fonts are stored as QDataStream archives.
template<>
inline constexpr bool preferDataStream<QFont> = true;

} // namespace Prefs
