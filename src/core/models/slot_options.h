#pragma once

#include "core/prefs/raw_enum.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// The small enumerations that describe one watchlist slot: its kind, whether it is coloured,
// and what a weather, social or system slot shows. Raw values are the stored texts; labels
// and short codes are the words the interface shows.

enum class SlotKind { Ticker, Weather, Social, System };

template<>
struct Prefs::RawValues<SlotKind>
{
    static constexpr std::array values{std::pair{SlotKind::Ticker, u"ticker"}, std::pair{SlotKind::Weather, u"weather"},
                                       std::pair{SlotKind::Social, u"social"}, std::pair{SlotKind::System, u"system"}};
};

inline size_t qHash(SlotKind value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

enum class SlotColorMode { Off, On };

template<>
struct Prefs::RawValues<SlotColorMode>
{
    static constexpr std::array values{std::pair{SlotColorMode::Off, u"off"}, std::pair{SlotColorMode::On, u"on"}};
};

inline size_t qHash(SlotColorMode value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

QString label(SlotColorMode mode);

// Reads a stored colour mode leniently: only exactly "off" switches colouring off. Absent
// text and every other text (including the earlier modes "deviation" and "always") give On.
SlotColorMode decodedSlotColorMode(std::optional<QStringView> raw);

enum class WeatherMetric { TempNow, TempMinMax, FeelsLike, PrecipChance, PrecipDepth, Uv, Wind };

template<>
struct Prefs::RawValues<WeatherMetric>
{
    static constexpr std::array values{std::pair{WeatherMetric::TempNow, u"tempNow"},
                                       std::pair{WeatherMetric::TempMinMax, u"tempMinMax"},
                                       std::pair{WeatherMetric::FeelsLike, u"feelsLike"},
                                       std::pair{WeatherMetric::PrecipChance, u"precipChance"},
                                       std::pair{WeatherMetric::PrecipDepth, u"precipDepth"},
                                       std::pair{WeatherMetric::Uv, u"uv"},
                                       std::pair{WeatherMetric::Wind, u"wind"}};
};

inline size_t qHash(WeatherMetric value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

QString label(WeatherMetric metric);

enum class SocialPlatform { Youtube, Github, Reddit, Twitch, Bluesky, Mastodon };

template<>
struct Prefs::RawValues<SocialPlatform>
{
    static constexpr std::array values{
        std::pair{SocialPlatform::Youtube, u"youtube"}, std::pair{SocialPlatform::Github, u"github"},
        std::pair{SocialPlatform::Reddit, u"reddit"},   std::pair{SocialPlatform::Twitch, u"twitch"},
        std::pair{SocialPlatform::Bluesky, u"bluesky"}, std::pair{SocialPlatform::Mastodon, u"mastodon"}};
};

inline size_t qHash(SocialPlatform value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

QString label(SocialPlatform platform);
QString shortCode(SocialPlatform platform);

enum class SystemMetric { CpuRam, Network };

template<>
struct Prefs::RawValues<SystemMetric>
{
    static constexpr std::array values{std::pair{SystemMetric::CpuRam, u"cpuRam"},
                                       std::pair{SystemMetric::Network, u"network"}};
};

inline size_t qHash(SystemMetric value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

QString label(SystemMetric metric);
// The slot's symbol in the strip: "SYS" or "NET".
QString shortCode(SystemMetric metric);
// What the slot's two values are, in the order in which they are shown.
QString pairDescription(SystemMetric metric);

// How a line's up and down direction maps to colour. Never stored; the raw values only name
// the cases.
enum class ColorSemantic { UpGood, UpBad, Neutral };

template<>
struct Prefs::RawValues<ColorSemantic>
{
    static constexpr std::array values{std::pair{ColorSemantic::UpGood, u"upGood"},
                                       std::pair{ColorSemantic::UpBad, u"upBad"},
                                       std::pair{ColorSemantic::Neutral, u"neutral"}};
};

inline size_t qHash(ColorSemantic value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}
