// Watchlist slots: the stored JSON form, lenient reading of stored slots, the slot key and
// the hidden-list key, and the factories of the non-ticker kinds.
#include "core/models/watch_entry.h"
#include "core/platform/property_list.h"

#include "qt_printers.h"
#include "watch_entry_printer.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// NaN is not equal to itself, so a test can put it in but has to compare the result with something
// else.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The text of an untouched palette, shared by the tests that compare a whole stored slot.
const QString defaultPaletteText =
    uR"({"elevated":"amber","high":"red","label":"plain","low":"cyan","normal":"plain"})"_s;

// Sets nothing beyond the two required members, which leaves hl and yahoo absent and the remaining
// members at their defaults.
WatchEntry ticker(const QString &sym, const QString &source)
{
    return WatchEntry{.sym = sym, .source = source};
}

// Six members besides the palette are written even at their defaults, while the absent hl, yahoo,
// dex and lots leave no key behind, not even a null.
TEST(WatchEntryJson, BareTickerWritesTheAlwaysWrittenKeysOnly)
{
    EXPECT_EQ(Prefs::Json::encodeText(ticker(u"BTC"_s, u"hl"_s)),
              uR"({"colorMode":"on","delay_min":0,"isShort":false,"kind":"ticker","palette":)"_s + defaultPaletteText +
                  uR"(,"source":"hl","sym":"BTC"})"_s);
}

// Keys come out in alphabetical order at each level, whatever the order of the members. A lot is
// initialised as quantity and price but written price first, so {2, 100} becomes price 100 and qty
// 2. The delay is stored as delay_min, unlike the member's name.
TEST(WatchEntryJson, FullTickerWritesEveryKeySorted)
{
    WatchEntry entry{.sym = u"GOLD"_s,
                     .source = u"hl"_s,
                     .hl = u"xyz:GOLD"_s,
                     .yahoo = u"GC=F"_s,
                     .dex = u"xyz"_s,
                     .delayMin = 15,
                     .lots = QList<Lot>{{2, 100}, {0.5, 2400.25}},
                     .isShort = true,
                     .colorMode = SlotColorMode::Off};
    entry.palette.set(StripColor::Green, SlotTintLevel::High);
    EXPECT_EQ(Prefs::Json::encodeText(entry),
              uR"({"colorMode":"off","delay_min":15,"dex":"xyz","hl":"xyz:GOLD","isShort":true,"kind":"ticker",)"
              uR"("lots":[{"price":100,"qty":2},{"price":2400.25,"qty":0.5}],)"
              uR"("palette":{"elevated":"amber","high":"green","label":"plain","low":"cyan","normal":"plain"},)"
              uR"("source":"hl","sym":"GOLD","yahoo":"GC=F"})"_s);
}

// A slot of another kind stores its details in an object named after the kind and takes over sym
// and source from them: the label London becomes sym, and weather the source. The social and
// system slots are checked only for that object. Handle Me and label me differ in case alone, so a
// swap of the two would show.
TEST(WatchEntryJson, KindPartsWriteEveryKey)
{
    EXPECT_EQ(Prefs::Json::encodeText(WatchEntry::weatherSlot({51.5, -0.125, u"London"_s, WeatherMetric::Uv})),
              uR"({"colorMode":"on","delay_min":0,"isShort":false,"kind":"weather","palette":)"_s + defaultPaletteText +
                  uR"(,"source":"weather","sym":"London",)"
                  uR"("weather":{"label":"London","lat":51.5,"lon":-0.125,"metric":"uv"}})"_s);
    const auto social = Prefs::Json::encodeText(WatchEntry::socialSlot({SocialPlatform::Bluesky, u"Me"_s, u"me"_s}));
    ASSERT_TRUE(social);
    EXPECT_TRUE(social->contains(uR"("social":{"handle":"Me","label":"me","platform":"bluesky"})"_s))
        << social->toStdString();
    const auto system = Prefs::Json::encodeText(WatchEntry::systemSlot(SystemMetric::Network));
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->contains(uR"("system":{"metric":"network"})"_s)) << system->toStdString();
}

// Encoding and decoding must give back an equal slot. The list includes the awkward cases: an
// empty lots list, which is not the same as none, quantities and prices of very different size,
// and a handle with non-ASCII letters.
TEST(WatchEntryJson, EverySlotKindRoundTrips)
{
    SlotColorPalette palette;
    palette.label = StripColor::Teal;
    WatchEntry weather = WatchEntry::weatherSlot({40.7128, -74.006, u"New York"_s, WeatherMetric::TempMinMax});
    weather.palette = palette;
    weather.colorMode = SlotColorMode::Off;
    const QList<WatchEntry> entries{
        ticker(u"BTC"_s, u"hl"_s),
        WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s, .delayMin = 15},
        WatchEntry{.sym = u"ETH"_s, .source = u"hl"_s, .hl = u"ETH"_s, .lots = QList<Lot>{}, .isShort = true},
        WatchEntry{.sym = u"NVDA"_s,
                   .source = u"hl"_s,
                   .hl = u"xyz:NVDA"_s,
                   .dex = u"xyz"_s,
                   .lots = QList<Lot>{{3, 101.5}, {1e-8, 1e9}}},
        weather,
        WatchEntry::socialSlot({SocialPlatform::Mastodon, u"@ünïcode@example.social"_s, u"Toots"_s}),
        WatchEntry::systemSlot(SystemMetric::CpuRam),
        // Characters a settings file cannot hold as they are, as an old file or a reply may
        // have brought them: escaped in the text, so that the text can be stored.
        ticker(QString(QChar(0xFFFF)), u"hl"_s),
        WatchEntry{.sym = u"A"_s + QChar(0xFFFE), .source = u"yahoo"_s, .yahoo = u"\x01"_s + QChar(0xD800)},
    };
    for (const WatchEntry &entry : entries) {
        const auto text = Prefs::Json::encodeText(entry);
        ASSERT_TRUE(text);
        EXPECT_EQ(Prefs::Json::decodeText<WatchEntry>(*text), entry) << text->toStdString();
        // The round trip alone is not enough, because the text itself is kept in a property list,
        // which cannot hold certain characters even when JSON can.
        EXPECT_TRUE(PropertyList::isRepresentable(*text)) << text->toStdString();
    }
}

struct DecodeCase
{
    const char *name;
    const char16_t *json;
    // No value means that the slot is refused as a whole. Comparing complete entries also checks
    // that members not named in the JSON stay at their defaults.
    std::optional<WatchEntry> expected;
};

void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class WatchEntryDecodeTest : public testing::TestWithParam<DecodeCase>
{ };

TEST_P(WatchEntryDecodeTest, ReadsAStoredSlot)
{
    EXPECT_EQ(Prefs::Json::decodeText<WatchEntry>(QString::fromUtf16(GetParam().json)), GetParam().expected);
}

// Changes the kind and nothing else, which gives a slot whose kind says weather but which has no
// weather part, as left behind when the stored part cannot be read. The entry is taken by value,
// so the shared btc is not altered.
WatchEntry withKind(WatchEntry entry, SlotKind kind)
{
    entry.kind = kind;
    return entry;
}

WatchEntry withMode(WatchEntry entry, SlotColorMode mode)
{
    entry.colorMode = mode;
    return entry;
}

// What the lenient cases fall back to: a slot read from sym and source alone.
const WatchEntry btc = ticker(u"BTC"_s, u"hl"_s);

// Input that is read in spite of a fault. An unknown kind becomes a ticker, and a colour mode
// counts as off only when it is exactly the text off, so Off, 0 and deviation all give On. A
// damaged weather, social or system part is dropped while the kind stays, so Oslo remains a
// weather slot without a place. A part that does not belong to the kind is kept. The delay 15.0 is
// accepted because it is a whole number, and delayMin is ignored as an unknown key.
INSTANTIATE_TEST_SUITE_P(
    Lenient, WatchEntryDecodeTest,
    testing::Values(
        DecodeCase{"OnlySymAndSource", uR"({"sym":"BTC","source":"hl"})", btc},
        DecodeCase{"NullsCountAsMissing",
                   uR"({"sym":"BTC","source":"hl","hl":null,"yahoo":null,"dex":null,"lots":null,"isShort":null,)"
                   uR"("kind":null,"weather":null,"colorMode":null,"palette":null,"delay_min":null})",
                   btc},
        DecodeCase{"UnknownKind", uR"({"sym":"BTC","source":"hl","kind":"radio"})", btc},
        DecodeCase{"NumericKind", uR"({"sym":"BTC","source":"hl","kind":3})", btc},
        DecodeCase{"CapitalisedKind", uR"({"sym":"BTC","source":"hl","kind":"Weather"})", btc},
        DecodeCase{"ColorModeDeviation", uR"({"sym":"BTC","source":"hl","colorMode":"deviation"})", btc},
        DecodeCase{"ColorModeAlways", uR"({"sym":"BTC","source":"hl","colorMode":"always"})", btc},
        DecodeCase{"ColorModeCapitalOn", uR"({"sym":"BTC","source":"hl","colorMode":"ON"})", btc},
        DecodeCase{"ColorModeCapitalOff", uR"({"sym":"BTC","source":"hl","colorMode":"Off"})", btc},
        DecodeCase{"ColorModeNumber", uR"({"sym":"BTC","source":"hl","colorMode":0})", btc},
        DecodeCase{"ColorModeOff", uR"({"sym":"BTC","source":"hl","colorMode":"off"})",
                   withMode(btc, SlotColorMode::Off)},
        DecodeCase{"PaletteNotAnObject", uR"({"sym":"BTC","source":"hl","palette":"red"})", btc},
        DecodeCase{"CamelCaseDelayIgnored", uR"({"sym":"BTC","source":"hl","delayMin":15})", btc},
        DecodeCase{"UnknownKeysIgnored", uR"({"sym":"BTC","source":"hl","extra":{"deep":[1,2]},"v":2})", btc},
        DecodeCase{"IntegralRealDelay", uR"({"sym":"VIX","source":"yahoo","yahoo":"^VIX","delay_min":15.0})",
                   WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s, .delayMin = 15}},
        DecodeCase{"EmptyHlIsPresent", uR"({"sym":"BTC","source":"hl","hl":""})",
                   WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u""_s}},
        DecodeCase{"WeatherWithUnknownMetricLosesItsPart",
                   uR"({"sym":"Oslo","source":"weather","kind":"weather",)"
                   uR"("weather":{"lat":59.9,"lon":10.7,"label":"Oslo","metric":"snow"}})",
                   withKind(ticker(u"Oslo"_s, u"weather"_s), SlotKind::Weather)},
        DecodeCase{"WeatherWithStringLatitudeLosesItsPart",
                   uR"({"sym":"Oslo","source":"weather","kind":"weather",)"
                   uR"("weather":{"lat":"59.9","lon":10.7,"label":"Oslo","metric":"uv"}})",
                   withKind(ticker(u"Oslo"_s, u"weather"_s), SlotKind::Weather)},
        DecodeCase{"SocialWithoutHandleLosesItsPart",
                   uR"({"sym":"gh","source":"social","kind":"social","social":{"platform":"github","label":"gh"}})",
                   withKind(ticker(u"gh"_s, u"social"_s), SlotKind::Social)},
        DecodeCase{"SystemWithUnknownMetric",
                   uR"({"sym":"GPU","source":"system","kind":"system","system":{"metric":"gpu"}})",
                   withKind(ticker(u"GPU"_s, u"system"_s), SlotKind::System)},
        DecodeCase{"PartOfAnotherKindIsKept", uR"({"sym":"BTC","source":"hl","system":{"metric":"network"}})",
                   WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .system = SystemSlot{SystemMetric::Network}}}),
    [](const testing::TestParamInfo<DecodeCase> &param) { return std::string(param.param.name); });

// Input that loses the whole slot. The members sym and source must be present as strings, and null
// does not count. The optional hl, yahoo, dex, delay_min, isShort and lots may be missing or null,
// but a value of the wrong type is refused and not replaced by a default. A delay of 1.5 is not
// whole and 1e300 fits no integer. One incomplete lot is enough: the second, with a price and no
// quantity, brings down the valid first one too.
INSTANTIATE_TEST_SUITE_P(
    Strict, WatchEntryDecodeTest,
    testing::Values(
        DecodeCase{"MissingSym", uR"({"source":"hl"})", std::nullopt},
        DecodeCase{"MissingSource", uR"({"sym":"BTC"})", std::nullopt},
        DecodeCase{"NullSym", uR"({"sym":null,"source":"hl"})", std::nullopt},
        DecodeCase{"NullSource", uR"({"sym":"BTC","source":null})", std::nullopt},
        DecodeCase{"NumericSym", uR"({"sym":7,"source":"hl"})", std::nullopt},
        DecodeCase{"NumericHl", uR"({"sym":"BTC","source":"hl","hl":1})", std::nullopt},
        DecodeCase{"ArrayYahoo", uR"({"sym":"BTC","source":"hl","yahoo":["x"]})", std::nullopt},
        DecodeCase{"BooleanDex", uR"({"sym":"BTC","source":"hl","dex":false})", std::nullopt},
        DecodeCase{"StringDelay", uR"({"sym":"VIX","source":"yahoo","delay_min":"15"})", std::nullopt},
        DecodeCase{"FractionalDelay", uR"({"sym":"VIX","source":"yahoo","delay_min":1.5})", std::nullopt},
        DecodeCase{"HugeDelay", uR"({"sym":"VIX","source":"yahoo","delay_min":1e300})", std::nullopt},
        DecodeCase{"StringIsShort", uR"({"sym":"BTC","source":"hl","isShort":"true"})", std::nullopt},
        DecodeCase{"NumericIsShort", uR"({"sym":"BTC","source":"hl","isShort":1})", std::nullopt},
        DecodeCase{"LotsNotAnArray", uR"({"sym":"BTC","source":"hl","lots":{"qty":1,"price":2}})", std::nullopt},
        DecodeCase{"LotWithoutQty", uR"({"sym":"BTC","source":"hl","lots":[{"qty":1,"price":2},{"price":3}]})",
                   std::nullopt},
        DecodeCase{"LotWithoutPrice", uR"({"sym":"BTC","source":"hl","lots":[{"qty":1}]})", std::nullopt},
        DecodeCase{"NotAnObject", uR"(["BTC","hl"])", std::nullopt}, DecodeCase{"Null", u"null", std::nullopt},
        DecodeCase{"Text", uR"("BTC")", std::nullopt}),
    [](const testing::TestParamInfo<DecodeCase> &param) { return std::string(param.param.name); });

struct IdCase
{
    const char *name;
    WatchEntry entry;
    // The id tells one slot from another, while hiddenKey is the text used in the hidden list; the
    // table gives both because they differ for tickers.
    const char16_t *id;
    const char16_t *hiddenKey;
};

void PrintTo(const IdCase &c, std::ostream *os)
{
    *os << c.name;
}

class WatchEntryIdTest : public testing::TestWithParam<IdCase>
{ };

// A ticker's id joins its symbol and its market name, but its hidden key is the symbol alone, so
// hiding BTC covers it whichever market it comes from. For the other kinds both keys are the same
// text.
TEST_P(WatchEntryIdTest, KeysFollowTheKind)
{
    EXPECT_EQ(GetParam().entry.id(), QString::fromUtf16(GetParam().id));
    EXPECT_EQ(GetParam().entry.hiddenKey(), QString::fromUtf16(GetParam().hiddenKey));
}

// The fixed label Here appears in none of the expected keys, which shows that renaming a place
// does not change its id.
WatchEntry weatherAt(double lat, double lon, WeatherMetric metric = WeatherMetric::Uv)
{
    return WatchEntry::weatherSlot({lat, lon, u"Here"_s, metric});
}

// Coordinates become part of a key, so their text has to stay the same from one release to the
// next. A whole number keeps its .0, as in 51.0; 0.0001 is written out but 0.00005 becomes 5e-05;
// 1e16 becomes 1e+16, and negative zero keeps its sign. A ticker uses hl when it is present, even
// if empty: with hl empty and yahoo BTC-USD the id is BTC followed by the bar and nothing more. A
// kind without its part gets a question mark.
INSTANTIATE_TEST_SUITE_P(
    Table, WatchEntryIdTest,
    testing::Values(
        IdCase{"TickerPrefersHl", WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s, .yahoo = u"BTC-USD"_s},
               u"BTC|BTC", u"BTC"},
        IdCase{"TickerYahooOnly", WatchEntry{.sym = u"BTC"_s, .source = u"yahoo"_s, .yahoo = u"BTC-USD"_s},
               u"BTC|BTC-USD", u"BTC"},
        IdCase{"TickerWithNeither", ticker(u"BTC"_s, u"hl"_s), u"BTC|", u"BTC"},
        IdCase{"TickerEmptyHlCountsAsPresent",
               WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u""_s, .yahoo = u"BTC-USD"_s}, u"BTC|", u"BTC"},
        IdCase{"TickerBuilderMarket", WatchEntry{.sym = u"SPX"_s, .source = u"hl"_s, .hl = u"xyz:SP500"_s},
               u"SPX|xyz:SP500", u"SPX"},
        IdCase{"WeatherNewYork", weatherAt(40.7128, -74.006, WeatherMetric::TempNow), u"wx|40.7128,-74.006|tempNow",
               u"wx|40.7128,-74.006|tempNow"},
        IdCase{"WeatherWholeAndTiny", weatherAt(51.0, -0.00005), u"wx|51.0,-5e-05|uv", u"wx|51.0,-5e-05|uv"},
        IdCase{"WeatherTenThousandth", weatherAt(0.0001, 1e-05), u"wx|0.0001,1e-05|uv", u"wx|0.0001,1e-05|uv"},
        IdCase{"WeatherLarge", weatherAt(1e16, 0.0), u"wx|1e+16,0.0|uv", u"wx|1e+16,0.0|uv"},
        IdCase{"WeatherNegativeZero", weatherAt(-0.0, 180.0, WeatherMetric::Wind), u"wx|-0.0,180.0|wind",
               u"wx|-0.0,180.0|wind"},
        IdCase{"WeatherWithoutPart", withKind(ticker(u"Oslo"_s, u"weather"_s), SlotKind::Weather), u"wx|?", u"wx|?"},
        IdCase{"SocialKeepsHandleCase", WatchEntry::socialSlot({SocialPlatform::Github, u"ExampleUser"_s, u"me"_s}),
               u"soc|github|ExampleUser", u"soc|github|ExampleUser"},
        IdCase{"SocialWithoutPart", withKind(ticker(u"x"_s, u"social"_s), SlotKind::Social), u"soc|?", u"soc|?"},
        IdCase{"SystemNetwork", WatchEntry::systemSlot(SystemMetric::Network), u"sys|network", u"sys|network"},
        IdCase{"SystemCpuRam", WatchEntry::systemSlot(SystemMetric::CpuRam), u"sys|cpuRam", u"sys|cpuRam"},
        IdCase{"SystemWithoutPart", withKind(ticker(u"SYS"_s, u"system"_s), SlotKind::System), u"sys|?", u"sys|?"}),
    [](const testing::TestParamInfo<IdCase> &param) { return std::string(param.param.name); });

// Each factory derives sym and source from its argument: fixed short names for the system metrics,
// NET and SYS, and the label for weather and social slots.
TEST(WatchEntry, FactoriesFillTheKindAndItsPart)
{
    const WatchEntry net = WatchEntry::systemSlot(SystemMetric::Network);
    EXPECT_EQ(net.sym, u"NET"_s);
    EXPECT_EQ(net.source, u"system"_s);
    EXPECT_EQ(net.kind, SlotKind::System);
    EXPECT_EQ(net.system, SystemSlot{SystemMetric::Network});
    EXPECT_EQ(WatchEntry::systemSlot(SystemMetric::CpuRam).sym, u"SYS"_s);

    const WeatherSlot oslo{59.91, 10.75, u"Oslo"_s, WeatherMetric::FeelsLike};
    const WatchEntry weather = WatchEntry::weatherSlot(oslo);
    // Comparing with an entry that names only these four members also proves that the factory left
    // the others at their defaults.
    EXPECT_EQ(weather,
              (WatchEntry{.sym = u"Oslo"_s, .source = u"weather"_s, .kind = SlotKind::Weather, .weather = oslo}));

    const SocialSlot social{SocialPlatform::Youtube, u"@chan"_s, u"Channel"_s};
    const WatchEntry account = WatchEntry::socialSlot(social);
    EXPECT_EQ(account,
              (WatchEntry{.sym = u"Channel"_s, .source = u"social"_s, .kind = SlotKind::Social, .social = social}));
    // States the ticker-only members one by one, so a failure names the member and not just an
    // unequal entry.
    for (const WatchEntry &entry : {net, weather, account}) {
        EXPECT_FALSE(entry.hl || entry.yahoo || entry.dex || entry.lots);
        EXPECT_EQ(entry.delayMin, 0);
        EXPECT_FALSE(entry.isShort);
        EXPECT_EQ(entry.colorMode, SlotColorMode::On);
        EXPECT_EQ(entry.palette, SlotColorPalette());
    }
}

// Five entries go in and the repeated base collapses, leaving four. The others differ from it in
// one lot's price, in having an empty lots list, and in one palette colour, which shows that
// equality reaches into nested values.
TEST(WatchEntry, EqualityAndHashCoverEveryField)
{
    const WatchEntry base{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s, .lots = QList<Lot>{{1, 2}}};
    WatchEntry otherLots = base;
    otherLots.lots = QList<Lot>{{1, 3}};
    WatchEntry noLots = base;
    noLots.lots = QList<Lot>{};
    WatchEntry otherPalette = base;
    otherPalette.palette.low = StripColor::Pink;
    const QSet<WatchEntry> set{base, base, otherLots, noLots, otherPalette};
    EXPECT_EQ(set.size(), 4);
    EXPECT_NE(base, otherLots);
    EXPECT_NE(noLots, (WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s})); // empty lots ≠ no lots
}

// make() is the checked way to build a slot. The plain initialiser accepts any number, which the
// next test uses to get an infinite latitude into an entry.
TEST(WeatherSlot, MakeRefusesCoordinatesThatAreNotFinite)
{
    EXPECT_EQ(WeatherSlot::make(51.5, -0.12, u"London"_s, WeatherMetric::Uv),
              (WeatherSlot{51.5, -0.12, u"London"_s, WeatherMetric::Uv}));
    EXPECT_EQ(WeatherSlot::make(nan, 0, u"x"_s, WeatherMetric::Uv), std::nullopt);
    EXPECT_EQ(WeatherSlot::make(0, inf, u"x"_s, WeatherMetric::Uv), std::nullopt);
}

TEST(WatchEntryJson, NonFiniteNumbersDoNotLoseTheSlot)
{
    // Neither a poisoned lot nor a poisoned coordinate may make the whole slot unstorable.
    WatchEntry entry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s, .lots = QList<Lot>{{1, 100}, {nan, 5}}};
    // JSON has no notation for NaN or infinity, so encoding must put something in their place or
    // give up on the entry; the assertion below demands the former.
    auto text = Prefs::Json::encodeText(entry);
    ASSERT_TRUE(text);
    auto back = Prefs::Json::decodeText<WatchEntry>(*text);
    ASSERT_TRUE(back);
    // The NaN quantity comes back as 0 and its price of 5 is kept, so the list still has two lots
    // and the good one is unchanged.
    EXPECT_EQ(back->lots, (QList<Lot>{{1, 100}, {0, 5}}));
    // A lot of quantity 0 adds nothing: the figures are those of the first lot alone, 1 at 100 for
    // a total of 100.
    EXPECT_EQ(Position::costBasis(*back->lots), (Position::CostBasis{1, 100, 100}));

    text = Prefs::Json::encodeText(WatchEntry::weatherSlot({inf, 10.5, u"Nowhere"_s, WeatherMetric::Wind}));
    ASSERT_TRUE(text);
    back = Prefs::Json::decodeText<WatchEntry>(*text);
    ASSERT_TRUE(back);
    // Only the infinite latitude is replaced by 0; longitude, label and metric survive. The slot
    // now points to another place but is still there for the user to correct.
    EXPECT_EQ(back->weather, (WeatherSlot{0, 10.5, u"Nowhere"_s, WeatherMetric::Wind}));
}

} // namespace
