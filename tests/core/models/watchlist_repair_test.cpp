// The malformed-slot test, the normalisation of one slot, the repair of a whole list and the
// default watchlist.
#include "core/models/watchlist_repair.h"

#include "qt_printers.h"
#include "watch_entry_printer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Only the symbol, source and hl name are set; every other field keeps its default, so two entries
// built here are equal exactly when their sym and hl are.
WatchEntry hlTicker(const QString &sym, const QString &hl)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = hl};
}

// Builds a slot whose kind calls for a weather, social or system part while that part stays
// absent, which is enough to make it malformed. Normalisation cannot supply the part, so only the
// repair of a list gets rid of such a slot.
WatchEntry partless(SlotKind kind)
{
    return WatchEntry{.sym = u"X"_s, .source = Prefs::rawValue(kind), .kind = kind};
}

// The verdict and the normalised form are separate expectations because neither follows from the
// other: btc is not malformed yet becomes BTC, while abc:xyz:xyz:GOLD is malformed yet comes back
// unchanged.
struct TickerCase
{
    const char *name;
    WatchEntry entry;
    bool malformed;
    WatchEntry normalized;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in a
// failure message instead of the raw bytes of the struct.
void PrintTo(const TickerCase &c, std::ostream *os)
{
    *os << c.name;
}

class NormalizeTest : public testing::TestWithParam<TickerCase>
{ };

TEST_P(NormalizeTest, MalformedAndNormalized)
{
    EXPECT_EQ(GetParam().entry.isMalformed(), GetParam().malformed);
    EXPECT_EQ(GetParam().entry.normalized(), GetParam().normalized);
    EXPECT_EQ(GetParam().normalized.normalized(), GetParam().normalized); // idempotent
}

// Leading prefixes match in either case and collapse to a single lower-case one, and the rest
// keeps its case: XYZ:xyz:NatGas becomes xyz:NatGas. A ticker's symbol loses all its prefixes and
// is upper-cased: XYZ:xyz:spx becomes SPX. A doubled prefix counts as malformed anywhere in the hl
// name but is removed only at the start. The yahoo name keeps its case, as ^vix shows.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeTest,
    testing::Values(
        TickerCase{"DoubledPrefixAndPrefixedSymbol", hlTicker(u"xyz:gold"_s, u"xyz:xyz:GOLD"_s), true,
                   hlTicker(u"GOLD"_s, u"xyz:GOLD"_s)},
        TickerCase{"MixedCasePrefixesKeepTheRestsCase", hlTicker(u"NG"_s, u"XYZ:xyz:NatGas"_s), true,
                   hlTicker(u"NG"_s, u"xyz:NatGas"_s)},
        TickerCase{"TripledPrefix", hlTicker(u"CL"_s, u"xyz:xyz:xyz:CL"_s), true, hlTicker(u"CL"_s, u"xyz:CL"_s)},
        TickerCase{"RepeatedSymbolPrefix", hlTicker(u"XYZ:xyz:spx"_s, u"xyz:SP500"_s), true,
                   hlTicker(u"SPX"_s, u"xyz:SP500"_s)},
        TickerCase{"DoubledPrefixInsideIsMalformedButKept", hlTicker(u"GOLD"_s, u"abc:xyz:xyz:GOLD"_s), true,
                   hlTicker(u"GOLD"_s, u"abc:xyz:xyz:GOLD"_s)},
        TickerCase{"LowerCaseSymbolIsNotMalformed", hlTicker(u"btc"_s, u"BTC"_s), false, hlTicker(u"BTC"_s, u"BTC"_s)},
        TickerCase{"SinglePrefixIsFine", hlTicker(u"GOLD"_s, u"xyz:GOLD"_s), false, hlTicker(u"GOLD"_s, u"xyz:GOLD"_s)},
        TickerCase{"NoHl", WatchEntry{.sym = u"^vix"_s, .source = u"yahoo"_s, .yahoo = u"^vix"_s}, false,
                   WatchEntry{.sym = u"^VIX"_s, .source = u"yahoo"_s, .yahoo = u"^vix"_s}},
        TickerCase{"WeatherWithoutPart", partless(SlotKind::Weather), true, partless(SlotKind::Weather)},
        TickerCase{"SocialWithoutPart", partless(SlotKind::Social), true, partless(SlotKind::Social)},
        TickerCase{"SystemWithoutPart", partless(SlotKind::System), true, partless(SlotKind::System)},
        TickerCase{"OtherKindsAreNotUpperCased",
                   WatchEntry::socialSlot({SocialPlatform::Github, u"xyz:me"_s, u"xyz:me"_s}), false,
                   WatchEntry::socialSlot({SocialPlatform::Github, u"xyz:me"_s, u"xyz:me"_s})}),
    [](const testing::TestParamInfo<TickerCase> &param) { return std::string(param.param.name); });

TEST(WatchlistRepair, DropsPartlessSlotsAndDuplicatesInOrder)
{
    // The weather slot goes because it has no part. btc is normalised to BTC, so the yahoo entry
    // repeats its symbol and is dropped although its source differs. The second network slot
    // repeats the first. Two of five remain, in their old order.
    const QList<WatchEntry> list{
        partless(SlotKind::Weather),
        hlTicker(u"btc"_s, u"BTC"_s),
        WatchEntry{.sym = u"BTC"_s, .source = u"yahoo"_s, .yahoo = u"BTC-USD"_s},
        WatchEntry::systemSlot(SystemMetric::Network),
        WatchEntry::systemSlot(SystemMetric::Network),
    };
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ(WatchlistRepair::repaired(list),
              (QList<WatchEntry>{hlTicker(u"BTC"_s, u"BTC"_s), WatchEntry::systemSlot(SystemMetric::Network)}));
    // The partless slot triggers the repair, so the optional holds the full result; an empty
    // optional would not compare equal to a list.
    EXPECT_EQ(WatchlistRepair::repairedIfNeeded(list), WatchlistRepair::repaired(list));
}

TEST(WatchlistRepair, DuplicatesOfOtherKindsCompareByTheirKey)
{
    const auto london = WatchEntry::weatherSlot({51.5, -0.12, u"London"_s, WeatherMetric::Uv});
    auto renamed = london;
    renamed.sym = u"LDN"_s; // same place and metric, so the same slot
    const auto otherMetric = WatchEntry::weatherSlot({51.5, -0.12, u"London"_s, WeatherMetric::Wind});
    const auto upper = WatchEntry::socialSlot({SocialPlatform::Github, u"Me"_s, u"me"_s});
    const auto lower = WatchEntry::socialSlot({SocialPlatform::Github, u"me"_s, u"me"_s}); // compared exactly
    EXPECT_EQ(WatchlistRepair::repaired({london, renamed, otherMetric, upper, lower}),
              (QList<WatchEntry>{london, otherMetric, upper, lower}));
}

TEST(WatchlistRepair, DroppedDuplicateHandsItsLotsToTheKeptSlot)
{
    // Duplicates are found after normalisation: xyz:gold, GOLD and gold all end up as GOLD. The
    // third entry joins too, although its hl name has no prefix, and the kept slot retains its own
    // xyz:GOLD.
    auto first = hlTicker(u"xyz:gold"_s, u"xyz:xyz:GOLD"_s);
    auto second = hlTicker(u"GOLD"_s, u"xyz:GOLD"_s);
    second.lots = QList<Lot>{{2, 1900}};
    auto third = hlTicker(u"gold"_s, u"GOLD"_s);
    third.lots = QList<Lot>{{1, 2000}};
    // Present but empty lots differ from absent ones, so this entry checks that an empty list adds
    // nothing.
    auto withEmptyLots = hlTicker(u"GOLD"_s, u"GOLD"_s);
    withEmptyLots.lots = QList<Lot>{};

    auto expected = hlTicker(u"GOLD"_s, u"xyz:GOLD"_s);
    // Lots are appended in list order: 2 at 1900 from the second entry, nothing from the empty
    // one, then 1 at 2000 from the third.
    expected.lots = QList<Lot>{{2, 1900}, {1, 2000}};
    EXPECT_EQ(WatchlistRepair::repaired({first, second, withEmptyLots, third}), QList<WatchEntry>{expected});

    // The kept slot's own lots come first; short duplicates join a short slot.
    first.lots = QList<Lot>{{0.5, 1800}};
    first.isShort = second.isShort = third.isShort = true;
    expected.lots = QList<Lot>{{0.5, 1800}, {2, 1900}, {1, 2000}};
    expected.isShort = true;
    EXPECT_EQ(WatchlistRepair::repaired({first, second, third}), QList<WatchEntry>{expected});

    // A duplicate without lots leaves the kept slot's lots absent.
    EXPECT_EQ(WatchlistRepair::repaired({hlTicker(u"GOLD"_s, u"xyz:GOLD"_s), withEmptyLots}),
              QList<WatchEntry>{hlTicker(u"GOLD"_s, u"xyz:GOLD"_s)});
}

struct UnmergedCase
{
    const char *name;
    bool keptIsShort;
    WatchEntry duplicate;
};

void PrintTo(const UnmergedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Any source other than hl yields a yahoo entry. Its symbol gold is upper-cased by normalisation,
// so it still collides with the kept GOLD slot, and its lot would show up in the result if it were
// merged by mistake.
WatchEntry goldWithLot(const QString &source, bool isShort)
{
    auto entry = source == u"hl"_s ? hlTicker(u"GOLD"_s, u"xyz:GOLD"_s)
                                   : WatchEntry{.sym = u"gold"_s, .source = source, .yahoo = u"GC=F"_s};
    entry.isShort = isShort;
    entry.lots = QList<Lot>{{2, 1900}};
    return entry;
}

class UnmergedDuplicateTest : public testing::TestWithParam<UnmergedCase>
{ };

// A duplicate whose lots would mean another position in the kept slot (the other direction,
// or prices from another source) is dropped with its lots; the kept slot stays as it was.
TEST_P(UnmergedDuplicateTest, DuplicateGoesWithItsLots)
{
    // The kept slot starts out malformed, so the expected entry also shows that it is normalised
    // while its direction and lots stay untouched.
    auto kept = hlTicker(u"xyz:gold"_s, u"xyz:xyz:GOLD"_s);
    kept.isShort = GetParam().keptIsShort;
    kept.lots = QList<Lot>{{0.5, 1800}};
    auto expected = hlTicker(u"GOLD"_s, u"xyz:GOLD"_s);
    expected.isShort = kept.isShort;
    expected.lots = kept.lots;
    EXPECT_EQ(WatchlistRepair::repaired({kept, GetParam().duplicate}), QList<WatchEntry>{expected});

    // The same with a kept slot without lots: its lots stay absent.
    kept.lots.reset();
    expected.lots.reset();
    EXPECT_EQ(WatchlistRepair::repaired({kept, GetParam().duplicate}), QList<WatchEntry>{expected});
}

// Lots move only when both source and direction match. The rows break one condition or both;
// OtherSourceBothShort shows that a shared direction is not enough.
INSTANTIATE_TEST_SUITE_P(Table, UnmergedDuplicateTest,
                         testing::Values(UnmergedCase{"ShortUnderLong", false, goldWithLot(u"hl"_s, true)},
                                         UnmergedCase{"LongUnderShort", true, goldWithLot(u"hl"_s, false)},
                                         UnmergedCase{"OtherSource", false, goldWithLot(u"yahoo"_s, false)},
                                         UnmergedCase{"OtherSourceBothShort", true, goldWithLot(u"yahoo"_s, true)},
                                         UnmergedCase{"OtherSourceAndDirection", false, goldWithLot(u"yahoo"_s, true)}),
                         [](const testing::TestParamInfo<UnmergedCase> &param) {
                             // GoogleTest requires these suffixes to be unique within the suite
                             // and free of spaces and punctuation.
                             return std::string(param.param.name);
                         });

TEST(WatchlistRepair, ListWithoutMalformedSlotNeedsNoRepair)
{
    // A full repair would change this list to a single BTC, but neither lower case nor duplicates
    // count as malformed, so no repair is started.
    const QList<WatchEntry> duplicatesAndLowerCase{hlTicker(u"btc"_s, u"BTC"_s), hlTicker(u"btc"_s, u"BTC"_s)};
    EXPECT_EQ(WatchlistRepair::repairedIfNeeded(duplicatesAndLowerCase), std::nullopt);
    EXPECT_EQ(WatchlistRepair::repairedIfNeeded({}), std::nullopt);
    EXPECT_EQ(WatchlistRepair::repaired({}), QList<WatchEntry>());
    // A doubled prefix that normalisation cannot remove sets off a repair every time.
    const QList<WatchEntry> stubborn{hlTicker(u"GOLD"_s, u"abc:xyz:xyz:GOLD"_s)};
    // The optional holds a list equal to the input, so a present result does not mean that
    // something changed.
    EXPECT_EQ(WatchlistRepair::repairedIfNeeded(stubborn), stubborn);
}

TEST(DefaultWatchlist, EightTickersAsShipped)
{
    const QList<WatchEntry> &list = DEFAULT_WATCHLIST();
    // The assertion ends the test on a wrong size, which keeps the fixed indexes up to 7 below in
    // range.
    ASSERT_EQ(list.size(), 8);
    QStringList ids;
    for (const WatchEntry &entry : list) {
        ids.append(entry.id());
        EXPECT_EQ(entry.kind, SlotKind::Ticker);
        EXPECT_FALSE(entry.lots);
        EXPECT_FALSE(entry.isShort);
        EXPECT_EQ(entry.colorMode, SlotColorMode::On);
        EXPECT_EQ(entry.palette, SlotColorPalette());
        EXPECT_FALSE(entry.weather || entry.social || entry.system);
        EXPECT_FALSE(entry.isMalformed());
    }
    // An id joins the symbol and the name at the source with a bar, taking the hl name for the
    // first seven and the yahoo name for VIX.
    EXPECT_EQ(ids,
              QStringList({u"BTC|BTC"_s, u"SPX|xyz:SP500"_s, u"NDX|xyz:XYZ100"_s, u"CL|xyz:CL"_s, u"NG|xyz:NATGAS"_s,
                           u"NVDA|xyz:NVDA"_s, u"GOLD|xyz:GOLD"_s, u"VIX|^VIX"_s}));
    EXPECT_EQ(list[0], hlTicker(u"BTC"_s, u"BTC"_s)); // main exchange: no dex
    for (qsizetype i = 1; i <= 6; ++i) {
        EXPECT_EQ(list[i].source, u"hl"_s);
        EXPECT_EQ(list[i].dex, u"xyz"_s);
        EXPECT_EQ(list[i].delayMin, 0);
    }
    EXPECT_EQ(list[7], (WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s, .delayMin = 15}));
    EXPECT_EQ(&DEFAULT_WATCHLIST(), &list); // built once
}

TEST(DefaultWatchlist, NeedsNoRepairAndSurvivesOne)
{
    EXPECT_EQ(WatchlistRepair::repairedIfNeeded(DEFAULT_WATCHLIST()), std::nullopt);
    // Symbols are already upper case, prefixes single and entries distinct, so even a forced
    // repair returns the same list.
    EXPECT_EQ(WatchlistRepair::repaired(DEFAULT_WATCHLIST()), DEFAULT_WATCHLIST());
}

} // namespace
