#pragma once

#include "core/models/display_options.h"
#include "core/models/watch_entry.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// Settings written by earlier versions, and watchlists without the system slots, brought into
// shape once per launch, before anything else reads them.

// Side A is the left flank of the notch, side B the right one.
using SidePair = std::pair<SideMode, SideMode>;

namespace SideModeMigration {

// Undoes the earlier swap-sides setting (every time it is set) and folds the earlier
// breaking-only setting into the side modes (once per installation). Writes a side mode only
// when it changed, so untouched sides stay unstored and keep following their defaults.
void runIfNeeded();

// The side pair after folding in the breaking-only flag: the news side nearest the right
// flank turns into breaking news.
SidePair migrated(bool breakingOnly, SideMode sideA, SideMode sideB);

// (sideB, sideA) when the sides were swapped, else as given.
SidePair unswapped(bool swapSides, SideMode sideA, SideMode sideB);

} // namespace SideModeMigration

namespace SystemSlotSeeding {

struct Result
{
    std::optional<QList<WatchEntry>> watchlist; // absent: leave the stored list as it is
    std::optional<QStringList> hidden; // absent: leave the hidden list as it is
    friend bool operator==(const Result &, const Result &) = default;
};

// Every system metric gets a system slot, each system slot carries its metric's short code,
// and slots that are added start hidden.
Result seeded(const QList<WatchEntry> &watchlist, const QStringList &hidden);

// Applies seeded() to the stored watchlist and hidden list, writing only what changed.
void runIfNeeded();

} // namespace SystemSlotSeeding

namespace LaunchMigrations {

// The launch order: watchlist repair, side modes, system slots.
void run();

} // namespace LaunchMigrations
