// Which stored pins survive, which get an item, which line feeds a pin and what its title
// shows.
#include "core/menubar/pin_decision.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Feeds hand-built watchlist entries and ticker lines straight to the PinDecision functions and
// compares what they return, without going through stored settings. A pin is a text key that is
// folded to upper case before it is compared, so much of the data spells one key in several ways
// to show which spelling survives. Two tables run through parameterised suites, one for pruning
// and items, the other for title parts; plain tests cover folding and the two lookups, of a line
// and of an entry. The only shared state is constant, so the tests can run in any order.
WatchEntry ticker(const QString &sym)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = sym};
}

// The result of make is dereferenced at once, so the coordinates and the name have to be ones it
// accepts. Calls with the same metric give equal entries, which lets a test compare against a
// fresh one.
WatchEntry weather(WeatherMetric metric = WeatherMetric::TempNow)
{
    return WatchEntry::weatherSlot(*WeatherSlot::make(51.5, -0.12, u"London"_s, metric));
}

// Must stand above the tables that copy it, since objects at namespace scope in one source file
// are initialised in the order they are defined.
const WatchEntry cpuSlot = WatchEntry::systemSlot(SystemMetric::CpuRam);

// One row: the stored pins and the watchlist go in, and two separate lists are expected back,
// because a pin can be kept in storage without getting an item.
struct PinCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    QList<QString> pins;
    QList<WatchEntry> watchlist;
    // The pins that remain after pruning, not the ones removed, in the spelling they were stored
    // with.
    QList<QString> pruned;
    QList<QString> materialized;
};

class PinListTest : public testing::TestWithParam<PinCase>
{ };

// Both functions get the same input, and both checks are EXPECT, so a wrong pruned list does not
// hide a wrong item list.
TEST_P(PinListTest, PrunesAndMaterializes)
{
    const PinCase &c = GetParam();
    EXPECT_EQ(PinDecision::prunedPins(c.pins, c.watchlist), c.pruned);
    EXPECT_EQ(PinDecision::materializedPins(c.pins, c.watchlist), c.materialized);
}

// With the pins btc, BTC and DOGE and a BTC ticker, the first two fold to BTC, so one is kept and
// DOGE matches nothing. With the same pins and no watchlist, pruning returns all three while the
// item list is empty. Pruning therefore has to tell an empty watchlist from one that merely lacks
// a key, or a failed read would wipe the pins.
INSTANTIATE_TEST_SUITE_P(
    PinDecision, PinListTest,
    testing::Values(
        // The first case variant wins; the duplicate and the key naming no slot go.
        PinCase{"FirstCaseVariantWins", {u"btc"_s, u"BTC"_s, u"DOGE"_s}, {ticker(u"BTC"_s)}, {u"btc"_s}, {u"btc"_s}},
        // A watchlist that reads as empty prunes nothing, yet nothing gets an item.
        PinCase{
            "EmptyWatchlistKeepsEverything", {u"btc"_s, u"BTC"_s, u"DOGE"_s}, {}, {u"btc"_s, u"BTC"_s, u"DOGE"_s}, {}},
        PinCase{"NoPins", {}, {ticker(u"BTC"_s)}, {}, {}},
        // Stored order is kept, whatever the watchlist's order.
        PinCase{"KeepsPinOrder",
                {u"ETH"_s, u"sys|cpuRam"_s, u"BTC"_s},
                {ticker(u"BTC"_s), cpuSlot, ticker(u"ETH"_s)},
                {u"ETH"_s, u"sys|cpuRam"_s, u"BTC"_s},
                {u"ETH"_s, u"sys|cpuRam"_s, u"BTC"_s}},
        // A system slot is named by its id; a lower-cased id still names it, kept as stored.
        PinCase{"SystemIdInLowerCase", {u"sys|cpuram"_s}, {cpuSlot}, {u"sys|cpuram"_s}, {u"sys|cpuram"_s}},
        // A ticker's key is its symbol, not its id.
        PinCase{"TickerIdIsNotItsKey", {u"BTC|BTC"_s}, {ticker(u"BTC"_s)}, {}, {}},
        // Full case mapping: "ß" folds to "SS", so these two are one key.
        PinCase{
            "SharpSFoldsToDoubleS", {u"straße"_s, u"STRASSE"_s}, {ticker(u"Strasse"_s)}, {u"straße"_s}, {u"straße"_s}},
        // The three forms of the "dž" digraph fold alike.
        PinCase{"DigraphForms", {u"\u01C6"_s, u"\u01C5"_s}, {ticker(u"\u01C4"_s)}, {u"\u01C6"_s}, {u"\u01C6"_s}}),
    [](const testing::TestParamInfo<PinCase> &tested) { return std::string(tested.param.name); });

// Folding can lengthen a key: the single letter ß becomes the two letters SS. Comparing keys
// character by character, or by length first, would therefore miss matches. The separator in a
// system id passes through unchanged.
TEST(PinDecision, FoldsWithFullUnicodeUpperCasing)
{
    EXPECT_EQ(PinDecision::foldedKey(u"ß"_s), u"SS"_s);
    EXPECT_EQ(PinDecision::foldedKey(u"\u01C6"_s), u"\u01C4"_s);
    EXPECT_EQ(PinDecision::foldedKey(u"sys|cpuRam"_s), u"SYS|CPURAM"_s);
}

// Lets a test name just the fields it cares about; the others keep their defaults. The lines below
// that set no kind are looked up as tickers.
TickerLine line(TickerLine::Fields fields)
{
    return TickerLine(fields);
}

TEST(PinDecision, RowMatchesTickersBySymbolAndOtherSlotsById)
{
    // The first line has a symbol that differs from its id, and the other two differ only in case
    // and price, so each lookup shows which field was compared and which line was taken.
    const QList<TickerLine> lines{
        line({.symbol = u"CPU"_s, .kind = SlotKind::System, .id = u"sys|cpuRam"_s}),
        line({.symbol = u"BTC"_s, .priceText = u"1"_s}),
        line({.symbol = u"btc"_s, .priceText = u"2"_s}),
    };
    // The system slot's line by its id, in any case; never by its symbol.
    ASSERT_TRUE(PinDecision::row(u"sys|cpuram"_s, lines));
    // The pin is lower case and the id is not, so the match needs folding on both sides. The
    // ASSERT above stops the test before an absent result is dereferenced.
    EXPECT_EQ(PinDecision::row(u"sys|cpuram"_s, lines)->symbol(), u"CPU"_s);
    EXPECT_FALSE(PinDecision::row(u"CPU"_s, lines));
    // Two lines with one key: the first.
    ASSERT_TRUE(PinDecision::row(u"Btc"_s, lines));
    // The price tells the two lines apart: Btc folds to BTC, which fits both, and 1 belongs to the
    // earlier one.
    EXPECT_EQ(PinDecision::row(u"Btc"_s, lines)->priceText(), u"1"_s);
    EXPECT_FALSE(PinDecision::row(u"ETH"_s, lines));
    EXPECT_FALSE(PinDecision::row(u"BTC"_s, {}));
}

TEST(PinDecision, TickerPinNeverMatchesAnotherKindWithItsSymbol)
{
    for (const SlotKind kind : {SlotKind::Weather, SlotKind::Social, SlotKind::System}) {
        // The id is unrelated to the pin, so the symbol is the only thing that could match, and
        // for these kinds it must not count. Otherwise a weather place or an account named like a
        // ticker would feed that ticker's pin.
        const QList<TickerLine> lines{line({.symbol = u"BTC"_s, .kind = kind, .id = u"other"_s})};
        // The kind is printed as a number so that a failure shows which pass of the loop it came
        // from.
        EXPECT_FALSE(PinDecision::row(u"BTC"_s, lines)) << int(kind);
    }
}

TEST(PinDecision, EntryFindsTheFirstSlotByItsKey)
{
    const WatchEntry first = ticker(u"BTC"_s);
    WatchEntry second = ticker(u"btc"_s);
    // Makes the second entry differ from the first in more than the case of its symbol, so the
    // comparison below shows clearly which one was returned.
    second.hl = u"OTHER"_s;
    const QList<WatchEntry> watchlist{weather(), first, second, cpuSlot};
    EXPECT_EQ(PinDecision::entry(u"bTc"_s, watchlist), first);
    EXPECT_EQ(PinDecision::entry(u"SYS|CPURAM"_s, watchlist), cpuSlot);
    // A weather slot's key is its id, here taken from the entry itself so that the test does not
    // depend on how the id is spelled out.
    EXPECT_EQ(PinDecision::entry(weather().id().toLower(), watchlist), weather());
    EXPECT_EQ(PinDecision::entry(u"ETH"_s, watchlist), std::nullopt);
}

// One row: the fields of a line and the title parts they should produce. The three flags that end
// the parts are, in order, coloured, up and stale.
struct TitleCase
{
    const char *name;
    TickerLine::Fields fields;
    PinDecision::TitleParts parts;
};

class TitlePartsTest : public testing::TestWithParam<TitleCase>
{ };

TEST_P(TitlePartsTest, FollowTheLinesKind)
{
    EXPECT_EQ(PinDecision::titleParts(TickerLine(GetParam().fields)), GetParam().parts);
}

// A price without a prefix of its own gets a dollar sign, and a percentage text gets its percent
// sign, so 97,214 and +2.31 become $97,214 and +2.31%. Profit text and secondary text are shown as
// they come. GOLD has a secondary text of a lone percent sign, which counts as no change. For
// weather, social and system lines the up flag is true even where the line says isUp is false, as
// London and SYS show, so a falling reading never takes on a direction.
INSTANTIATE_TEST_SUITE_P(
    PinDecision, TitlePartsTest,
    testing::Values(
        TitleCase{"TickerRising",
                  {.symbol = u"BTC"_s, .priceText = u"97,214"_s, .pctText = u"+2.31"_s, .isUp = true},
                  {u"BTC"_s, u"$97,214"_s, u"+2.31%"_s, true, true, false}},
        TitleCase{"TickerFallingAndStale",
                  {.symbol = u"ETH"_s, .priceText = u"3,641"_s, .pctText = u"-1.08"_s, .isStale = true},
                  {u"ETH"_s, u"$3,641"_s, u"-1.08%"_s, true, false, true}},
        // Before its first price: the engine's placeholder, with no change to show.
        TitleCase{"TickerWithoutAChangeShowsNoSignAndNoColour",
                  {.symbol = u"GOLD"_s,
                   .priceText = u"\u2014"_s,
                   .isUp = true,
                   .pnlIsUp = true,
                   .secondaryText = u"%"_s,
                   .colorSemantic = ColorSemantic::UpGood,
                   .isStale = true},
                  {u"GOLD"_s, u"$\u2014"_s, std::nullopt, false, true, true}},
        // A price back after an outage, its daily reference not yet: no change either.
        TitleCase{"TickerBeforeItsReferenceShowsNoSignAndNoColour",
                  {.symbol = u"BTC"_s, .priceText = u"61200"_s, .isUp = true, .pnlIsUp = true},
                  {u"BTC"_s, u"$61200"_s, std::nullopt, false, true, false}},
        // A position's direction wins over the day's.
        TitleCase{"PositionTakesItsOwnDirection",
                  {.symbol = u"SOL"_s, .priceText = u"150"_s, .isUp = true, .pnlText = u"-$12"_s, .pnlIsUp = false},
                  {u"SOL"_s, u"$150"_s, u"-$12"_s, true, false, false}},
        // A rise that is bad news (volatility) is never coloured.
        TitleCase{"UpBadTickerIsNotColored",
                  {.symbol = u"VIX"_s,
                   .priceText = u"14.2"_s,
                   .isUp = true,
                   .valuePrefix = u""_s,
                   .valueSuffix = u" pts"_s,
                   .secondaryText = u"+3.1%"_s,
                   .colorSemantic = ColorSemantic::UpBad},
                  {u"VIX"_s, u"14.2 pts"_s, u"+3.1%"_s, false, true, false}},
        TitleCase{"NeutralTickerIsNotColored",
                  {.symbol = u"EUR"_s,
                   .priceText = u"1.08"_s,
                   .isUp = false,
                   .secondaryText = u"0.1%"_s,
                   .colorSemantic = ColorSemantic::Neutral},
                  {u"EUR"_s, u"$1.08"_s, u"0.1%"_s, false, false, false}},
        TitleCase{"WeatherShowsItsFormattedReading",
                  {.symbol = u"London"_s,
                   .priceText = u"18"_s,
                   .isUp = false,
                   .kind = SlotKind::Weather,
                   .valueSuffix = u"°"_s,
                   .secondaryText = u"18°C"_s},
                  {u"London"_s, u"18°C"_s, std::nullopt, false, true, false}},
        TitleCase{"WeatherWithoutSecondTextShowsTheComposedReading",
                  {.symbol = u"London"_s,
                   .priceText = u"18"_s,
                   .kind = SlotKind::Weather,
                   .valuePrefix = u"~"_s,
                   .valueSuffix = u"°"_s},
                  {u"London"_s, u"~18°"_s, std::nullopt, false, true, false}},
        TitleCase{"SocialShowsItsCount",
                  {.symbol = u"GH"_s,
                   .priceText = u"1.2K"_s,
                   .kind = SlotKind::Social,
                   .secondaryText = u"1.2K stars"_s,
                   .isStale = true},
                  {u"GH"_s, u"1.2K stars"_s, std::nullopt, false, true, true}},
        TitleCase{"SystemShowsBothReadingsUncolored",
                  {.symbol = u"SYS"_s,
                   .priceText = u"12%"_s,
                   .isUp = false,
                   .kind = SlotKind::System,
                   .secondaryText = u"61%"_s,
                   .colorSemantic = ColorSemantic::UpGood},
                  {u"SYS"_s, u"12%"_s, u"61%"_s, false, true, false}},
        TitleCase{"SystemWithoutSecondText",
                  {.symbol = u"NET"_s, .priceText = u"1 MB/s"_s, .kind = SlotKind::System},
                  {u"NET"_s, u"1 MB/s"_s, std::nullopt, false, true, false}}),
    [](const testing::TestParamInfo<TitleCase> &tested) { return std::string(tested.param.name); });

TEST(PinDecision, AnAbsentDeltaDiffersFromAnEmptyOne)
{
    // Both values leave the flags at their defaults, so the delta is the only difference at first.
    PinDecision::TitleParts withEmpty{u"A"_s, u"1"_s, u""_s};
    PinDecision::TitleParts without{u"A"_s, u"1"_s, std::nullopt};
    EXPECT_NE(withEmpty, without);
    // Once both deltas are present with the same text the parts are equal, which shows that
    // presence itself is compared and not just the text.
    without.delta = u""_s;
    EXPECT_EQ(withEmpty, without);
    // Staleness takes part in equality too, so a title whose text has not changed still counts as
    // different when its line goes stale.
    without.stale = true;
    EXPECT_NE(withEmpty, without);
}

} // namespace
