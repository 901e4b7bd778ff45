/*
 * Maps tint levels to a slot's colours and stores the five colours as a JSON object. Four of them
 * are reached by level through color() and set(); the label's colour has no level and is accessed
 * as a field. Reading is lenient per colour, so one bad entry does not lose the others.
 */
#include "core/models/slot_color_palette.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

StripColor SlotColorPalette::color(SlotTintLevel level) const
{
    switch (level) {
    case SlotTintLevel::Normal:
        return normal;
    case SlotTintLevel::Elevated:
        return elevated;
    case SlotTintLevel::High:
        return high;
    case SlotTintLevel::Low:
        return low;
    }
    // Reached only by a value that matches no case, such as a bad cast; set() ignores such a value
    // instead.
    return normal;
}

void SlotColorPalette::set(StripColor color, SlotTintLevel level)
{
    switch (level) {
    case SlotTintLevel::Normal:
        normal = color;
        return;
    case SlotTintLevel::Elevated:
        elevated = color;
        return;
    case SlotTintLevel::High:
        high = color;
        return;
    case SlotTintLevel::Low:
        low = color;
        return;
    }
}

bool SlotColorPalette::isEntirelyPlain() const
{
    // The label counts too, so a palette whose four levels are plain can still return false.
    for (StripColor color : {label, normal, elevated, high, low})
        if (color != StripColor::Plain)
            return false;
    return true;
}

size_t qHash(const SlotColorPalette &palette, size_t seed)
{
    // Covers the fields equality depends on; a sixth colour must be added here and in both JSON
    // functions.
    return qHashMulti(seed, int(palette.label), int(palette.normal), int(palette.elevated), int(palette.high),
                      int(palette.low));
}

namespace Prefs {

QJsonValue JsonCoding<SlotColorPalette>::encode(const SlotColorPalette &palette, JsonEncoder &)
{
    return QJsonObject{{u"label"_s, rawValue(palette.label)},
                       {u"normal"_s, rawValue(palette.normal)},
                       {u"elevated"_s, rawValue(palette.elevated)},
                       {u"high"_s, rawValue(palette.high)},
                       {u"low"_s, rawValue(palette.low)}};
}

std::optional<SlotColorPalette> JsonCoding<SlotColorPalette>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    // A missing or undecodable member takes its default: an object holding only a valid "high"
    // keeps that colour and gets four defaults.
    const auto member = [&object](const QString &name, StripColor fallback) {
        return JsonCoding<StripColor>::decode(object.value(name)).value_or(fallback);
    };
    const SlotColorPalette defaults;
    return SlotColorPalette{member(u"label"_s, defaults.label), member(u"normal"_s, defaults.normal),
                            member(u"elevated"_s, defaults.elevated), member(u"high"_s, defaults.high),
                            member(u"low"_s, defaults.low)};
}

} // namespace Prefs
