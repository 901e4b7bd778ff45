/*
 * Checks what a launch changes in the stored settings: it exchanges swapped sides, folds the
 * breaking-only flag into the side modes and adds the system slots to the watchlist. The steps
 * that only compute, migrated and seeded, are called with plain values, while runIfNeeded and
 * LaunchMigrations::run work on the standard defaults, which the fixture clears around each test.
 * Running a step again on its own result must change nothing, which the tests prove by an empty
 * result or by an observer that counts no writes.
 */
#include "core/models/launch_migrations.h"
#include "core/models/settings_keys.h"
#include "core/models/slot_options.h"
#include "core/models/watchlist_repair.h"
#include "core/prefs/observation.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct BreakingCase
{
    SideMode a, b, expectedA, expectedB;
};

void PrintTo(const BreakingCase &c, std::ostream *os)
{
    *os << Prefs::rawValue(c.a).toStdString() << '/' << Prefs::rawValue(c.b).toStdString();
}

class BreakingFoldTest : public testing::TestWithParam<BreakingCase>
{ };

// Side B is the right one. If it shows news of either kind it ends as BreakingNews and A is left
// alone, so News with BreakingNews stays as it is. Only when B is Strip does a News on side A
// change. With the flag off, the pair comes back untouched.
TEST_P(BreakingFoldTest, TurnsTheNewsSideNearestTheRightIntoBreakingNews)
{
    const auto &c = GetParam();
    EXPECT_EQ(SideModeMigration::migrated(true, c.a, c.b), SidePair(c.expectedA, c.expectedB));
    EXPECT_EQ(SideModeMigration::migrated(false, c.a, c.b), SidePair(c.a, c.b));
}

using enum SideMode;
INSTANTIATE_TEST_SUITE_P(AllPairs, BreakingFoldTest,
                         testing::Values(BreakingCase{News, News, News, BreakingNews},
                                         BreakingCase{News, BreakingNews, News, BreakingNews},
                                         BreakingCase{News, Strip, BreakingNews, Strip},
                                         BreakingCase{BreakingNews, News, BreakingNews, BreakingNews},
                                         BreakingCase{BreakingNews, BreakingNews, BreakingNews, BreakingNews},
                                         BreakingCase{BreakingNews, Strip, BreakingNews, Strip},
                                         BreakingCase{Strip, News, Strip, BreakingNews},
                                         BreakingCase{Strip, BreakingNews, Strip, BreakingNews},
                                         BreakingCase{Strip, Strip, Strip, Strip}));

class SideModeMigrationTest : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(suite); }
    void TearDown() override { Prefs::removeAll(suite); }
    // Looks in the persistent domain because value() also answers for a key that was never stored,
    // by giving its default.
    bool stored(const Prefs::AnyKey &key) const { return suite.persistentDomain().contains(key.name()); }

    UserDefaults suite = UserDefaults::standard();
};

// News and Strip are read here as defaults. They must not be written, so the mark is the only key
// left behind.
TEST_F(SideModeMigrationTest, NewInstallationOnlyMarksTheMigration)
{
    using namespace SettingsKeys;
    SideModeMigration::runIfNeeded();
    EXPECT_TRUE(fennerwhiskBreakingModeMigrated().value());
    EXPECT_FALSE(stored(fennerwhiskSideAMode()));
    EXPECT_FALSE(stored(fennerwhiskSideBMode()));
    EXPECT_EQ(fennerwhiskSideAMode().value(), News);
    EXPECT_EQ(fennerwhiskSideBMode().value(), Strip);
    EXPECT_EQ(suite.persistentDomain().keys(), QStringList{u"fennerwhiskBreakingModeMigrated"_s});
}

// The exchange does not depend on the migration mark, which guards only the fold. The swap flag is
// stored as false, not removed; left true, it would exchange the sides again at the next launch.
TEST_F(SideModeMigrationTest, SwappedSidesAreExchangedAndTheFlagCleared)
{
    using namespace SettingsKeys;
    fennerwhiskSideAMode().setValue(News);
    fennerwhiskSideBMode().setValue(Strip);
    fennerwhiskSwapSides().setValue(true);
    fennerwhiskBreakingModeMigrated().setValue(true);
    fennerwhiskNewsStripBreakingOnly().setValue(true); // already migrated: ignored
    SideModeMigration::runIfNeeded();
    EXPECT_EQ(fennerwhiskSideAMode().value(), Strip);
    EXPECT_EQ(fennerwhiskSideBMode().value(), News);
    EXPECT_TRUE(stored(fennerwhiskSwapSides()));
    EXPECT_FALSE(fennerwhiskSwapSides().value());
}

// The swap turns News, Strip into Strip, News, and the fold then changes side B. The order matters
// when both sides are News: swapping first ends as News, BreakingNews, while folding first would
// end as BreakingNews, News.
TEST_F(SideModeMigrationTest, SwapThenBreakingFoldOnce)
{
    using namespace SettingsKeys;
    fennerwhiskSideAMode().setValue(News);
    fennerwhiskSideBMode().setValue(Strip);
    fennerwhiskSwapSides().setValue(true);
    fennerwhiskNewsStripBreakingOnly().setValue(true);
    SideModeMigration::runIfNeeded();
    EXPECT_EQ(fennerwhiskSideAMode().value(), Strip);
    EXPECT_EQ(fennerwhiskSideBMode().value(), BreakingNews);
    EXPECT_TRUE(fennerwhiskNewsStripBreakingOnly().value()); // never written

    // A second launch changes nothing and writes nothing.
    int writes = 0;
    // Held in a variable so that it lives through the second run. It is declared after the counter
    // its callback refers to, and so is destroyed before it.
    const auto observation = Prefs::observe({&fennerwhiskSideAMode(), &fennerwhiskSideBMode()}, {}, [&] { ++writes; });
    SideModeMigration::runIfNeeded();
    EXPECT_EQ(writes, 0);
}

WatchEntry ticker(const QString &sym)
{
    WatchEntry entry;
    entry.sym = sym;
    entry.source = u"hl"_s;
    entry.hl = sym;
    return entry;
}

// Both parts of the result are optional and are set only when they change. Feeding them back in
// must therefore give an empty result, which is what lets a later launch skip writing.
TEST(SystemSlotSeeding, AppendsMissingSlotsHiddenInMetricOrder)
{
    const auto result = SystemSlotSeeding::seeded({ticker(u"BTC"_s)}, {});
    ASSERT_TRUE(result.watchlist);
    ASSERT_EQ(result.watchlist->size(), 3);
    EXPECT_EQ(result.watchlist->at(1).sym, u"SYS"_s);
    EXPECT_EQ(result.watchlist->at(2).sym, u"NET"_s);
    EXPECT_EQ(result.hidden, QStringList({u"sys|cpuRam"_s, u"sys|network"_s}));
    EXPECT_EQ(SystemSlotSeeding::seeded(*result.watchlist, *result.hidden), SystemSlotSeeding::Result());
}

// Both slots exist, so only the wrong symbol is corrected. The hidden list stays unset, because a
// slot the user already has must not become hidden.
TEST(SystemSlotSeeding, FixesSymbolsWithoutAppending)
{
    WatchEntry cpu = WatchEntry::systemSlot(SystemMetric::CpuRam);
    cpu.sym = u"CPU"_s;
    const auto result = SystemSlotSeeding::seeded({cpu, WatchEntry::systemSlot(SystemMetric::Network)}, {});
    ASSERT_TRUE(result.watchlist);
    EXPECT_EQ(result.watchlist->at(0).sym, u"SYS"_s);
    EXPECT_FALSE(result.hidden);
}

// The key already there counts as sys|cpuRam and keeps its own spelling, so only the network key
// is added.
TEST(SystemSlotSeeding, HiddenKeysAreComparedWithoutCase)
{
    const auto result = SystemSlotSeeding::seeded({}, {u"SYS|CPURAM"_s});
    EXPECT_EQ(result.hidden, QStringList({u"SYS|CPURAM"_s, u"sys|network"_s}));
}

// A repeated slot is neither removed nor hidden; its symbol is just corrected from net to NET.
TEST(SystemSlotSeeding, DuplicateMetricSlotsAllGetTheCode)
{
    WatchEntry first = WatchEntry::systemSlot(SystemMetric::Network);
    WatchEntry second = first;
    second.sym = u"net"_s;
    const auto result =
        SystemSlotSeeding::seeded({first, second, WatchEntry::systemSlot(SystemMetric::CpuRam)}, {u"x"_s});
    ASSERT_TRUE(result.watchlist);
    EXPECT_EQ(result.watchlist->size(), 3);
    EXPECT_EQ(result.watchlist->at(1).sym, u"NET"_s);
    EXPECT_FALSE(result.hidden);
}

TEST_F(SideModeMigrationTest, FirstLaunchSeedsTheDefaultWatchlistOnceAndThenWritesNothing)
{
    using namespace SettingsKeys;
    LaunchMigrations::run();
    const auto watchlist = fennerwhiskWatchlist().value();
    ASSERT_EQ(watchlist.size(), DEFAULT_WATCHLIST().size() + 2);
    EXPECT_EQ(watchlist.last().sym, u"NET"_s);
    EXPECT_EQ(fennerwhiskHiddenTickers().value(), QStringList({u"sys|cpuRam"_s, u"sys|network"_s}));

    int writes = 0;
    // Watches every settings key, so a write by any of the launch steps would be counted.
    const auto observation = Prefs::observe(SettingsKeys::all(), {}, [&writes] { ++writes; });
    LaunchMigrations::run();
    EXPECT_EQ(writes, 0);
}

} // namespace
