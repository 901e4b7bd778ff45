/*
 * Converts colours to and from a stored pair of space name and component list. One table of names
 * serves both directions: writing finds the space a colour is kept in and looks up its name,
 * reading looks up the space by name and checks the components before building a colour. Failure
 * on either side is an empty optional, never a substitute colour. Byte arrays take a separate path
 * through DataStreamBridge.
 */
#include "ui/components/color_bridge.h"

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace Prefs {

namespace {

// The order counts: spaceOf() returns the first space whose conversion compares equal. The names
// are the stored format, so changing one makes settings already written under it unreadable.
constexpr std::array spaceNames{
    std::pair{QColor::Rgb, u"srgb"},  std::pair{QColor::ExtendedRgb, u"extendedSrgb"},
    std::pair{QColor::Hsv, u"hsv"},   std::pair{QColor::Hsl, u"hsl"},
    std::pair{QColor::Cmyk, u"cmyk"},
};

using ColorSpace = decltype(QColor::Rgb);

// The listed space a colour is kept in: converted to its own space a colour stays as it is.
std::optional<ColorSpace> spaceOf(const QColor &color)
{
    for (const auto &[space, name] : spaceNames)
        if (color.convertTo(space) == color)
            return space;
    return std::nullopt;
}

// Alpha comes last, after four components for CMYK and three for the other spaces.
// fromComponents() relies on the same order.
QVariantList components(const QColor &color, ColorSpace space)
{
    float a = 0, b = 0, c = 0, d = 0, alpha = 0;
    switch (space) {
    case QColor::Rgb:
    case QColor::ExtendedRgb:
        color.getRgbF(&a, &b, &c, &alpha);
        return {double(a), double(b), double(c), double(alpha)};
    case QColor::Hsv:
        color.getHsvF(&a, &b, &c, &alpha);
        return {double(a), double(b), double(c), double(alpha)};
    case QColor::Hsl:
        color.getHslF(&a, &b, &c, &alpha);
        return {double(a), double(b), double(c), double(alpha)};
    case QColor::Cmyk:
        color.getCmykF(&a, &b, &c, &d, &alpha);
        return {double(a), double(b), double(c), double(d), double(alpha)};
    case QColor::Invalid:
        break;
    }
    return {};
}

// The list must have exactly the length components() writes: five values for CMYK, four otherwise.
// {1, 0.5, 0, 1} is accepted as srgb, but refused as cmyk for being one short.
std::optional<QColor> fromComponents(ColorSpace space, const QVariantList &list)
{
    std::array<float, 5> values{};
    const qsizetype expected = space == QColor::Cmyk ? 5 : 4;
    if (list.size() != expected)
        return std::nullopt;
    for (qsizetype i = 0; i < expected; ++i) {
        // NaN has to be caught here, since it is neither below 0 nor above 1 and would pass the
        // range checks below.
        const auto number = Plist::toReal(list.at(i));
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        values[size_t(i)] = float(*number);
    }
    const auto inUnit = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            if (values[size_t(i)] < 0 || values[size_t(i)] > 1)
                return false;
        return true;
    };
    const float alpha = values[size_t(expected - 1)];
    if (alpha < 0 || alpha > 1)
        return std::nullopt;
    switch (space) {
    case QColor::Rgb:
        return inUnit(3) ? std::optional(QColor::fromRgbF(values[0], values[1], values[2], alpha)) : std::nullopt;
    case QColor::ExtendedRgb: {
        // The components skip the unit check because this space may exceed it, so {1.2, 0, 0, 1}
        // is accepted here but refused as srgb. Alpha was already checked above.
        QColor color = QColor::fromRgbF(values[0], values[1], values[2], alpha);
        return color.isValid() ? std::optional(color) : std::nullopt;
    }
    case QColor::Hsv:
        // Achromatic colours carry hue -1.
        if (!inUnit(3) && values[0] != -1)
            return std::nullopt;
        return QColor::fromHsvF(values[0], values[1], values[2], alpha);
    case QColor::Hsl:
        if (!inUnit(3) && values[0] != -1)
            return std::nullopt;
        return QColor::fromHslF(values[0], values[1], values[2], alpha);
    case QColor::Cmyk:
        return inUnit(4) ? std::optional(QColor::fromCmykF(values[0], values[1], values[2], values[3], alpha))
                         : std::nullopt;
    case QColor::Invalid:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<QVariant> ColorBridge::serialize(const std::optional<QColor> &color)
{
    if (!color)
        return std::nullopt;
    const auto name = spaceName(*color);
    if (!name)
        return std::nullopt;
    // spaceOf() can be dereferenced because spaceName() only returns a name when it found a space.
    // Opaque red kept as RGB becomes ["srgb", [1, 0, 0, 1]].
    return QVariantList{*name, components(*color, *spaceOf(*color))};
}

std::optional<QString> ColorBridge::spaceName(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // An empty result equals none of the listed spaces, so the loop falls through to nothing.
    const auto space = spaceOf(color);
    for (const auto &[listed, name] : spaceNames)
        if (space == listed)
            return QString::fromUtf16(name);
    return std::nullopt;
}

std::optional<QColor> ColorBridge::deserialize(const std::optional<QVariant> &object)
{
    if (!object)
        return std::nullopt;
    if (object->typeId() == QMetaType::QByteArray)
        return DataStreamBridge<QColor>::deserialize(object->toByteArray());
    if (object->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = object->toList();
    // The size is tested first because at() needs the element to exist. Elements after the second
    // are ignored.
    if (list.size() < 2 || list.at(0).typeId() != QMetaType::QString || list.at(1).typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QString name = list.at(0).toString();
    for (const auto &[space, spaceName] : spaceNames)
        if (name == QStringView(spaceName))
            return fromComponents(space, list.at(1).toList());
    return std::nullopt;
}

} // namespace Prefs
