// Slot lines, the hidden filter, sparkline thinning, missing daily references, and the
// watchlist and news channels the engine reads from the settings.
#include "core/engine/engine_lists.h"

#include "core/models/settings_keys.h"
#include "core/models/watchlist_repair.h"
#include "core/prefs/key.h"

#include "../models/watch_entry_printer.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Checks the EngineLists functions that turn watchlist entries, slot values and settings into what
// the engine shows and fetches. The first tests are pure: they pass in a fixed time and hand-made
// entries, and nonTickerRow also builds the slot lines on which the hidden filter is then tried.
// The later ones derive from EngineSettings, write values into the settings store and read them
// back through the active functions. That store is shared by the whole process, so the fixture
// empties it around each test.
static void PrintTo(const TickerLine &line, std::ostream *os)
{
    *os << "TickerLine{" << line.id().toStdString() << ", " << line.priceText().toStdString() << "}";
}

// Has to stay outside the unnamed namespace below: GoogleTest looks for PrintTo in the namespace
// of the printed type and would not find it there.
static void PrintTo(const NewsFeed &feed, std::ostream *os)
{
    *os << feed.name.toStdString() << " <" << feed.url.toStdString() << ">";
}

namespace {

// The fixed moment from which ages are counted back. Tests pass it in as the current time, so no
// result depends on the clock. It must stay above `lines`, which uses it while being initialised,
// because globals in one file are set up from top to bottom.
const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// Fields not named here keep their defaults, so two calls with the same symbol give equal entries
// and lists of them can be compared directly.
WatchEntry ticker(const QString &sym)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = sym};
}

// The three slot kinds used throughout. Their ids are made of several parts, such as sys|cpuRam,
// and differ from the short symbol on the line, here LON. The hidden filter tests rely on that
// difference. Like `now`, they must be initialised before `lines`.
const WatchEntry weather = WatchEntry::weatherSlot({51.5, -0.12, u"LON"_s, WeatherMetric::Uv});
const WatchEntry social = WatchEntry::socialSlot({SocialPlatform::Github, u"octocat"_s, u"GH"_s});
const WatchEntry cpuRam = WatchEntry::systemSlot(SystemMetric::CpuRam);

// A filled-in value that was updated this many seconds before `now`; a negative number puts it in
// the future. The two tint levels differ on purpose, so mixing up the main and the secondary one
// makes a test fail.
SlotValue valueAged(qint64 seconds)
{
    return SlotValue{.text = u"TEMP"_s,
                     .suffix = u"x"_s,
                     .updatedAt = now.addSecs(-seconds),
                     .secondary = u"21.5°C"_s,
                     .valueLevel = SlotTintLevel::Elevated,
                     .secondaryLevel = SlotTintLevel::High};
}

// --- Slot lines ------------------------------------------------------------------------------

TEST(NonTickerRow, TickerGetsNoSlotLine)
{
    // Tickers are refused whether or not a value is present, so the kind of entry decides, not the
    // value.
    EXPECT_EQ(EngineLists::nonTickerRow(ticker(u"BTC"_s), valueAged(0), now), std::nullopt);
    EXPECT_EQ(EngineLists::nonTickerRow(ticker(u"BTC"_s), std::nullopt, now), std::nullopt);
}

TEST(NonTickerRow, ValueBecomesTheLine)
{
    // A copy, because `weather` is shared with other tests. The colour mode and palette set on it
    // belong to the entry, not to the value, and must still reach the line.
    WatchEntry entry = weather;
    entry.colorMode = SlotColorMode::Off;
    entry.palette.label = StripColor::Teal;

    const auto line = EngineLists::nonTickerRow(entry, valueAged(60), now);

    // Stops the test when there is no line, since reading through an empty optional is undefined.
    ASSERT_TRUE(line);
    EXPECT_EQ(line->id(), entry.id());
    EXPECT_EQ(line->symbol(), u"LON"_s);
    EXPECT_EQ(line->kind(), SlotKind::Weather);
    EXPECT_EQ(line->priceText(), u"TEMP"_s);
    EXPECT_EQ(line->valuePrefix(), QString());
    EXPECT_EQ(line->valueSuffix(), u"x"_s);
    // Prefix, price text and suffix joined: nothing, TEMP and x give TEMPx.
    EXPECT_EQ(line->valueText(), u"TEMPx"_s);
    EXPECT_EQ(line->secondaryText(), u"21.5°C"_s);
    EXPECT_EQ(line->valueLevel(), SlotTintLevel::Elevated);
    EXPECT_EQ(line->secondaryLevel(), SlotTintLevel::High);
    EXPECT_FALSE(line->isStale());
    EXPECT_EQ(line->colorMode(), SlotColorMode::Off);
    EXPECT_EQ(line->palette(), entry.palette);
    // Nothing of a market line.
    EXPECT_EQ(line->pctText(), QString());
    // With no percent change to show, the direction still reads as up; the neutral colour meaning
    // checked below sets the line apart from a rising ticker.
    EXPECT_TRUE(line->isUp());
    EXPECT_TRUE(line->spark().isEmpty());
    EXPECT_TRUE(line->candles().isEmpty());
    EXPECT_EQ(line->pnlText(), std::nullopt);
    EXPECT_TRUE(line->pnlIsUp());
    EXPECT_EQ(line->stats(), std::nullopt);
    EXPECT_EQ(line->colorSemantic(), ColorSemantic::Neutral);
}

// A missing secondary text stays a missing optional rather than turning into an empty string.
TEST(NonTickerRow, ValueWithoutSecondaryHasNone)
{
    SlotValue value = valueAged(0);
    value.secondary.reset();
    const auto line = EngineLists::nonTickerRow(social, value, now);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->secondaryText(), std::nullopt);
}

// An entry that is still waiting for its first value keeps its place in the list: it gets a line
// with its id and symbol and a dash for the value.
TEST(NonTickerRow, NoValueYetIsAStaleDash)
{
    const auto line = EngineLists::nonTickerRow(cpuRam, std::nullopt, now);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->id(), u"sys|cpuRam"_s);
    EXPECT_EQ(line->symbol(), u"SYS"_s);
    EXPECT_EQ(line->priceText(), u"\u2014"_s);
    EXPECT_EQ(line->valueSuffix(), QString());
    EXPECT_EQ(line->secondaryText(), std::nullopt);
    // Stale although this is a system slot, whose values do not go stale with age. Having no value
    // at all is a separate reason.
    EXPECT_TRUE(line->isStale());
    EXPECT_EQ(line->valueLevel(), SlotTintLevel::Normal);
    EXPECT_EQ(line->secondaryLevel(), SlotTintLevel::Normal);
    EXPECT_EQ(line->colorSemantic(), ColorSemantic::Neutral);
}

struct StaleCase
{
    const char *name;
    WatchEntry entry;
    // Age of the value relative to `now`; below zero means its time lies ahead.
    qint64 ageSeconds;
    bool stale;
};

void PrintTo(const StaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class NonTickerStaleness : public testing::TestWithParam<StaleCase>
{ };

TEST_P(NonTickerStaleness, OnlySocialCountsGoStale)
{
    const auto line = EngineLists::nonTickerRow(GetParam().entry, valueAged(GetParam().ageSeconds), now);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->isStale(), GetParam().stale);
}

// The limit is 2700 seconds, or 45 minutes, and still counts as fresh; 2701 is over it. A time ten
// minutes ahead is fresh as well. Weather and system rows go far past the limit and stay fresh,
// because it applies to social values only.
INSTANTIATE_TEST_SUITE_P(Table, NonTickerStaleness,
                         testing::Values(StaleCase{"SocialFresh", social, 0, false},
                                         StaleCase{"SocialAtTheLimit", social, 2700, false},
                                         StaleCase{"SocialJustOver", social, 2701, true},
                                         StaleCase{"SocialFortySixMinutes", social, 46 * 60, true},
                                         StaleCase{"SocialFromTheFuture", social, -600, false},
                                         StaleCase{"WeatherJustOver", weather, 2701, false},
                                         StaleCase{"WeatherThreeHours", weather, 3 * 3600, false},
                                         StaleCase{"SystemADay", cpuRam, 86400, false}),
                         [](const testing::TestParamInfo<StaleCase> &param) { return std::string(param.param.name); });

TEST(NonTickerStaleness, HalfASecondOverTheLimitIsStale)
{
    SlotValue value = valueAged(2700);
    // Makes the age 2700.5 seconds. A comparison in whole seconds would cut that to 2700 and call
    // the value fresh.
    value.updatedAt = value.updatedAt.addMSecs(-500);
    EXPECT_TRUE(EngineLists::nonTickerRow(social, value, now)->isStale());
}

// A social value whose time is unknown cannot be shown as fresh.
TEST(NonTickerStaleness, SocialValueWithoutATimeIsStale)
{
    SlotValue value = valueAged(0);
    value.updatedAt = QDateTime();
    EXPECT_TRUE(EngineLists::nonTickerRow(social, value, now)->isStale());
    // Weather has no age limit, so a missing time makes no difference to it.
    EXPECT_FALSE(EngineLists::nonTickerRow(weather, value, now)->isStale());
}

// --- Hidden filter ---------------------------------------------------------------------------

TickerLine tickerLine(const QString &sym, const QString &id)
{
    return TickerLine({.symbol = sym, .priceText = u"1.00"_s, .id = id});
}

// A priced ticker (id = symbol), a ticker still without a price (id = entry id), and three
// slot lines.
const QList<TickerLine> lines{
    tickerLine(u"AAPL"_s, u"AAPL"_s),
    tickerLine(u"BTC"_s, u"BTC|BTC"_s),
    *EngineLists::nonTickerRow(weather, std::nullopt, now),
    *EngineLists::nonTickerRow(social, std::nullopt, now),
    *EngineLists::nonTickerRow(cpuRam, std::nullopt, now),
};

// One filter run over the shared `lines`: the keys to hide and the positions expected to remain.
struct HiddenCase
{
    const char *name;
    QStringList hidden;
    QList<int> kept; // indices into `lines`
};

void PrintTo(const HiddenCase &c, std::ostream *os)
{
    *os << c.name;
}

class HiddenFilter : public testing::TestWithParam<HiddenCase>
{ };

TEST_P(HiddenFilter, KeepsUnhiddenLinesInOrder)
{
    QList<TickerLine> expected;
    // Builds the expected list from positions, so the comparison covers both the order and the
    // full content of the lines.
    for (const int index : GetParam().kept)
        expected.append(lines.at(index));
    EXPECT_EQ(EngineLists::applyHiddenFilter(lines, GetParam().hidden), expected);
}

// Tickers are matched by symbol and slots by their whole id, both ignoring case. So BTC hides the
// unpriced ticker, but its id BTC|BTC does not, and LON leaves the weather slot alone. In the
// mixed-case row the two ids remove positions 2 and 4, which leaves 0, 1 and 3. When the keys
// would hide every line, the filter gives way and returns them all, so the view is not left empty.
INSTANTIATE_TEST_SUITE_P(
    Table, HiddenFilter,
    testing::Values(HiddenCase{"NothingHidden", {}, {0, 1, 2, 3, 4}},
                    HiddenCase{"LowerCaseSymbolHidesTicker", {u"aapl"_s}, {1, 2, 3, 4}},
                    HiddenCase{"UnpricedTickerHiddenBySymbol", {u"BTC"_s}, {0, 2, 3, 4}},
                    HiddenCase{"TickerNotHiddenByItsEntryId", {u"BTC|BTC"_s}, {0, 1, 2, 3, 4}},
                    HiddenCase{"SlotHiddenByWholeIdInAnyCase", {u"WX|51.5,-0.12|UV"_s, u"sys|cpuram"_s}, {0, 1, 3}},
                    HiddenCase{"SlotNotHiddenByItsSymbol", {u"LON"_s, u"GH"_s, u"SYS"_s}, {0, 1, 2, 3, 4}},
                    HiddenCase{"PartOfAnIdHidesNothing", {u"soc|github"_s, u"AAP"_s}, {0, 1, 2, 3, 4}},
                    HiddenCase{"UnknownAndDuplicateKeys", {u"ETH"_s, u"aapl"_s, u"AAPL"_s, u""_s}, {1, 2, 3, 4}},
                    HiddenCase{"EveryLineHiddenShowsAll",
                               {u"aapl"_s, u"btc"_s, u"wx|51.5,-0.12|uv"_s, u"soc|github|octocat"_s, u"sys|cpuRam"_s},
                               {0, 1, 2, 3, 4}}),
    [](const testing::TestParamInfo<HiddenCase> &param) { return std::string(param.param.name); });

TEST(HiddenFilter, NoLinesStayNone)
{
    // Showing all lines when none would remain must also cope with a list that was empty from the
    // start.
    EXPECT_TRUE(EngineLists::applyHiddenFilter({}, {u"AAPL"_s}).isEmpty());
}

// --- Sparkline thinning ----------------------------------------------------------------------

QList<double> counting(int count)
{
    QList<double> xs;
    for (int i = 0; i < count; ++i)
        xs.append(i);
    return xs;
}

struct DownsampleCase
{
    const char *name;
    int count;
    // The number of points asked for. Zero or less means no thinning.
    int n;
    QList<double> expected;
};

void PrintTo(const DownsampleCase &c, std::ostream *os)
{
    *os << c.name;
}

class Downsample : public testing::TestWithParam<DownsampleCase>
{ };

TEST_P(Downsample, PicksTheIntegerPartOfEachStep)
{
    EXPECT_EQ(EngineLists::downsample(counting(GetParam().count), GetParam().n), GetParam().expected);
}

// Point i is taken from position i * count / n with the fraction dropped. Ten to four steps by
// 2.5: 0, 2.5, 5 and 7.5 give 0, 2, 5 and 7. For 33 to 32 the last point is 31 * 1.03125, about
// 31.97, so position 31 is taken and 32 is left out.
INSTANTIATE_TEST_SUITE_P(
    Table, Downsample,
    testing::Values(
        // Steps of 3.125: the last element is never reached.
        DownsampleCase{"HundredToThirtyTwo", 100, 32, {0,  3,  6,  9,  12, 15, 18, 21, 25, 28, 31, 34, 37, 40, 43, 46,
                                                       50, 53, 56, 59, 62, 65, 68, 71, 75, 78, 81, 84, 87, 90, 93, 96}},
        DownsampleCase{"ThirtyThreeToThirtyTwoSkipsTheLast", 33, 32, counting(32)},
        DownsampleCase{"TenToFour", 10, 4, {0, 2, 5, 7}}, DownsampleCase{"ToOneIsTheFirst", 10, 1, {0}},
        DownsampleCase{"FewerThanAskedAreAllKept", 10, 32, counting(10)},
        DownsampleCase{"AsManyAsAskedAreAllKept", 32, 32, counting(32)},
        DownsampleCase{"ZeroKeepsAll", 5, 0, counting(5)}, DownsampleCase{"NegativeKeepsAll", 5, -3, counting(5)},
        DownsampleCase{"MinimumIntKeepsAll", 5, std::numeric_limits<int>::min(), counting(5)},
        DownsampleCase{"EmptyStaysEmpty", 0, 32, {}}),
    [](const testing::TestParamInfo<DownsampleCase> &param) { return std::string(param.param.name); });

TEST(Downsample, PointsAreRoundedToFourDecimals)
{
    // Four points are fewer than the 32 asked for, so all are kept, yet they are still rounded.
    EXPECT_EQ(EngineLists::downsample({1.23456789, 0.03125, -0.03125, 100}, 32),
              (QList<double>{1.2346, 0.0313, -0.0313, 100}));
    // Here the step is 4 / 2 = 2, so positions 0 and 2 are picked, and only then does rounding
    // show in the result.
    EXPECT_EQ(EngineLists::downsample({1.23456789, 5, 0.03125, 7}, 2), (QList<double>{1.2346, 0.0313}));
}

// Has no name of its own, so failures are told apart by the input value that PrintTo writes.
struct RoundCase
{
    double value;
    double expected;
};

void PrintTo(const RoundCase &c, std::ostream *os)
{
    *os << c.value;
}

class RoundTo4 : public testing::TestWithParam<RoundCase>
{ };

TEST_P(RoundTo4, HalvesAwayFromZero)
{
    // Exact comparison is intended: the result has to be the very double that the expected literal
    // stands for.
    EXPECT_EQ(EngineLists::roundTo4(GetParam().value), GetParam().expected);
}

// 0.03125 × 10000 is exactly 312.5, so these show the direction of a tie.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundTo4,
    testing::Values(RoundCase{0.03125, 0.0313}, RoundCase{-0.03125, -0.0313}, RoundCase{64213.123456, 64213.1235},
                    RoundCase{0.00004, 0}, RoundCase{0, 0}, RoundCase{1e15, 1e15},
                    RoundCase{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
                    RoundCase{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}));

// Kept out of the table because NaN is not equal to itself, so EXPECT_EQ could not pass.
TEST(RoundTo4, NotANumberStaysNotANumber)
{
    EXPECT_TRUE(std::isnan(EngineLists::roundTo4(std::nan(""))));
}

// --- Missing daily references ----------------------------------------------------------------

TEST(SymbolsMissingDailyRef, TickersWithoutAReferenceAboveZeroInWatchlistOrder)
{
    // Slots are mixed in between the tickers, so the result shows both that they are skipped and
    // that the order of the rest is kept.
    const QList<WatchEntry> watchlist{ticker(u"AAPL"_s), weather, ticker(u"BTC"_s),  social,          ticker(u"ETH"_s),
                                      ticker(u"SOL"_s),  cpuRam,  ticker(u"DOGE"_s), ticker(u"XRP"_s)};
    // BTC has no entry at all, while ETH, SOL and DOGE have one that is not above zero. NaN fails
    // every comparison, so a test for "zero or less" would miss DOGE. XRP counts as present
    // however small its value is. LON is the weather slot's symbol and would wrongly turn up if
    // slots were looked up too.
    const QHash<QString, double> prevClose{{u"AAPL"_s, 190.5},        {u"ETH"_s, 0},      {u"SOL"_s, -1},
                                           {u"DOGE"_s, std::nan("")}, {u"XRP"_s, 1e-300}, {u"LON"_s, 0}};
    const QList<WatchEntry> expected{ticker(u"BTC"_s), ticker(u"ETH"_s), ticker(u"SOL"_s), ticker(u"DOGE"_s)};
    EXPECT_EQ(EngineLists::symbolsMissingDailyRef(watchlist, prevClose), expected);
}

TEST(SymbolsMissingDailyRef, SlotsAreNeverMissingAReference)
{
    // With no references whatsoever, a list of slots alone still yields nothing to fetch.
    EXPECT_TRUE(EngineLists::symbolsMissingDailyRef({weather, social, cpuRam}, {}).isEmpty());
    EXPECT_TRUE(EngineLists::symbolsMissingDailyRef({}, {}).isEmpty());
}

// --- News lanes, pure ------------------------------------------------------------------------

QList<NewsFeed> feeds(const QString &prefix, int count)
{
    QList<NewsFeed> list;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        // The last member alternates between true and false, which shows that feeds are passed on
        // and counted whichever it is.
        list.append({prefix + n, u"https://"_s + prefix + u".example/"_s + n + u".xml"_s, i % 2 == 0});
    }
    return list;
}

TEST(LaneBFeeds, MirrorsTheFirstLaneOrKeepsItsOwnCappedAtTwenty)
{
    EXPECT_EQ(EngineLists::laneBFeeds(true, feeds(u"a"_s, 3), feeds(u"b"_s, 2)), feeds(u"a"_s, 3));
    EXPECT_EQ(EngineLists::laneBFeeds(false, feeds(u"a"_s, 3), feeds(u"b"_s, 2)), feeds(u"b"_s, 2));
    // The cap applies to a mirrored list just as it does to the lane's own.
    EXPECT_EQ(EngineLists::laneBFeeds(true, feeds(u"a"_s, 25), {}), feeds(u"a"_s, 20));
    EXPECT_EQ(EngineLists::laneBFeeds(false, {}, feeds(u"b"_s, 21)), feeds(u"b"_s, 20));
    // An empty list of its own stays empty; without mirroring, the first lane's feeds are not used
    // as a substitute.
    EXPECT_EQ(EngineLists::laneBFeeds(false, feeds(u"a"_s, 3), {}), QList<NewsFeed>());
}

// --- Settings readers ------------------------------------------------------------------------

// The test process has its own settings file; each test starts and ends with it empty.
class EngineSettings : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }

    // Writes under the key's name without going through its typed setValue, so a test can store
    // content the type itself would not produce.
    static void storeRaw(const Prefs::AnyKey &key, const QVariant &stored)
    {
        UserDefaults::standard().set(stored, key.name());
    }
};

TEST_F(EngineSettings, WatchlistIsTheStoredOneUnchanged)
{
    // Nothing is stored yet, so the default list is returned.
    EXPECT_EQ(EngineLists::activeWatchlist(), DEFAULT_WATCHLIST());
    // Not repaired on the way: the launch repair is someone else's job.
    const QList<WatchEntry> stored{WatchEntry{.sym = u"xyz:gold"_s, .source = u"hl"_s, .hl = u"xyz:xyz:GOLD"_s},
                                   weather, ticker(u"BTC"_s)};
    SettingsKeys::fennerwhiskWatchlist().setValue(stored);
    EXPECT_EQ(EngineLists::activeWatchlist(), stored);
    // A stored empty list is a choice of its own and does not bring the default back.
    SettingsKeys::fennerwhiskWatchlist().setValue({});
    EXPECT_TRUE(EngineLists::activeWatchlist().isEmpty());
}

TEST_F(EngineSettings, FirstLaneIsTheStoredChannelsCappedAtTwenty)
{
    EXPECT_EQ(EngineLists::activeFeeds(), DEFAULT_NEWS_FEEDS());
    SettingsKeys::fennerwhiskNewsFeeds().setValue(feeds(u"a"_s, 25));
    EXPECT_EQ(EngineLists::activeFeeds(), feeds(u"a"_s, 20));
    // Exactly twenty is within the cap, so nothing is cut.
    SettingsKeys::fennerwhiskNewsFeeds().setValue(feeds(u"a"_s, 20));
    EXPECT_EQ(EngineLists::activeFeeds(), feeds(u"a"_s, 20));
}

// An unreadable stored value reads as the default and stays in the file untouched.
TEST_F(EngineSettings, UnreadableChannelsReadAsTheDefaults)
{
    // A plain number cannot be read as a list of feeds.
    storeRaw(SettingsKeys::fennerwhiskNewsFeeds(), QVariant(qint64(7)));
    EXPECT_EQ(EngineLists::activeFeeds(), DEFAULT_NEWS_FEEDS());
    // Looks at the raw entry under its literal name, which also ties the key to that name. Reading
    // must not write the default back over it.
    EXPECT_EQ(UserDefaults::standard().object(u"fennerwhiskNewsFeeds"_s), QVariant(qint64(7)));
}

// The two side modes and whether together they run two lanes.
struct SidesCase
{
    SideMode a;
    SideMode b;
    bool dual;
};

// The table has no name generator, so its tests are only numbered; this text tells which pair of
// modes failed.
void PrintTo(const SidesCase &c, std::ostream *os)
{
    *os << Prefs::rawValue(c.a).toStdString() << '/' << Prefs::rawValue(c.b).toStdString();
}

// EngineSettings already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class DualNews : public EngineSettings, public testing::WithParamInterface<SidesCase>
{ };

TEST_P(DualNews, BothSidesMustShowHeadlines)
{
    SettingsKeys::fennerwhiskSideAMode().setValue(GetParam().a);
    SettingsKeys::fennerwhiskSideBMode().setValue(GetParam().b);
    SettingsKeys::fennerwhiskNewsFeedsB().setValue(feeds(u"b"_s, 2));
    // Mirroring is switched off so that the second lane, when active, returns its own stored list,
    // which can be told apart from the first lane's.
    SettingsKeys::fennerwhiskNewsFeedsBMirrorsA().setValue(false);
    EXPECT_EQ(EngineLists::dualNewsActive(), GetParam().dual);
    // When either side shows no headlines the lane is empty, even though its feeds are stored.
    EXPECT_EQ(EngineLists::activeLaneBFeeds(), GetParam().dual ? feeds(u"b"_s, 2) : QList<NewsFeed>());
}

using enum SideMode;
// Covers all nine pairs of the three modes. Both headline modes count alike, and a strip on either
// side is enough to end dual news.
INSTANTIATE_TEST_SUITE_P(AllPairs, DualNews,
                         testing::Values(SidesCase{News, News, true}, SidesCase{News, BreakingNews, true},
                                         SidesCase{BreakingNews, News, true},
                                         SidesCase{BreakingNews, BreakingNews, true}, SidesCase{News, Strip, false},
                                         SidesCase{BreakingNews, Strip, false}, SidesCase{Strip, News, false},
                                         SidesCase{Strip, BreakingNews, false}, SidesCase{Strip, Strip, false}));

TEST_F(EngineSettings, DefaultSidesRunOneLane)
{
    // Feeds are stored for the second lane to show that having them does not switch it on; the
    // side modes decide that.
    SettingsKeys::fennerwhiskNewsFeedsB().setValue(feeds(u"b"_s, 2));
    EXPECT_FALSE(EngineLists::dualNewsActive());
    EXPECT_TRUE(EngineLists::activeLaneBFeeds().isEmpty());
}

TEST_F(EngineSettings, SecondLaneMirrorsTheFirstByDefault)
{
    // Only side B needs setting, since side A shows headlines by default.
    SettingsKeys::fennerwhiskSideBMode().setValue(BreakingNews);
    SettingsKeys::fennerwhiskNewsFeeds().setValue(feeds(u"a"_s, 22));
    SettingsKeys::fennerwhiskNewsFeedsB().setValue(feeds(u"b"_s, 2));
    // Mirrors the first lane's 22 stored feeds, cut to twenty, and ignores the two stored for this
    // lane.
    EXPECT_EQ(EngineLists::activeLaneBFeeds(), feeds(u"a"_s, 20));
    SettingsKeys::fennerwhiskNewsFeedsBMirrorsA().setValue(false);
    // The changed switch counts at the very next read, so the result is worked out from the
    // settings each time.
    EXPECT_EQ(EngineLists::activeLaneBFeeds(), feeds(u"b"_s, 2));
}

// A side mode this version does not know reads as that side's default.
TEST_F(EngineSettings, UnknownSideModeReadsAsTheDefault)
{
    // The double quotes are part of the stored text. This value is well formed but names no known
    // mode, while the unclosed brace stored further down cannot be parsed at all; both end in the
    // side's default.
    storeRaw(SettingsKeys::fennerwhiskSideAMode(), uR"("sideways")"_s);
    storeRaw(SettingsKeys::fennerwhiskSideBMode(), uR"("news")"_s);
    EXPECT_TRUE(EngineLists::dualNewsActive()); // side A falls back to news
    storeRaw(SettingsKeys::fennerwhiskSideBMode(), u"{broken"_s);
    EXPECT_FALSE(EngineLists::dualNewsActive()); // side B falls back to the strip
}

} // namespace
