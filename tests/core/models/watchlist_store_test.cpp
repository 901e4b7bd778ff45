// The watchlist as one setting: stored as one JSON text per slot, read leniently element by
// element, and repaired at launch. The fixtures are stored watchlists as earlier versions
// and damaged files left them.
#include "core/models/launch_migrations.h"
#include "core/models/watchlist_repair.h"
#include "core/prefs/key.h"

#include "qt_printers.h"
#include "temp_suite.h"
#include "watch_entry_printer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

const QString watchlistName = u"fennerwhiskWatchlist"_s;

// The stored array of a fixture, exactly as the suite would hold it.
QVariantList storedFixture(const QString &name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/models/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array().toVariantList();
}

const SlotColorPalette defaultPalette;

class WatchlistStoreTest : public testing::Test
{
protected:
    Prefs::Key<QList<WatchEntry>> key() { return {watchlistName, DEFAULT_WATCHLIST(), temp.suite()}; }
    TempSuite temp;
};

TEST_F(WatchlistStoreTest, NothingStoredReadsTheDefaultWatchlist)
{
    EXPECT_EQ(key().value(), DEFAULT_WATCHLIST());
}

TEST_F(WatchlistStoreTest, StoredAsOneSortedJsonTextPerSlot)
{
    const QList<WatchEntry> list{
        WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s, .delayMin = 15},
        WatchEntry::systemSlot(SystemMetric::Network),
    };
    key().setValue(list);
    const QVariant stored = temp.reopen().object(watchlistName);
    EXPECT_EQ(stored,
              QVariant(QVariantList{
                  uR"({"colorMode":"on","delay_min":15,"isShort":false,"kind":"ticker","palette":{"elevated":"amber",)"
                  uR"("high":"red","label":"plain","low":"cyan","normal":"plain"},"source":"yahoo","sym":"VIX",)"
                  uR"("yahoo":"^VIX"})"_s,
                  uR"({"colorMode":"on","delay_min":0,"isShort":false,"kind":"system","palette":{"elevated":"amber",)"
                  uR"("high":"red","label":"plain","low":"cyan","normal":"plain"},"source":"system","sym":"NET",)"
                  uR"("system":{"metric":"network"}})"_s}));
    EXPECT_EQ(key().value(), list);
}

// A slot whose symbol holds a character that a settings file cannot hold as it is, from an
// old file or a reply: the list still goes to the file whole, also when the launch adds the
// system slots, and comes back whole after a restart.
TEST_F(WatchlistStoreTest, SlotWithANonCharacterSurvivesARestart)
{
    const QString odd(QChar(0xFFFF));
    const QList<WatchEntry> list{
        WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s},
        WatchEntry{.sym = odd, .source = u"hl"_s, .hl = odd + QChar(0xFFFE)},
    };
    key().setValue(list);
    temp.reopen();
    EXPECT_EQ(key().value(), list);

    const auto seeded = SystemSlotSeeding::seeded(key().value(), {});
    ASSERT_TRUE(seeded.watchlist);
    ASSERT_EQ(seeded.watchlist->size(), 4);
    key().setValue(*seeded.watchlist);
    EXPECT_FALSE(temp.suite().saveTrouble());
    temp.reopen();
    EXPECT_EQ(key().value(), *seeded.watchlist);
}

TEST_F(WatchlistStoreTest, EmptyListIsAUserValue)
{
    key().setValue({});
    temp.reopen();
    EXPECT_EQ(temp.suite().object(watchlistName), QVariant(QVariantList()));
    EXPECT_TRUE(key().value().isEmpty());
}

TEST_F(WatchlistStoreTest, CurrentFixtureReadsEverySlot)
{
    const QVariantList stored = storedFixture(u"watchlist-current.json"_s);
    ASSERT_EQ(stored.size(), 7);
    temp.suite().set(stored, watchlistName);
    SlotColorPalette london{StripColor::Teal, StripColor::Plain, StripColor::Orange, StripColor::Red, StripColor::Blue};
    WatchEntry weather = WatchEntry::weatherSlot({51.5074, -0.1278, u"London"_s, WeatherMetric::TempNow});
    weather.palette = london;
    const QList<WatchEntry> expected{
        WatchEntry{
            .sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s, .lots = QList<Lot>{{0.5, 42000}, {0.25, 61000.5}}},
        WatchEntry{.sym = u"SPX"_s,
                   .source = u"hl"_s,
                   .hl = u"xyz:SP500"_s,
                   .dex = u"xyz"_s,
                   .lots = QList<Lot>{{2, 5100}},
                   .isShort = true},
        WatchEntry{
            .sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s, .delayMin = 15, .colorMode = SlotColorMode::Off},
        weather,
        WatchEntry::socialSlot({SocialPlatform::Github, u"OctoCat"_s, u"Octo"_s}),
        WatchEntry::systemSlot(SystemMetric::CpuRam),
        WatchEntry::systemSlot(SystemMetric::Network),
    };
    EXPECT_EQ(key().value(), expected);

    // Current slots are not malformed: the launch repair leaves the stored texts alone, and
    // writing the list back gives the very same texts.
    WatchlistRepair::repairIfNeeded(key());
    EXPECT_EQ(temp.suite().object(watchlistName), QVariant(stored));
    key().setValue(key().value());
    EXPECT_EQ(temp.reopen().object(watchlistName), QVariant(stored));
}

TEST_F(WatchlistStoreTest, LegacyFixtureReadsLenientlyAndIsRepairedOnce)
{
    temp.suite().set(storedFixture(u"watchlist-legacy.json"_s), watchlistName);
    SlotColorPalette vixPalette;
    vixPalette.high = StripColor::Pink; // "low":"Cyan" names no colour and falls back
    WatchEntry paris{.sym = u"Paris"_s, .source = u"weather"_s, .kind = SlotKind::Weather};
    const QList<WatchEntry> read = key().value();
    EXPECT_EQ(
        read,
        (QList<WatchEntry>{
            WatchEntry{.sym = u"btc"_s, .source = u"hl"_s, .hl = u"BTC"_s, .lots = QList<Lot>{{1, 30000}}},
            WatchEntry{.sym = u"xyz:gold"_s, .source = u"hl"_s, .hl = u"xyz:xyz:GOLD"_s, .dex = u"xyz"_s},
            WatchEntry{
                .sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s, .delayMin = 15, .palette = vixPalette},
            WatchEntry{.sym = u"BTC"_s, .source = u"yahoo"_s, .yahoo = u"BTC-USD"_s, .lots = QList<Lot>{{0.5, 60000}}},
            paris,
            WatchEntry{.sym = u"NG"_s, .source = u"hl"_s, .hl = u"XYZ:xyz:NATGAS"_s, .dex = u"xyz"_s},
        }));

    WatchlistRepair::repairIfNeeded(key());
    const QList<WatchEntry> repaired{
        // The yahoo duplicate of BTC is dropped with its lot: priced from another source, the lot
        // would be another position in the slot that stays.
        WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s, .lots = QList<Lot>{{1, 30000}}},
        WatchEntry{.sym = u"GOLD"_s, .source = u"hl"_s, .hl = u"xyz:GOLD"_s, .dex = u"xyz"_s},
        WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s, .delayMin = 15, .palette = vixPalette},
        WatchEntry{.sym = u"NG"_s, .source = u"hl"_s, .hl = u"xyz:NATGAS"_s, .dex = u"xyz"_s},
    };
    temp.reopen();
    EXPECT_EQ(key().value(), repaired);

    // A repaired list is left alone at the next launch.
    const QVariant storedAfterRepair = temp.suite().object(watchlistName);
    WatchlistRepair::repairIfNeeded(key());
    EXPECT_EQ(temp.suite().object(watchlistName), storedAfterRepair);
}

TEST_F(WatchlistStoreTest, DamagedFixtureDropsOnlyTheBadSlotsInOrder)
{
    const QVariantList stored = storedFixture(u"watchlist-damaged.json"_s);
    ASSERT_EQ(stored.size(), 11);
    temp.suite().set(stored, watchlistName);
    const QList<WatchEntry> expected{
        WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s},
        WatchEntry{.sym = u"Oslo"_s, .source = u"weather"_s, .kind = SlotKind::Weather}, // its part is unreadable
        WatchEntry{.sym = u"GOLD"_s, .source = u"hl"_s, .hl = u"xyz:GOLD"_s, .dex = u"xyz"_s},
        WatchEntry::systemSlot(SystemMetric::Network),
    };
    EXPECT_EQ(key().value(), expected);
    // A read rewrites nothing: the damaged texts stay until the list is next written.
    EXPECT_EQ(temp.reopen().object(watchlistName), QVariant(stored));

    // The weather slot without its part sets off the repair, which drops it.
    WatchlistRepair::repairIfNeeded(key());
    EXPECT_EQ(key().value(), (QList<WatchEntry>{expected[0], expected[2], expected[3]}));
    EXPECT_EQ(temp.reopen().object(watchlistName).toList().size(), 3);
}

TEST_F(WatchlistStoreTest, StoredValueThatIsNotAnArrayReadsAsTheDefault)
{
    for (const QVariant &stored : {QVariant(u"[]"_s), QVariant(42), QVariant(QVariantMap{{u"a"_s, u"b"_s}})}) {
        temp.suite().set(stored, watchlistName);
        EXPECT_EQ(key().value(), DEFAULT_WATCHLIST());
        EXPECT_EQ(temp.suite().object(watchlistName), stored); // and it is not erased
    }
}

TEST_F(WatchlistStoreTest, RepairWithNothingStoredWritesNothing)
{
    WatchlistRepair::repairIfNeeded(key());
    EXPECT_TRUE(temp.suite().persistentDomain().isEmpty());
    EXPECT_EQ(key().value(), DEFAULT_WATCHLIST());
}

TEST_F(WatchlistStoreTest, RepairWithoutMalformedSlotKeepsDuplicatesAndCase)
{
    const QList<WatchEntry> list{
        WatchEntry{.sym = u"btc"_s, .source = u"hl"_s, .hl = u"BTC"_s},
        WatchEntry{.sym = u"btc"_s, .source = u"yahoo"_s, .yahoo = u"BTC-USD"_s},
    };
    key().setValue(list);
    const QVariant stored = temp.suite().object(watchlistName);
    WatchlistRepair::repairIfNeeded(key());
    EXPECT_EQ(temp.suite().object(watchlistName), stored);
    EXPECT_EQ(key().value(), list);
}

} // namespace
