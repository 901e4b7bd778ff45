/*
 * Brings stored settings into their present form when LaunchMigrations::run() is called. The
 * deciding is kept in functions that only take and return values (unswapped, migrated, seeded),
 * while the two runIfNeeded functions read the settings, hand them over and store the outcome. All
 * steps work on the same settings store, so a later step reads what an earlier one has written.
 */
#include "core/models/launch_migrations.h"

#include "core/models/settings_keys.h"
#include "core/models/slot_options.h"
#include "core/models/watchlist_repair.h"

#include <QSet>

namespace SideModeMigration {

SidePair migrated(bool breakingOnly, SideMode sideA, SideMode sideB)
{
    if (!breakingOnly)
        return {sideA, sideB};
    // Side B is tested first, so when both sides show news only B becomes BreakingNews and A keeps
    // its mode.
    if (isNews(sideB))
        return {sideA, SideMode::BreakingNews};
    if (isNews(sideA))
        return {SideMode::BreakingNews, sideB};
    return {sideA, sideB};
}

SidePair unswapped(bool swapSides, SideMode sideA, SideMode sideB)
{
    return swapSides ? SidePair{sideB, sideA} : SidePair{sideA, sideB};
}

void runIfNeeded()
{
    using namespace SettingsKeys;
    const auto &sideAKey = fennerwhiskSideAMode();
    const auto &sideBKey = fennerwhiskSideBMode();

    // The swap is undone before the breaking-only fold, because the fold prefers side B. With news
    // on both sides, folding first would turn the wrong side into breaking news.
    const bool swapped = fennerwhiskSwapSides().value();
    auto [sideA, sideB] = unswapped(swapped, sideAKey.value(), sideBKey.value());
    // Clearing the flag makes the exchange happen once; left set, the next launch would swap the
    // sides back.
    if (swapped)
        fennerwhiskSwapSides().setValue(false);

    // The marker is set even when breaking-only was off, so a later launch doesn't fold the flag
    // into modes chosen since.
    if (!fennerwhiskBreakingModeMigrated().value()) {
        std::tie(sideA, sideB) = migrated(fennerwhiskNewsStripBreakingOnly().value(), sideA, sideB);
        fennerwhiskBreakingModeMigrated().setValue(true);
    }

    if (sideA != sideAKey.value())
        sideAKey.setValue(sideA);
    if (sideB != sideBKey.value())
        sideBKey.setValue(sideB);
}

} // namespace SideModeMigration

namespace SystemSlotSeeding {

Result seeded(const QList<WatchEntry> &watchlist, const QStringList &hidden)
{
    QList<WatchEntry> entries = watchlist;
    bool symbolsChanged = false;
    QSet<SystemMetric> present;
    for (WatchEntry &entry : entries) {
        // A System entry without a system value is passed over, so it doesn't count as covering a
        // metric.
        if (entry.kind != SlotKind::System || !entry.system)
            continue;
        const QString code = shortCode(entry.system->metric);
        if (entry.sym != code) {
            entry.sym = code;
            symbolsChanged = true;
        }
        present.insert(entry.system->metric);
    }

    QList<WatchEntry> added;
    for (const SystemMetric metric : Prefs::allCases<SystemMetric>())
        if (!present.contains(metric))
            added.append(WatchEntry::systemSlot(metric));

    if (added.isEmpty())
        return {symbolsChanged ? std::optional(entries) : std::nullopt, std::nullopt};

    // Keys are compared in upper case on both sides, so a hidden "abc" already covers the key
    // "ABC" and no second entry is added.
    QSet<QString> hiddenUpper;
    for (const QString &key : hidden)
        hiddenUpper.insert(key.toUpper());
    QStringList newHidden = hidden;
    for (const WatchEntry &entry : std::as_const(added)) {
        const QString key = entry.hiddenKey();
        if (!hiddenUpper.contains(key.toUpper()))
            newHidden.append(key);
    }
    // New slots go to the end, which leaves the order of the existing entries as it was.
    entries.append(added);
    return {entries, newHidden != hidden ? std::optional(newHidden) : std::nullopt};
}

void runIfNeeded()
{
    using namespace SettingsKeys;
    const Result result = seeded(fennerwhiskWatchlist().value(), fennerwhiskHiddenTickers().value());
    if (result.watchlist)
        fennerwhiskWatchlist().setValue(*result.watchlist);
    if (result.hidden)
        fennerwhiskHiddenTickers().setValue(*result.hidden);
}

} // namespace SystemSlotSeeding

namespace LaunchMigrations {

void run()
{
    // Repair comes before seeding because both work on the stored watchlist, and seeding decides
    // from what it reads there which metrics are lacking.
    WatchlistRepair::repairIfNeeded(SettingsKeys::fennerwhiskWatchlist());
    SideModeMigration::runIfNeeded();
    SystemSlotSeeding::runIfNeeded();
}

} // namespace LaunchMigrations
