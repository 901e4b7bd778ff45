// A pin's detail view: what each kind of slot shows in each state (the content, in tables),
// and the widget: its footer's buttons and their order of work, redrawing in place as the
// engine, the units and the watchlist change, and pictures of the main states.
#include "ui/menubar/pin_detail_view.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"
#include "ui/components/ticker_colors.h"
#include "ui/menubar/pin_detail_blocks.h"

#include "golden_image.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace PinDetail;

namespace {

// Settings start and end at their defaults.
struct CleanSettings
{
    // Clearing on entry removes what an earlier test left behind; clearing on exit keeps this
    // test's values from the next one.
    CleanSettings() { Prefs::removeAll(UserDefaults::standard()); }
    ~CleanSettings() { Prefs::removeAll(UserDefaults::standard()); }
};

const WatchEntry btc{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s};
// Uv is this slot's own metric, so it decides the header's glyph and caption and which weather row
// is marked as own.
const WatchEntry lisbonUv =
    WatchEntry::weatherSlot(WeatherSlot{.lat = 38.72, .lon = -9.14, .label = u"Lisbon"_s, .metric = WeatherMetric::Uv});
const WatchEntry octocat = WatchEntry::socialSlot(
    SocialSlot{.platform = SocialPlatform::Github, .handle = u"octocat"_s, .label = u"octocat"_s});
const WatchEntry network = WatchEntry::systemSlot(SystemMetric::Network);
const WatchEntry cpuRam = WatchEntry::systemSlot(SystemMetric::CpuRam);
// These three name a kind but carry no weather, social or system part to go with it. Their content
// is expected to be empty: no header, no waiting row and no notice.
const WatchEntry partlessWeather{.sym = u"WX"_s, .source = u"weather"_s, .kind = SlotKind::Weather};
const WatchEntry partlessSocial{.sym = u"SOC"_s, .source = u"social"_s, .kind = SlotKind::Social};
const WatchEntry partlessSystem{.sym = u"SYS"_s, .source = u"system"_s, .kind = SlotKind::System};

// A gentle walk of candles, each opening at the previous close.
QList<CandleRow> candleRows(int count)
{
    // The rows depend on nothing but the index, so the golden pictures are repeatable. For i = 0
    // the open is 64000 and the close is 64000 + 0 - 40 = 63960, which gives a high of 64060 and a
    // low of 63910.
    QList<CandleRow> rows;
    double open = 64000;
    for (int i = 0; i < count; ++i) {
        const double close = open + 120 * std::sin(i * 0.7) + 40 * (i % 3 - 1);
        // The high is at least 60 above the larger of open and close and the low at least 50 below
        // the smaller, so each row is a well-formed candle with both wicks showing.
        rows.append(CandleRow{open, std::max(open, close) + 60 + 10 * (i % 4), std::min(open, close) - 50 - 8 * (i % 5),
                              close});
        open = close;
    }
    return rows;
}

TickerLine tickerLine(int candles, bool up = true, const QString &symbol = u"BTC"_s)
{
    // The price and percentage are bare numbers, as the line holds them; the "$" and "%" seen in
    // the header are added by the content. The spark has six points whatever the candle count, so
    // a test picks the chart through `candles` alone.
    return TickerLine(TickerLine::Fields{.symbol = symbol,
                                         .priceText = u"64213"_s,
                                         .pctText = up ? u"+1.23"_s : u"-0.87"_s,
                                         .isUp = up,
                                         .spark = {1, 3, 2, 5, 4, 6},
                                         .candles = candleRows(candles)});
}

// A line for a slot that is not a ticker. It carries the entry's id as well as its symbol, and a
// missing `secondary` stands for a slot that has no reading yet.
TickerLine slotLine(const WatchEntry &entry, const QString &value, std::optional<QString> secondary, bool stale = false)
{
    return TickerLine(TickerLine::Fields{.symbol = entry.sym,
                                         .priceText = value,
                                         .kind = entry.kind,
                                         .id = entry.id(),
                                         .secondaryText = std::move(secondary),
                                         .isStale = stale});
}

// Temperature, wind, rain and UV all have values here, so each of the seven weather rows has
// something to show.
const WeatherClient::Reading lisbonReading{.tempNow = 21.5,
                                           .feelsLike = 20.0,
                                           .windKmh = 14,
                                           .precipChance = 30,
                                           .tempMax = 25,
                                           .tempMin = 13,
                                           .precipNowMm = 0,
                                           .precipTodayMm = 1.2,
                                           .uvNow = 6,
                                           .uvTodayMax = 8};

Inputs inputs(QList<WatchEntry> watchlist, QList<TickerLine> lines = {},
              std::optional<WeatherClient::Reading> reading = std::nullopt,
              std::optional<QDateTime> updatedAt = std::nullopt)
{
    // The callbacks capture copies, so the result stays valid after this function returns. They
    // ignore the coordinates and the key, giving the same answer for any slot. The units keep
    // their defaults, which WeatherReadingsFollowTheUnits expects to be Celsius, km/h and mm.
    return Inputs{.watchlist = std::move(watchlist),
                  .lines = std::move(lines),
                  .weatherReading = [reading](double, double) { return reading; },
                  .slotUpdatedAt = [updatedAt](const QString &) { return updatedAt; }};
}

// A block in a word, with its text where the text is the point.
QString describe(const Block &block)
{
    // The branches are chosen at compile time for each alternative of Block. The last one takes
    // whatever is not named above it, the notice for a slot that left the strip among them, so a
    // new block type without a `text` member fails to compile until it gets its own branch.
    return std::visit(
        [](const auto &value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, TickerHeader>)
                return u"ticker header"_s;
            else if constexpr (std::is_same_v<T, CandleChart>)
                return u"candles"_s;
            else if constexpr (std::is_same_v<T, SparkChart>)
                return u"sparkline"_s;
            else if constexpr (std::is_same_v<T, RangeRow>)
                return u"range"_s;
            else if constexpr (std::is_same_v<T, KindHeader>)
                return u"header "_s + value.title;
            else if constexpr (std::is_same_v<T, WaitingRow>)
                return value.text;
            else if constexpr (std::is_same_v<T, WeatherRows>)
                return u"weather rows"_s;
            else if constexpr (std::is_same_v<T, SocialCount>)
                return u"count"_s;
            else if constexpr (std::is_same_v<T, SocialCaption>)
                return u"caption"_s;
            else if constexpr (std::is_same_v<T, SystemReadings>)
                return u"readings"_s;
            else if constexpr (std::is_same_v<T, Note>)
                return u"note"_s;
            else
                return value.text;
        },
        block);
}

// Keeps the order of the blocks, so comparing two lists also checks the order from top to bottom.
// Content without blocks gives an empty list.
QStringList describe(const Content &content)
{
    QStringList words;
    for (const Block &block : content.blocks)
        words.append(describe(block));
    return words;
}

// Returns the first block of type T. T must be default constructible, since a value is still
// needed when none is found.
template<class T>
T only(const Content &content)
{
    for (const Block &block : content.blocks) {
        if (const T *value = std::get_if<T>(&block))
            return *value;
    }
    // ADD_FAILURE records the failure without returning, which lets it stand in a function with a
    // result; the fatal assertions work only in functions returning void. The test then goes on
    // with an empty block.
    ADD_FAILURE() << "no such block";
    return T{};
}

// What a slot shows in each state, and whether its footer offers the chart.
struct ContentCase
{
    // Shown through PrintTo when a case is reported. The tests themselves are numbered, as the
    // suite is instantiated without a name generator.
    const char *name;
    QString pinKey;
    QList<WatchEntry> watchlist;
    QList<TickerLine> lines;
    std::optional<WeatherClient::Reading> reading;
    QStringList blocks;
    std::optional<QString> chartSymbol;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ContentCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ContentCase &c, std::ostream *os)
{
    *os << c.name;
}

class PinDetailContentTest : public testing::TestWithParam<ContentCase>
{ };

TEST_P(PinDetailContentTest, BlocksByKindAndState)
{
    const ContentCase &c = GetParam();
    // The content is worked out from the inputs alone, with no widget and no settings involved.
    const Content content = PinDetail::content(c.pinKey, inputs(c.watchlist, c.lines, c.reading));
    EXPECT_EQ(describe(content), c.blocks);
    // The symbol comes from the slot and not from the pin key: a pin "btc" still offers the chart
    // of "BTC". It is empty for the other kinds and for a slot that has left the watchlist.
    EXPECT_EQ(content.chartSymbol, c.chartSymbol);
}

// The chart turns on the number of candle rows: 0 or 1 draws the sparkline, 2 is the first count
// that draws candles and adds the range. Keys match in any case, as "btc" and the lower-cased
// weather id show. The watchlist is consulted before the data, so an ETH pin with a line but no
// slot gets the notice. A trailing {} means no chart symbol; the {} before it, in the cases
// without a part, means no blocks, even where a reading is supplied.
INSTANTIATE_TEST_SUITE_P(
    Table, PinDetailContentTest,
    testing::Values(
        ContentCase{"TickerBeforeItsFirstLine", u"BTC"_s, {btc}, {}, {}, {u"Waiting for BTC data…"_s}, u"BTC"_s},
        ContentCase{"NoCandlesDrawTheSparkline",
                    u"BTC"_s,
                    {btc},
                    {tickerLine(0)},
                    {},
                    {u"ticker header"_s, u"sparkline"_s},
                    u"BTC"_s},
        ContentCase{"OneCandleRowDrawsTheSparklineWithoutRange",
                    u"BTC"_s,
                    {btc},
                    {tickerLine(1)},
                    {},
                    {u"ticker header"_s, u"sparkline"_s},
                    u"BTC"_s},
        ContentCase{"TwoCandleRowsDrawCandlesAndRange",
                    u"BTC"_s,
                    {btc},
                    {tickerLine(2)},
                    {},
                    {u"ticker header"_s, u"candles"_s, u"range"_s},
                    u"BTC"_s},
        ContentCase{"KeyInOtherCaseFindsSlotAndLine",
                    u"btc"_s,
                    {btc},
                    {tickerLine(2)},
                    {},
                    {u"ticker header"_s, u"candles"_s, u"range"_s},
                    u"BTC"_s},
        // A weather line whose symbol happens to read like the pin never feeds a ticker pin.
        ContentCase{"TickerPinIgnoresOtherKindsOfLine",
                    u"BTC"_s,
                    {btc},
                    {slotLine(WatchEntry{.sym = u"BTC"_s, .source = u"weather"_s, .kind = SlotKind::Weather}, u"21°"_s,
                              u"21°"_s)},
                    {},
                    {u"Waiting for BTC data…"_s},
                    u"BTC"_s},
        ContentCase{"SlotLeftTheWatchlist",
                    u"ETH"_s,
                    {btc},
                    {tickerLine(2, true, u"ETH"_s)},
                    {},
                    {u"This slot is no longer in your strip."_s},
                    {}},
        ContentCase{
            "EmptyWatchlist", u"BTC"_s, {}, {tickerLine(2)}, {}, {u"This slot is no longer in your strip."_s}, {}},
        ContentCase{"WeatherBeforeItsReading",
                    lisbonUv.id(),
                    {lisbonUv},
                    {},
                    {},
                    {u"header Lisbon"_s, u"Waiting for Lisbon data…"_s},
                    {}},
        ContentCase{"WeatherWithReading",
                    lisbonUv.id().toLower(),
                    {lisbonUv},
                    {},
                    lisbonReading,
                    {u"header Lisbon"_s, u"weather rows"_s},
                    {}},
        ContentCase{"WeatherWithoutItsPart", partlessWeather.id(), {partlessWeather}, {}, lisbonReading, {}, {}},
        ContentCase{"SocialBeforeItsLine",
                    octocat.id(),
                    {octocat},
                    {},
                    {},
                    {u"header GitHub"_s, u"Waiting for octocat data…"_s},
                    {}},
        ContentCase{"SocialLineWithoutReading",
                    octocat.id(),
                    {octocat},
                    {slotLine(octocat, u"GH"_s, {})},
                    {},
                    {u"header GitHub"_s, u"Waiting for octocat data…"_s},
                    {}},
        ContentCase{"SocialWithReading",
                    octocat.id(),
                    {octocat},
                    {slotLine(octocat, u"GH"_s, u"1.2k"_s)},
                    {},
                    {u"header GitHub"_s, u"count"_s, u"caption"_s},
                    {}},
        ContentCase{"SocialWithoutItsPart", partlessSocial.id(), {partlessSocial}, {}, {}, {}, {}},
        ContentCase{"NetworkBeforeItsFirstSample",
                    network.id(),
                    {network},
                    {},
                    {},
                    {u"header Network up and down"_s, u"Waiting for NET data…"_s},
                    {}},
        ContentCase{"CpuBeforeItsFirstSample",
                    cpuRam.id(),
                    {cpuRam},
                    {slotLine(cpuRam, u"12%"_s, {})},
                    {},
                    {u"header CPU and memory"_s, u"Waiting for SYS data…"_s},
                    {}},
        ContentCase{"SystemWithReadings",
                    u"SYS|NETWORK"_s,
                    {network},
                    {slotLine(network, u"1.2MB/s"_s, u"80KB/s"_s)},
                    {},
                    {u"header Network up and down"_s, u"readings"_s, u"note"_s},
                    {}},
        ContentCase{"SystemWithoutItsPart", partlessSystem.id(), {partlessSystem}, {}, {}, {}, {}}));

TEST(PinDetailContent, TickerHeaderTakesTheLineTextsAndColour)
{
    const TickerLine down = tickerLine(2, false);
    const Content content = PinDetail::content(u"BTC"_s, inputs({btc}, {down}));
    // "64213" gains a dollar sign and no thousands separator, "-0.87" gains a percent sign, and
    // isUp = false selects the red.
    EXPECT_EQ(only<TickerHeader>(content),
              (TickerHeader{.symbol = u"BTC"_s,
                            .value = u"$64213"_s,
                            .secondary = u"-0.87%"_s,
                            .secondaryColor = TickerColors::systemRed()}));
}

TEST(PinDetailContent, SparklineColourFollowsTheDay)
{
    // A single candle row keeps the sparkline in use; with two rows there would be no SparkChart
    // to find.
    EXPECT_TRUE(only<SparkChart>(PinDetail::content(u"BTC"_s, inputs({btc}, {tickerLine(1, true)}))).up);
    const SparkChart down = only<SparkChart>(PinDetail::content(u"BTC"_s, inputs({btc}, {tickerLine(1, false)})));
    EXPECT_FALSE(down.up);
    // The points pass through unscaled and in order; fitting them to the chart's area is not the
    // content's work.
    EXPECT_EQ(down.points, (QList<double>{1, 3, 2, 5, 4, 6}));
}

TEST(PinDetailContent, RangeIsTheHighestHighAndLowestLow)
{
    // Each row is open, high, low, close. The highs 5, 7, 6 give 7 and the lows 0.5, 1.5, 0.25
    // give 0.25, found in different rows. The last row's NaN high and low must be passed over:
    // comparisons with NaN are false, so one taken as a starting value would stick.
    const TickerLine line(
        TickerLine::Fields{.symbol = u"BTC"_s,
                           .priceText = u"4"_s,
                           .candles = {{1, 5, 0.5, 2}, {2, 7, 1.5, 3}, {3, 6, 0.25, 4}, {4, qQNaN(), qQNaN(), 4}}});
    // The number of decimals depends on the size of the price: two for 7, five for 0.25.
    EXPECT_EQ(only<RangeRow>(PinDetail::content(u"BTC"_s, inputs({btc}, {line}))),
              (RangeRow{u"H 7.00"_s, u"L 0.25000"_s}));
}

TEST(PinDetailContent, WeatherListsAllSevenReadingsWithTheSlotsOwnInSemibold)
{
    const Content content = PinDetail::content(lisbonUv.id(), inputs({lisbonUv}, {}, lisbonReading));
    EXPECT_EQ(only<KindHeader>(content),
              (KindHeader{.glyph = u"sun.max"_s, .title = u"Lisbon"_s, .caption = u"UV index"_s}));
    const QList<WeatherRow> rows = only<WeatherRows>(content).rows;
    // Collects the labels of the rows marked as the slot's own, so that the last check can demand
    // exactly one of them.
    QStringList labels, own;
    for (const WeatherRow &row : rows) {
        labels.append(row.label);
        if (row.own)
            own.append(row.label);
        EXPECT_FALSE(row.value.isEmpty()) << row.label.toStdString();
    }
    // This order matters beyond looks: WeatherReadingsFollowTheUnits pairs row i with the
    // WeatherMetric whose value is i.
    EXPECT_EQ(labels,
              (QStringList{u"Temperature now"_s, u"Today's high / low"_s, u"Feels like"_s, u"Chance of rain"_s,
                           u"Rain amount"_s, u"UV index"_s, u"Wind speed"_s}));
    EXPECT_EQ(own, QStringList{u"UV index"_s});
}

TEST(PinDetailContent, WeatherReadingsFollowTheUnits)
{
    Inputs metric = inputs({lisbonUv}, {}, lisbonReading);
    // Copied before the units change, so both inputs share the slot and the reading and differ in
    // units alone.
    Inputs us = metric;
    us.temperature = TemperatureUnit::Fahrenheit;
    us.wind = WindUnit::Mph;
    us.precip = PrecipUnit::Inch;
    const QList<WeatherRow> metricRows = only<WeatherRows>(PinDetail::content(lisbonUv.id(), metric)).rows;
    const QList<WeatherRow> usRows = only<WeatherRows>(PinDetail::content(lisbonUv.id(), us)).rows;
    // Fatal, because the loop below indexes seven rows of each list.
    ASSERT_EQ(metricRows.size(), 7);
    ASSERT_EQ(usRows.size(), 7);
    for (int i = 0; i < 7; ++i) {
        // Relies on the metrics being numbered 0 to 6 in the order of the rows. Reordering the
        // enum or the rows by themselves breaks the pairing.
        const WeatherMetric m = static_cast<WeatherMetric>(i);
        // `secondary` is optional, and an empty one equals no string, so a metric without a cell
        // text fails here as well.
        EXPECT_EQ(metricRows[i].value,
                  WeatherClient::cellValue(lisbonReading, m, TemperatureUnit::Celsius, WindUnit::Kmh, PrecipUnit::Mm)
                      .secondary);
        EXPECT_EQ(
            usRows[i].value,
            WeatherClient::cellValue(lisbonReading, m, TemperatureUnit::Fahrenheit, WindUnit::Mph, PrecipUnit::Inch)
                .secondary);
    }
    // Shows that the unit reaches the text at all: 21.5 °C is 70.7 °F, so the first rows must
    // differ.
    EXPECT_NE(metricRows[0].value, usRows[0].value);
}

// The social caption: the time of the last update when known, the warning when stale.
struct CaptionCase
{
    const char *name;
    bool stale;
    // Empty when the time of the last update is not known; the caption then has no "Updated" text.
    std::optional<QDateTime> updatedAt;
    SocialCaption caption;
};

void PrintTo(const CaptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class PinDetailCaptionTest : public testing::TestWithParam<CaptionCase>
{ };

TEST_P(PinDetailCaptionTest, CountAndCaption)
{
    const CaptionCase &c = GetParam();
    const Content content = PinDetail::content(
        octocat.id(), inputs({octocat}, {slotLine(octocat, u"GH"_s, u"1.2k"_s, c.stale)}, {}, c.updatedAt));
    // Staleness goes to the count as well as to the caption, and the old number stays on show.
    EXPECT_EQ(only<SocialCount>(content), (SocialCount{u"1.2k"_s, c.stale}));
    EXPECT_EQ(only<SocialCaption>(content), c.caption);
}

// The 42 seconds show that the caption cuts to the minute: 14:05:42 reads 14:05 and is not rounded
// up to 14:06.
const QDateTime fivepast2 = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 42), Qt::UTC);

// Time and warning are independent, so the table runs through their four combinations. With
// neither, the caption block is still there, but empty.
INSTANTIATE_TEST_SUITE_P(Table, PinDetailCaptionTest,
                         testing::Values(CaptionCase{"FreshWithTime", false, fivepast2, {u"Updated 14:05"_s, false}},
                                         CaptionCase{"StaleWithTime", true, fivepast2, {u"Updated 14:05"_s, true}},
                                         CaptionCase{"StaleWithoutTime", true, {}, {std::nullopt, true}},
                                         CaptionCase{"FreshWithoutTimeIsEmpty", false, {}, {std::nullopt, false}}));

TEST(PinDetailContent, SystemReadingsAndTheirNote)
{
    const Content content =
        PinDetail::content(network.id(), inputs({network}, {slotLine(network, u"1.2MB/s"_s, u"80KB/s"_s)}));
    // No caption is named, so the header's caption must equal its default, unlike the weather
    // header with its metric's name.
    EXPECT_EQ(only<KindHeader>(content), (KindHeader{.glyph = u"network"_s, .title = u"Network up and down"_s}));
    // The line's price text comes first and its secondary text second, which is the order the note
    // describes: down, then up.
    EXPECT_EQ(only<SystemReadings>(content), (SystemReadings{u"1.2MB/s"_s, u"80KB/s"_s}));
    EXPECT_EQ(only<Note>(content).text, u"Down, then up. Sampled on this computer; nothing leaves your machine."_s);
}

// The widget.

QList<PinDetailBlock *> blocks(const PinDetailView &view)
{
    // The pointers serve as identities: equal lists before and after a change mean that the same
    // widgets were kept, in the same order.
    return view.findChildren<PinDetailBlock *>();
}

QPushButton *button(const PinDetailView &view, const char *name)
{
    // Looks the button up by object name, so the view must keep these names. The result is null
    // when no child has the name, and callers dereference it unchecked.
    return view.findChild<QPushButton *>(QString::fromLatin1(name));
}

QImage picture(PinDetailView &view)
{
    // Sizes the view to its current blocks first. No layout pass from a window can be counted on
    // here, as the tests do not show the view.
    view.adjustSize();
    return view.grab().toImage();
}

class PinDetailViewTest : public testing::Test
{
protected:
    void setWatchlist(const QList<WatchEntry> &watchlist)
    {
        // Stores the list in the settings, as the view reads it. A view that already exists takes
        // it up once events are processed, so such a test calls settle() afterwards; one made
        // later starts from the new list.
        Prefs::setValue(SettingsKeys::fennerwhiskWatchlist(), watchlist);
    }

    // A view over `lines` and `reading`, whose actions are written to `log`.
    std::unique_ptr<PinDetailView> view(const QString &pinKey)
    {
        // The callbacks read the fixture's members at each call, so a test changes the engine's
        // data by assigning `lines` or `reading`. As they hold `this`, the view must not outlive
        // the fixture; tests keep it in a local variable.
        PinDetailView::Source source{
            .lines = [this] { return lines; },
            .weatherReading = [this](double, double) { return reading; },
            .slotUpdatedAt = [this](const QString &) { return updatedAt; },
        };
        // All four actions write to one log, so a test can compare the order of calls as well as
        // which were made.
        PinDetailView::Actions actions{
            .unpin = [this](const QString &key) { log.append(u"unpin "_s + key); },
            .closePopover = [this] { log.append(u"close"_s); },
            .openChart = [this](const QString &symbol) { log.append(u"chart "_s + symbol); },
            .openSettings = [this] { log.append(u"settings"_s); },
        };
        return std::make_unique<PinDetailView>(pinKey, source, actions);
    }

    // Delivers the queued news of a settings change. Checking the view before this would find the
    // old content.
    static void settle() { QCoreApplication::processEvents(); }

    // Declared first, so the settings are at their defaults before anything else in the fixture is
    // set up, and are cleared after the other members are gone.
    CleanSettings clean;
    QList<TickerLine> lines;
    std::optional<WeatherClient::Reading> reading;
    std::optional<QDateTime> updatedAt;
    QStringList log;
};

TEST_F(PinDetailViewTest, IsThreeHundredWide)
{
    setWatchlist({btc});
    lines = {tickerLine(8)};
    auto detail = view(u"BTC"_s);
    // The picture's width counts device pixels, so it equals the view's width at a device pixel
    // ratio of 1.
    EXPECT_EQ(picture(*detail).width(), PinDetailView::viewWidth);
}

// Which footer buttons each kind of slot gets.
struct FooterCase
{
    const char *name;
    QString pinKey;
    bool openChart;
};

void PrintTo(const FooterCase &c, std::ostream *os)
{
    *os << c.name;
}

class PinDetailFooterTest : public PinDetailViewTest, public testing::WithParamInterface<FooterCase>
{ };

TEST_P(PinDetailFooterTest, OpenChartOnlyForTickers)
{
    const FooterCase &c = GetParam();
    // No lines or reading are set, so the footer is checked while the slots still wait for data:
    // Open chart depends on the slot's kind, not on its price having arrived.
    setWatchlist({btc, lisbonUv, octocat, network});
    auto detail = view(c.pinKey);
    // The view is not shown, so isVisible() would be false for each button. isVisibleTo() asks
    // whether the button would show if the view did.
    EXPECT_TRUE(button(*detail, "unpinButton")->isVisibleTo(detail.get()));
    EXPECT_TRUE(button(*detail, "settingsButton")->isVisibleTo(detail.get()));
    EXPECT_EQ(button(*detail, "openChartButton")->isVisibleTo(detail.get()), c.openChart);
    EXPECT_EQ(button(*detail, "unpinButton")->text(), u"Unpin"_s);
    EXPECT_EQ(button(*detail, "openChartButton")->text(), u"Open chart"_s);
    EXPECT_EQ(button(*detail, "settingsButton")->text(), u"Settings"_s);
}

// "Gone" pins ETH, which is not in the watchlist: such a pin can still be removed, but has no
// chart to open.
INSTANTIATE_TEST_SUITE_P(Table, PinDetailFooterTest,
                         testing::Values(FooterCase{"Ticker", u"btc"_s, true},
                                         FooterCase{"Weather", lisbonUv.id(), false},
                                         FooterCase{"Social", octocat.id(), false},
                                         FooterCase{"System", network.id(), false},
                                         FooterCase{"Gone", u"ETH"_s, false}));

TEST_F(PinDetailViewTest, UnpinKeepsThePopoverOpen)
{
    setWatchlist({btc});
    auto detail = view(u"btc"_s);
    QTest::mouseClick(button(*detail, "unpinButton"), Qt::LeftButton);
    // Comparing the whole log also proves that "close" is absent. The key is passed on as the pin
    // spelled it, "btc", since that is what has to be unpinned.
    EXPECT_EQ(log, QStringList{u"unpin btc"_s});
}

TEST_F(PinDetailViewTest, OpenChartClosesFirstThenOpensTheSlotsSymbol)
{
    setWatchlist({btc});
    auto detail = view(u"btc"_s);
    QTest::mouseClick(button(*detail, "openChartButton"), Qt::LeftButton);
    // Unlike unpin, the chart gets the slot's own symbol, "BTC", although the pin's key is "btc".
    // The popover must be closed before the chart opens.
    EXPECT_EQ(log, (QStringList{u"close"_s, u"chart BTC"_s}));
}

TEST_F(PinDetailViewTest, SettingsClosesFirstThenOpensTheSettings)
{
    setWatchlist({btc});
    auto detail = view(u"BTC"_s);
    QTest::mouseClick(button(*detail, "settingsButton"), Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{u"close"_s, u"settings"_s}));
}

TEST_F(PinDetailViewTest, EngineTicksRedrawTheBlocksInPlace)
{
    setWatchlist({btc});
    lines = {tickerLine(8)};
    auto detail = view(u"BTC"_s);
    const QList<PinDetailBlock *> before = blocks(*detail);
    // Header, candles and range, since eight rows are enough for candles.
    ASSERT_EQ(before.size(), 3);
    const QImage first = picture(*detail);

    lines = {tickerLine(9, false)};
    // refresh() works at once, so no settle() is needed before the checks.
    detail->refresh();
    // The new line gives the same kinds of block, so the widgets have to be reused and handed new
    // values instead of being rebuilt on each tick.
    EXPECT_EQ(blocks(*detail), before);
    EXPECT_EQ(only<TickerHeader>(detail->content()).secondary, u"-0.87%"_s);
    // New content alone is not enough; the reused widgets must also have repainted.
    EXPECT_NE(picture(*detail), first);
}

TEST_F(PinDetailViewTest, FirstDataReplacesTheWaitingRow)
{
    setWatchlist({btc});
    auto detail = view(u"BTC"_s);
    // Taken while the waiting row is the sole block, to show below that the size hint follows the
    // blocks.
    const int waitingHeight = detail->sizeHint().height();
    EXPECT_EQ(describe(detail->content()), QStringList{u"Waiting for BTC data…"_s});

    lines = {tickerLine(8)};
    detail->refresh();
    // Here the kinds of block change, from one waiting row to header, candles and range, so the
    // set of widgets has to change too.
    EXPECT_EQ(blocks(*detail).size(), 3);
    EXPECT_GT(detail->sizeHint().height(), waitingHeight);
}

TEST_F(PinDetailViewTest, UnitChangeRedrawsTheWeatherRowsInPlace)
{
    setWatchlist({lisbonUv});
    reading = lisbonReading;
    auto detail = view(lisbonUv.id());
    const QList<PinDetailBlock *> before = blocks(*detail);
    const QImage celsius = picture(*detail);
    // Pins down the starting unit; otherwise a view already in Fahrenheit would pass the later
    // check.
    ASSERT_TRUE(only<WeatherRows>(detail->content()).rows.first().value.endsWith(u"°C"_s));

    // There is no refresh() here: the view has to notice the setting by itself.
    Prefs::setValue(SettingsKeys::fennerwhiskWeatherUnit(), TemperatureUnit::Fahrenheit);
    settle();
    EXPECT_TRUE(only<WeatherRows>(detail->content()).rows.first().value.endsWith(u"°F"_s));
    EXPECT_EQ(blocks(*detail), before);
    EXPECT_NE(picture(*detail), celsius);
}

TEST_F(PinDetailViewTest, SlotLeavingTheWatchlistShowsTheNoticeAndHidesOpenChart)
{
    setWatchlist({btc, network});
    lines = {tickerLine(8)};
    auto detail = view(u"BTC"_s);
    ASSERT_TRUE(button(*detail, "openChartButton")->isVisibleTo(detail.get()));

    // The engine still has a line for BTC, so the notice comes from the watchlist alone.
    setWatchlist({network});
    settle();
    EXPECT_EQ(describe(detail->content()), QStringList{u"This slot is no longer in your strip."_s});
    EXPECT_FALSE(button(*detail, "openChartButton")->isVisibleTo(detail.get()));

    setWatchlist({btc, network});
    settle();
    // Putting the slot back restores the three blocks from the line that stayed in `lines`, with
    // no refresh() from outside.
    EXPECT_EQ(blocks(*detail).size(), 3);
}

TEST_F(PinDetailViewTest, SlotWithoutItsPartShowsOnlyTheFooter)
{
    setWatchlist({partlessWeather});
    auto detail = view(partlessWeather.id());
    EXPECT_TRUE(blocks(*detail).isEmpty());
    const int footerOnly = picture(*detail).height();
    const int footer = button(*detail, "settingsButton")->sizeHint().height();
    // The height may be the padding above and below, one button and two pixels to spare, which
    // leaves no room for an empty block area.
    EXPECT_LE(footerOnly, 2 * PinDetailView::padding + footer + 2);
}

TEST_F(PinDetailViewTest, AViewGoneBeforeItsSettingsNewsIsLeftAlone)
{
    setWatchlist({btc});
    auto detail = view(u"BTC"_s);
    // Queues a redraw for a view that is destroyed before events run; settling in between would
    // deliver the news early and lose the point of the test.
    setWatchlist({});
    detail.reset();
    settle(); // the queued redraw finds no view and does nothing
    // There is nothing to compare: reaching this line without a crash is the result.
    SUCCEED();
}

// Pictures of the main states.
struct GoldenCase
{
    const char *name;
    const char *file;
    QString pinKey;
    // When false, both the lines and the reading stay empty, as before the engine's first answer.
    bool engineHasData;
};

void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.name;
}

class PinDetailGoldenTest : public PinDetailViewTest, public testing::WithParamInterface<GoldenCase>
{ };

TEST_P(PinDetailGoldenTest, MatchesItsReference)
{
    const GoldenCase &c = GetParam();
    // Both slots are present in every case, and the pin key picks the one drawn. ETH is in
    // neither, which gives the picture of the notice.
    setWatchlist({btc, lisbonUv});
    if (c.engineHasData) {
        lines = {tickerLine(24)};
        reading = lisbonReading;
    }
    auto detail = view(c.pinKey);
    // Lets a fatal failure inside the comparison be reported as a failure of this test.
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(picture(*detail), u"menubar"_s, QString::fromLatin1(c.file)));
}

// "Gone" runs with data loaded, so its picture shows the notice winning over prices and readings
// that are there; "Waiting" is the same BTC pin as the first case without them.
INSTANTIATE_TEST_SUITE_P(Table, PinDetailGoldenTest,
                         testing::Values(GoldenCase{"TickerWithCandles", "popover_ticker_candles.png", u"BTC"_s, true},
                                         GoldenCase{"Weather", "popover_weather.png", lisbonUv.id(), true},
                                         GoldenCase{"Waiting", "popover_waiting.png", u"BTC"_s, false},
                                         GoldenCase{"Gone", "popover_gone.png", u"ETH"_s, true}));

} // namespace
