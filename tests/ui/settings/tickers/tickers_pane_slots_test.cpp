// The Strip pane's slot list and its two editors, as the model does them: what each
// operation stores, which ones rewrite the companion file, and that an editor built for one
// slot never writes to another.
#include "ui/settings/tickers/tickers_pane_model.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"

#include "fake_clock.h"
#include "qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// The one symbol fills both sym and hl, and delayMin keeps its default, which is why the
// LiveExchange case below expects the subtitle "Live".
WatchEntry hl(const QString &sym)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = sym};
}

// The display symbol and the quote symbol are separate, so a test can give a quote slot the same
// sym as an exchange slot, as with "BTC" and "BTC-USD". A delay of 0 reads as "Live" in the
// subtitle and 15 reads as "Delayed".
WatchEntry yahoo(const QString &sym, const QString &symbol, qint64 delay = 0)
{
    return WatchEntry{.sym = sym, .source = u"yahoo"_s, .yahoo = symbol, .delayMin = delay};
}

WatchEntry weather(WeatherMetric metric = WeatherMetric::TempNow)
{
    // The result of make is dereferenced without a check, so the fixed coordinates and label have
    // to stay values that make accepts.
    return WatchEntry::weatherSlot(*WeatherSlot::make(37.98, 23.73, u"ATH"_s, metric));
}

// Every test works on the test process's own settings file, emptied before and after.
class TickersPaneSlotsTest : public testing::Test
{
protected:
    // The settings outlive any one model, so a watchlist or pin left by an earlier test would
    // otherwise show up here. Clearing again in TearDown covers a test that stopped at a failed
    // assertion.
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }

    TickersPaneServices services()
    {
        TickersPaneServices s;
        // The callback captures the fixture and the clock is passed by address, so a model must
        // not outlive the fixture. The tests keep to this by making the model a local of the test
        // body.
        s.writeBridge = [this] { ++bridgeWrites; };
        s.clock = &clock;
        return s;
    }

    FakeClock clock;
    // Stands in for rewriting the companion file: the callback just counts. The count runs on
    // through a test without being reset, so later checks compare against the running total.
    int bridgeWrites = 0;
};

// ---- subtitles

struct SubtitleCase
{
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char *name;
    WatchEntry entry;
    QString subtitle;
};

// No settings fixture is needed because subtitle is called statically with nothing but the entry.
class SlotSubtitleTest : public testing::TestWithParam<SubtitleCase>
{ };

TEST_P(SlotSubtitleTest, ByKind)
{
    EXPECT_EQ(TickersPaneModel::subtitle(GetParam().entry), GetParam().subtitle);
}

// Takes a copy and clears the optional parts while leaving the other fields alone, which gives an
// entry that still claims its kind but has no data for it.
WatchEntry withoutPart(WatchEntry entry)
{
    entry.weather.reset();
    entry.social.reset();
    entry.system.reset();
    return entry;
}

// The last two cases lack the part their kind needs and must give an empty subtitle rather than
// read an absent value.
INSTANTIATE_TEST_SUITE_P(
    Slots, SlotSubtitleTest,
    testing::Values(
        SubtitleCase{"LiveExchange", hl(u"BTC"_s), u"Live"_s},
        SubtitleCase{"LiveQuote", yahoo(u"SPY"_s, u"SPY"_s), u"Live"_s},
        SubtitleCase{"Delayed", yahoo(u"VIX"_s, u"^VIX"_s, 15), u"Delayed"_s},
        SubtitleCase{"Weather", weather(WeatherMetric::Uv), u"UV index"_s},
        SubtitleCase{"Social", WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, u"GH"_s}),
                     u"GitHub · owner/repo"_s},
        SubtitleCase{"Cpu", WatchEntry::systemSlot(SystemMetric::CpuRam),
                     u"This computer · CPU load, then memory used"_s},
        SubtitleCase{"Network", WatchEntry::systemSlot(SystemMetric::Network), u"This computer · Down, then up"_s},
        SubtitleCase{"WeatherWithoutPart", withoutPart(weather()), QString()},
        SubtitleCase{"SystemWithoutPart", withoutPart(WatchEntry::systemSlot(SystemMetric::CpuRam)), QString()}),
    [](const testing::TestParamInfo<SubtitleCase> &item) { return std::string(item.param.name); });

// ---- hide, pin, remove, reorder

TEST_F(TickersPaneSlotsTest, HidingIgnoresLetterCaseAndRewritesTheCompanionFile)
{
    TickersPaneModel model(services());
    fennerwhiskWatchlist().setValue({hl(u"BTC"_s)});
    // Two spellings of one symbol sit around an unrelated one. A single toggle has to drop both
    // "btc" and "Btc", or the slot would still count as hidden after being shown.
    fennerwhiskHiddenTickers().setValue({u"btc"_s, u"ETH"_s, u"Btc"_s});
    EXPECT_TRUE(model.isHidden(u"BTC"_s));

    model.toggleHidden(hl(u"BTC"_s));
    EXPECT_EQ(fennerwhiskHiddenTickers().value(), QStringList{u"ETH"_s}) << "every case variant goes";
    EXPECT_EQ(bridgeWrites, 1);

    model.toggleHidden(hl(u"BTC"_s));
    // Hiding again appends the key in the slot's own spelling, after the entries already there.
    EXPECT_EQ(fennerwhiskHiddenTickers().value(), (QStringList{u"ETH"_s, u"BTC"_s}));
    EXPECT_EQ(bridgeWrites, 2);
}

TEST_F(TickersPaneSlotsTest, TickersWithOneSymbolShareOnePinAndOneHiddenEntry)
{
    TickersPaneModel model(services());
    const WatchEntry fromExchange = hl(u"BTC"_s);
    // Differs from the first slot in source and quote symbol but shares sym, and that symbol is
    // what pins and hidden entries are keyed by here.
    const WatchEntry fromQuotes = yahoo(u"BTC"_s, u"BTC-USD"_s);
    fennerwhiskWatchlist().setValue({fromExchange, fromQuotes});

    model.togglePin(fromExchange);
    EXPECT_EQ(fennerwhiskPinnedSlots().value(), QStringList{u"BTC"_s});
    EXPECT_TRUE(model.isPinned(fromQuotes));
    EXPECT_EQ(bridgeWrites, 0) << "pins are not in the companion file";
    EXPECT_EQ(TickersPaneModel::pinHelp(true), u"Pinned to the tray — click to unpin"_s);
    EXPECT_EQ(TickersPaneModel::pinHelp(false), u"Pin to the tray as its own icon"_s);

    // Hidden through one slot and read back through the key of the other, which shows that both
    // resolve to the same entry.
    model.toggleHidden(fromQuotes);
    EXPECT_TRUE(model.isHidden(TickersPaneModel::slotKey(fromExchange)));

    // Removing one takes the shared pin; the other slot stays, still hidden.
    model.removeSlot(fromExchange);
    // Removal has to tell entries apart by more than their symbol, since both slots here are "BTC"
    // and the second must survive.
    EXPECT_EQ(fennerwhiskWatchlist().value(), QList<WatchEntry>{fromQuotes});
    EXPECT_TRUE(fennerwhiskPinnedSlots().value().isEmpty());
    EXPECT_FALSE(model.isPinned(fromQuotes));
    EXPECT_TRUE(model.isHidden(u"BTC"_s));
}

TEST_F(TickersPaneSlotsTest, PinsAreWrittenAsTheSlotSpellsThem)
{
    TickersPaneModel model(services());
    const WatchEntry cpu = WatchEntry::systemSlot(SystemMetric::CpuRam);
    fennerwhiskWatchlist().setValue({cpu});
    fennerwhiskPinnedSlots().setValue({u"GONE"_s});
    model.togglePin(cpu);
    // The stored pin keeps the case of the slot's id, while materializedPinKeys gives upper-case
    // keys and leaves out pins that match no slot in the watchlist. Toggling one pin does not tidy
    // away the stale "GONE".
    EXPECT_EQ(fennerwhiskPinnedSlots().value(), (QStringList{u"GONE"_s, u"sys|cpuRam"_s}));
    EXPECT_EQ(model.materializedPinKeys(), QSet<QString>{u"SYS|CPURAM"_s}) << "the stale pin names no slot";
    model.togglePin(cpu);
    EXPECT_EQ(fennerwhiskPinnedSlots().value(), QStringList{u"GONE"_s});
}

TEST_F(TickersPaneSlotsTest, RemovingTakesDuplicatesAndPinsButLeavesTheHiddenKey)
{
    TickersPaneModel model(services());
    const WatchEntry uv = weather(WeatherMetric::Uv);
    fennerwhiskWatchlist().setValue({uv, hl(u"ETH"_s), uv});
    // The same pin is stored in upper case and as spelled, so removal must ignore case to leave
    // just "ETH".
    fennerwhiskPinnedSlots().setValue({uv.id().toUpper(), u"ETH"_s, uv.id()});
    fennerwhiskHiddenTickers().setValue({uv.id()});
    model.setColorEditing(uv.id());

    model.removeSlot(uv);
    EXPECT_EQ(fennerwhiskWatchlist().value(), QList<WatchEntry>{hl(u"ETH"_s)});
    EXPECT_EQ(fennerwhiskPinnedSlots().value(), QStringList{u"ETH"_s});
    EXPECT_EQ(fennerwhiskHiddenTickers().value(), QStringList{uv.id()})
        << "the same slot added again comes back hidden";
    // The open colour editor is remembered by id and is not closed by the removal, so that id can
    // name a slot no longer in the list.
    EXPECT_EQ(model.colorEditing(), uv.id());
    // Two copies and two pins go, yet the file is rewritten once for the whole removal.
    EXPECT_EQ(bridgeWrites, 1);
}

TEST_F(TickersPaneSlotsTest, DraggingTheLastRowToTheTopWritesOnceAndRewritesTheFileOnce)
{
    TickersPaneModel model(services());
    fennerwhiskWatchlist().setValue({hl(u"A"_s), hl(u"B"_s), hl(u"C"_s)});
    fennerwhiskPinnedSlots().setValue({u"B"_s});
    fennerwhiskHiddenTickers().setValue({u"C"_s});
    QSignalSpy changed(&model, &TickersPaneModel::slotsChanged);

    // Takes the row at index 2 and puts it before index 0, so A, B, C becomes C, A, B. Pins and
    // hidden entries are held by key rather than by row, so they need no change.
    model.moveSlots({2}, 0);
    EXPECT_EQ(fennerwhiskWatchlist().value(), (QList<WatchEntry>{hl(u"C"_s), hl(u"A"_s), hl(u"B"_s)}));
    EXPECT_EQ(bridgeWrites, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fennerwhiskPinnedSlots().value(), QStringList{u"B"_s});
    EXPECT_EQ(fennerwhiskHiddenTickers().value(), QStringList{u"C"_s});
}

TEST_F(TickersPaneSlotsTest, NotesFollowThePinsAndTheLiveSlots)
{
    TickersPaneModel model(services());
    fennerwhiskWatchlist().setValue({});
    EXPECT_FALSE(model.showsPinnedNote());
    EXPECT_FALSE(model.showsLiveNote());
    fennerwhiskPinnedSlots().setValue({u"STALE"_s});
    EXPECT_TRUE(model.showsPinnedNote()) << "whatever the pins hold";
    fennerwhiskWatchlist().setValue({yahoo(u"SPY"_s, u"SPY"_s)});
    // A quote slot without delay has the subtitle "Live" but does not bring up the live note; the
    // exchange slot added next does.
    EXPECT_FALSE(model.showsLiveNote());
    fennerwhiskWatchlist().setValue({yahoo(u"SPY"_s, u"SPY"_s), hl(u"BTC"_s)});
    EXPECT_TRUE(model.showsLiveNote());
    EXPECT_TRUE(TickersPaneModel::pinnedNote().startsWith(u"Pinned slots appear as their own icons in the tray."_s));
    EXPECT_FALSE(TickersPaneModel::pinnedNote().contains(u"macOS"_s));
}

TEST_F(TickersPaneSlotsTest, ChangesMadeElsewhereAreAnnounced)
{
    TickersPaneModel model(services());
    QSignalSpy changed(&model, &TickersPaneModel::slotsChanged);
    // These writes go straight to the settings, past the model. No event loop runs before the
    // count is checked, so the model has to signal during each write.
    fennerwhiskWatchlist().setValue({hl(u"BTC"_s)});
    fennerwhiskHiddenTickers().setValue({u"BTC"_s});
    fennerwhiskPinnedSlots().setValue({u"BTC"_s});
    EXPECT_EQ(changed.count(), 3);
}

// ---- holdings

TEST_F(TickersPaneSlotsTest, HoldingsEditsStoreAtOnceWithoutTheCompanionFile)
{
    TickersPaneModel model(services());
    const WatchEntry btc = hl(u"BTC"_s);
    fennerwhiskWatchlist().setValue({btc});

    model.addLot(btc.id());
    // The first lot starts at zero quantity and price, and the label then stays a plain "Holdings"
    // with no totals.
    EXPECT_EQ(model.storedSlot(btc.id())->lots, (QList<Lot>{Lot{0, 0}}));
    EXPECT_EQ(TickersPaneModel::holdingsLabel(*model.storedSlot(btc.id())), u"Holdings"_s);
    model.setLotField(btc.id(), 0, TickersPaneModel::LotField::Qty, 2);
    model.setLotField(btc.id(), 0, TickersPaneModel::LotField::Price, 100);
    model.addLot(btc.id());
    model.setLotField(btc.id(), 1, TickersPaneModel::LotField::Qty, 3);
    model.setLotField(btc.id(), 1, TickersPaneModel::LotField::Price, 110);
    model.setShort(btc.id(), true);
    const WatchEntry stored = *model.storedSlot(btc.id());
    // Lots of 2 at 100 and 3 at 110 cost 200 + 330 = 530, and 530 / 5 gives the average of 106.00.
    EXPECT_EQ(TickersPaneModel::holdingsLabel(stored), u"Holdings · Short · 5 @ avg 106.00"_s);
    EXPECT_EQ(TickersPaneModel::holdingsSummary(*stored.lots), u"Total 5 · avg 106.00 · cost $530.00"_s);

    model.removeLot(btc.id(), 0);
    // Index 0 again, because the second lot moved up after the first removal. Taking the last lot
    // stores no list at all instead of an empty one.
    model.removeLot(btc.id(), 0);
    EXPECT_EQ(model.storedSlot(btc.id())->lots, std::nullopt);
    EXPECT_EQ(bridgeWrites, 0);
}

TEST_F(TickersPaneSlotsTest, AHoldingsEditAfterTheListChangedLandsOnItsOwnSlotOrNowhere)
{
    TickersPaneModel model(services());
    const WatchEntry btc = hl(u"BTC"_s);
    const WatchEntry eth{.sym = u"ETH"_s, .source = u"hl"_s, .hl = u"ETH"_s, .lots = QList<Lot>{{1, 2}}};
    fennerwhiskWatchlist().setValue({btc, eth});
    // The editor of ETH was opened when ETH stood second; now it stands first, and BTC's
    // stands second with a lot of its own.
    WatchEntry btcWithLot = btc;
    btcWithLot.lots = QList<Lot>{{7, 8}};
    fennerwhiskWatchlist().setValue({eth, btcWithLot});

    // The id is found again in the current list, so the edit reaches ETH at its new row. Just the
    // quantity changes, from {1, 2} to {5, 2}, and the id still matches after the lots differ.
    model.setLotField(eth.id(), 0, TickersPaneModel::LotField::Qty, 5);
    model.setShort(eth.id(), true);
    EXPECT_EQ(fennerwhiskWatchlist().value().at(0).lots, (QList<Lot>{Lot{5, 2}}));
    EXPECT_TRUE(fennerwhiskWatchlist().value().at(0).isShort);
    EXPECT_EQ(fennerwhiskWatchlist().value().at(1), btcWithLot) << "the slot now at ETH's old place is untouched";

    // ETH is removed: its editor writes nothing at all.
    fennerwhiskWatchlist().setValue({btcWithLot});
    // The spy is created after the list is replaced, so it counts nothing but what the four editor
    // calls cause.
    QSignalSpy changed(&model, &TickersPaneModel::slotsChanged);
    model.addLot(eth.id());
    model.removeLot(eth.id(), 0);
    model.setLotField(eth.id(), 0, TickersPaneModel::LotField::Price, 9);
    model.setShort(eth.id(), false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(fennerwhiskWatchlist().value(), QList<WatchEntry>{btcWithLot});
    EXPECT_EQ(model.storedSlot(eth.id()), std::nullopt);
}

TEST_F(TickersPaneSlotsTest, ANumberThatIsNotFiniteIsNotStored)
{
    TickersPaneModel model(services());
    const WatchEntry btc{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s, .lots = QList<Lot>{{1, 2}}};
    fennerwhiskWatchlist().setValue({btc});
    // Quantity gets infinity and price gets NaN; both are refused and the old numbers stay.
    model.setLotField(btc.id(), 0, TickersPaneModel::LotField::Qty, std::numeric_limits<double>::infinity());
    model.setLotField(btc.id(), 0, TickersPaneModel::LotField::Price, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(model.storedSlot(btc.id())->lots, (QList<Lot>{Lot{1, 2}}));
}

TEST_F(TickersPaneSlotsTest, OneHoldingsEditorIsOpenAtATime)
{
    TickersPaneModel model(services());
    QSignalSpy changed(&model, &TickersPaneModel::holdingsOpenChanged);
    model.setHoldingsOpen(u"BTC"_s, true);
    model.setHoldingsOpen(u"ETH"_s, true);
    EXPECT_EQ(model.holdingsOpen(), u"ETH"_s);
    // A late close from the BTC editor must not shut the ETH editor that replaced it.
    model.setHoldingsOpen(u"BTC"_s, false);
    EXPECT_EQ(model.holdingsOpen(), u"ETH"_s) << "closing another symbol's does nothing";
    model.setHoldingsOpen(u"ETH"_s, false);
    EXPECT_EQ(model.holdingsOpen(), std::nullopt);
    // Opening BTC, switching to ETH and closing ETH make three signals: the switch is one change,
    // not a close plus an open, and the ignored close is silent.
    EXPECT_EQ(changed.count(), 3);
}

// ---- reading colours

TEST_F(TickersPaneSlotsTest, ColoursAreReadAndWrittenByIdAndOffKeepsThePalette)
{
    TickersPaneModel model(services());
    const WatchEntry uv = weather(WeatherMetric::Uv);
    const WatchEntry cpu = WatchEntry::systemSlot(SystemMetric::CpuRam);
    fennerwhiskWatchlist().setValue({uv, cpu});

    SlotColorPalette palette;
    palette.elevated = StripColor::Plain;
    model.setPalette(cpu.id(), palette);
    // Switched off after the palette is stored, so the check below would catch a mode change that
    // resets the colours.
    model.setColorMode(cpu.id(), SlotColorMode::Off);
    EXPECT_EQ(model.palette(cpu.id()), palette) << "switching off keeps the palette";
    EXPECT_EQ(model.colorMode(cpu.id()), SlotColorMode::Off);
    EXPECT_EQ(fennerwhiskWatchlist().value().at(0), uv) << "the other slot is untouched";
    EXPECT_EQ(bridgeWrites, 0);
}

TEST_F(TickersPaneSlotsTest, AGoneSlotReadsAsNewAndTakesNoColours)
{
    TickersPaneModel model(services());
    const WatchEntry cpu = WatchEntry::systemSlot(SystemMetric::CpuRam);
    // The list holds a different slot, so reads for the absent id fall back to mode On and a
    // default palette, and the writes below must not land on BTC.
    fennerwhiskWatchlist().setValue({hl(u"BTC"_s)});
    EXPECT_EQ(model.colorMode(cpu.id()), SlotColorMode::On);
    EXPECT_EQ(model.palette(cpu.id()), SlotColorPalette{});
    QSignalSpy changed(&model, &TickersPaneModel::slotsChanged);
    model.setColorMode(cpu.id(), SlotColorMode::Off);
    model.setPalette(cpu.id(), SlotColorPalette{.label = StripColor::Pink});
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(TickersPaneSlotsTest, OneColourEditorIsOpenAtATime)
{
    TickersPaneModel model(services());
    QSignalSpy changed(&model, &TickersPaneModel::colorEditingChanged);
    model.setColorEditing(u"sys|cpuRam"_s);
    model.setColorEditing(u"sys|cpuRam"_s);
    model.setColorEditing(u"sys|network"_s);
    model.setColorEditing(std::nullopt);
    // Four calls give three signals: setting the same id twice is silent, while closing with
    // nullopt counts as a change.
    EXPECT_EQ(changed.count(), 3);
}

} // namespace
