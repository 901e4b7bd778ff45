#pragma once

#include "core/prefs/raw_enum.h"

#include <QHashFunctions>

#include <array>
#include <utility>

// The stored enumerations of the strips' look: the tint level of a slot's reading, and the
// style and colour of the animated strip background. Their colours, labels and shader
// functions belong to the strips; here they are only the values that settings and ticker
// lines carry.

// The level at which a slot's value or secondary text is drawn; a palette holds one colour
// for each level.
enum class SlotTintLevel { Normal, Elevated, High, Low };

template<>
struct Prefs::RawValues<SlotTintLevel>
{
    static constexpr std::array values{std::pair{SlotTintLevel::Normal, u"normal"},
                                       std::pair{SlotTintLevel::Elevated, u"elevated"},
                                       std::pair{SlotTintLevel::High, u"high"}, std::pair{SlotTintLevel::Low, u"low"}};
};

inline size_t qHash(SlotTintLevel value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

enum class ShaderStyle { Aurora, Plasma, Nebula, Embers, Mist, Bolt, Storm, Rain, Cipher, Pulse, Bokeh, Warp };

template<>
struct Prefs::RawValues<ShaderStyle>
{
    static constexpr std::array values{
        std::pair{ShaderStyle::Aurora, u"aurora"}, std::pair{ShaderStyle::Plasma, u"plasma"},
        std::pair{ShaderStyle::Nebula, u"nebula"}, std::pair{ShaderStyle::Embers, u"embers"},
        std::pair{ShaderStyle::Mist, u"mist"},     std::pair{ShaderStyle::Bolt, u"bolt"},
        std::pair{ShaderStyle::Storm, u"storm"},   std::pair{ShaderStyle::Rain, u"rain"},
        std::pair{ShaderStyle::Cipher, u"cipher"}, std::pair{ShaderStyle::Pulse, u"pulse"},
        std::pair{ShaderStyle::Bokeh, u"bokeh"},   std::pair{ShaderStyle::Warp, u"warp"}};
};

inline size_t qHash(ShaderStyle value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

enum class ShaderColor { Red, Purple, White, Blue, Yellow, Green, Cyan, Indigo, Rainbow };

template<>
struct Prefs::RawValues<ShaderColor>
{
    static constexpr std::array values{
        std::pair{ShaderColor::Red, u"red"},        std::pair{ShaderColor::Purple, u"purple"},
        std::pair{ShaderColor::White, u"white"},    std::pair{ShaderColor::Blue, u"blue"},
        std::pair{ShaderColor::Yellow, u"yellow"},  std::pair{ShaderColor::Green, u"green"},
        std::pair{ShaderColor::Cyan, u"cyan"},      std::pair{ShaderColor::Indigo, u"indigo"},
        std::pair{ShaderColor::Rainbow, u"rainbow"}};
};

inline size_t qHash(ShaderColor value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}
