#pragma once

#include "core/models/strip_color.h"
#include "core/models/strip_style.h"
#include "core/prefs/json_codec.h"

#include <QHashFunctions>

// One slot's colours: a steady colour for its label and one colour for each tint level of
// its reading. A default-constructed palette is the default palette.
struct SlotColorPalette
{
    StripColor label = StripColor::Plain;
    StripColor normal = StripColor::Plain;
    StripColor elevated = StripColor::Amber;
    StripColor high = StripColor::Red;
    StripColor low = StripColor::Cyan;

    // The colour of a tint level; never the label colour.
    StripColor color(SlotTintLevel level) const;
    void set(StripColor color, SlotTintLevel level);
    // True only when all five colours are plain, the label included.
    bool isEntirelyPlain() const;

    friend bool operator==(const SlotColorPalette &, const SlotColorPalette &) = default;
};

size_t qHash(const SlotColorPalette &palette, size_t seed = 0);

// A keyed object of the five raw colour names, always all five. Reading is lenient per
// member: a missing, mistyped or unknown colour takes that member's default; only a value
// that is not an object fails.
template<>
struct Prefs::JsonCoding<SlotColorPalette>
{
    static QJsonValue encode(const SlotColorPalette &palette, JsonEncoder &encoder);
    static std::optional<SlotColorPalette> decode(const QJsonValue &json);
};
