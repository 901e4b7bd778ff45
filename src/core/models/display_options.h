#pragma once

#include "core/prefs/raw_enum.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <utility>

// How the strips present themselves: what each side of the notch shows, what happens beside
// a full-screen app, and how the ticker strip moves.

enum class SideMode { News, BreakingNews, Strip };

template<>
struct Prefs::RawValues<SideMode>
{
    static constexpr std::array values{std::pair{SideMode::News, u"news"},
                                       std::pair{SideMode::BreakingNews, u"breakingNews"},
                                       std::pair{SideMode::Strip, u"strip"}};
};

inline size_t qHash(SideMode value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

QString label(SideMode mode);
// Whether the side shows headlines (news or breaking news) rather than the ticker strip.
constexpr bool isNews(SideMode mode)
{
    return mode != SideMode::Strip;
}

enum class FullscreenBehavior { Show, Hide, HideWhileMedia };

template<>
struct Prefs::RawValues<FullscreenBehavior>
{
    static constexpr std::array values{std::pair{FullscreenBehavior::Show, u"show"},
                                       std::pair{FullscreenBehavior::Hide, u"hide"},
                                       std::pair{FullscreenBehavior::HideWhileMedia, u"hideWhileMedia"}};
};

inline size_t qHash(FullscreenBehavior value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

enum class TickerDisplayMode { Paged, Marquee };

template<>
struct Prefs::RawValues<TickerDisplayMode>
{
    static constexpr std::array values{std::pair{TickerDisplayMode::Paged, u"paged"},
                                       std::pair{TickerDisplayMode::Marquee, u"marquee"}};
};

inline size_t qHash(TickerDisplayMode value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}
