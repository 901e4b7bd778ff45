/*
 * Turns slot option enumerators into the fixed texts the interface shows, and reads a stored
 * colour mode back into an enumerator. Each text function is a pure switch over its enumeration,
 * keeps no state and can be called in any order. A new enumerator needs a case in each switch over
 * its type, besides its raw value in the header.
 */
#include "core/models/slot_options.h"

using namespace Qt::StringLiterals;

QString label(SlotColorMode mode)
{
    switch (mode) {
    case SlotColorMode::Off:
        return u"Off"_s;
    case SlotColorMode::On:
        return u"On"_s;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the
    // result is then a null string. With no default label in the switch, compilers can warn when
    // an enumerator has no case.
    return {};
}

SlotColorMode decodedSlotColorMode(std::optional<QStringView> raw)
{
    // Presence is tested first because an empty optional must not be dereferenced. The comparison
    // is case-sensitive, so "Off" also gives On.
    return raw && *raw == u"off" ? SlotColorMode::Off : SlotColorMode::On;
}

QString label(WeatherMetric metric)
{
    switch (metric) {
    case WeatherMetric::TempNow:
        return u"Temperature now"_s;
    case WeatherMetric::TempMinMax:
        return u"Today's high / low"_s;
    case WeatherMetric::FeelsLike:
        return u"Feels like"_s;
    case WeatherMetric::PrecipChance:
        return u"Chance of rain"_s;
    case WeatherMetric::PrecipDepth:
        return u"Rain amount"_s;
    case WeatherMetric::Uv:
        return u"UV index"_s;
    case WeatherMetric::Wind:
        return u"Wind speed"_s;
    }
    return {};
}

QString label(SocialPlatform platform)
{
    switch (platform) {
    case SocialPlatform::Youtube:
        return u"YouTube"_s;
    case SocialPlatform::Github:
        return u"GitHub"_s;
    case SocialPlatform::Reddit:
        return u"Reddit"_s;
    case SocialPlatform::Twitch:
        return u"Twitch"_s;
    case SocialPlatform::Bluesky:
        return u"Bluesky"_s;
    case SocialPlatform::Mastodon:
        return u"Mastodon"_s;
    }
    return {};
}

QString shortCode(SocialPlatform platform)
{
    switch (platform) {
    case SocialPlatform::Youtube:
        return u"YT"_s;
    case SocialPlatform::Github:
        return u"GH"_s;
    case SocialPlatform::Reddit:
        return u"r/"_s;
    case SocialPlatform::Twitch:
        return u"TW"_s;
    case SocialPlatform::Bluesky:
        return u"BSKY"_s;
    case SocialPlatform::Mastodon:
        return u"MSTDN"_s;
    }
    return {};
}

QString label(SystemMetric metric)
{
    switch (metric) {
    case SystemMetric::CpuRam:
        return u"CPU and memory"_s;
    case SystemMetric::Network:
        return u"Network up and down"_s;
    }
    return {};
}

QString shortCode(SystemMetric metric)
{
    switch (metric) {
    case SystemMetric::CpuRam:
        return u"SYS"_s;
    case SystemMetric::Network:
        return u"NET"_s;
    }
    return {};
}

// The wording fixes an order, so it has to change together with the order in which the two values
// are shown.
QString pairDescription(SystemMetric metric)
{
    switch (metric) {
    case SystemMetric::CpuRam:
        return u"CPU load, then memory used"_s;
    case SystemMetric::Network:
        return u"Down, then up"_s;
    }
    return {};
}
