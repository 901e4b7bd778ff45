// The ticker list of the drop-down panel: one row per market ticker, rows kept and updated in
// place on each tick, row heights, the remembered scroll place, clicks, what a row shows, and
// pictures of the list at 1× and 2×.
//
// FENNERWHISK_UPDATE_GOLDENS=1 writes the pictures instead of comparing (review them before
// committing).
#include "ui/panel/ticker_panel.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/components/ticker_colors.h"
#include "ui/panel/ticker_panel_row.h"

#include "../strips/strip_test_env.h"
#include "golden_image.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Lets a test name just the fields it cares about, since the rest have defaults. C++ designated
// initialisers must follow declaration order, so a new field's place here decides where callers
// may write it.
struct LineFields
{
    QString symbol;
    QString price = u"100.00"_s;
    QString change = u"+1.00"_s;
    bool up = true;
    SlotKind kind = SlotKind::Ticker;
    QList<CandleRow> candles{};
    QList<double> spark{};
    std::optional<QString> profit{};
    bool profitUp = true;
    std::optional<PositionStats> stats{};
    std::optional<ColorSemantic> semantic{};
};

TickerLine makeLine(const LineFields &line)
{
    TickerLine::Fields fields;
    fields.symbol = line.symbol;
    fields.priceText = line.price;
    fields.pctText = line.change;
    fields.isUp = line.up;
    fields.kind = line.kind;
    // "BTC" becomes "BTC|BTC". idOf builds the same string and the scroll tests compare it with
    // what the panel remembers, so change the two together. Two lines with one symbol would share
    // an id.
    fields.id = line.symbol + u"|"_s + line.symbol;
    fields.candles = line.candles;
    fields.spark = line.spark;
    fields.pnlText = line.profit;
    fields.pnlIsUp = line.profitUp;
    fields.stats = line.stats;
    fields.colorSemantic = line.semantic;
    return TickerLine(fields);
}

TickerLine ticker(const QString &symbol, const QString &price = u"100.00"_s)
{
    return makeLine({.symbol = symbol, .price = price});
}

// The id makeLine gives a line of this symbol, in the form the panel stores in its scroll memory.
QString idOf(const QString &symbol)
{
    return symbol + u"|"_s + symbol;
}

// A gentle climb with a dip every fourth candle, in steps of a thousandth of the start price.
QList<CandleRow> candles(int count, double start)
{
    QList<CandleRow> rows;
    // Scaling the step by the start price gives the same chart shape at 1.08 as at 96000.
    const double step = start / 1000;
    double open = start;
    for (int i = 0; i < count; ++i) {
        // With a start of 100 the step is 0.1, so the first four closes are 100.1, 100.2, 100.3
        // and 100.15. Four candles together climb by one and a half steps.
        const double close = open + ((i % 4 == 3) ? -1.5 : 1.0) * step;
        // Open, high, low, close. The wicks reach past the body by 0.6 of a step above and 0.4
        // below, so high and low differ from open and close even in a falling candle.
        rows.append({open, std::max(open, close) + 0.6 * step, std::min(open, close) - 0.4 * step, close});
        open = close;
    }
    return rows;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the watched widget still paints while it is being counted.
        return false;
    }
};

// Builds panels over a shared test environment and one scroll memory. A usual test calls
// makePanel, setTickers and showAndSettle, then reads the rows; after a later change it calls
// settle again before looking.
class TickerPanelTest : public testing::Test
{
protected:
    std::unique_ptr<TickerPanel> makePanel(QSize size = QSize(360, 300))
    {
        // The panel gets the address of the fixture's memory, so a test can fill it before
        // building the panel and read what the panel writes later. Panels are locals of the test
        // body and go before the fixture does.
        auto panel = std::make_unique<TickerPanel>(env.context(), &memory);
        panel->resize(size);
        return panel;
    }

    static void showAndSettle(TickerPanel &panel)
    {
        panel.show();
        // A fatal assertion leaves just this helper. The test is marked failed, but its body runs
        // on after the call.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        settle();
    }

    // Brings the panel to rest after a change. processEvents does not deliver deferred deletions
    // outside a running event loop, so they are sent by hand between two passes; the second pass
    // handles whatever the deletions post.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The panel's rows from top to bottom.
    static QList<TickerPanelRow *> rows(const TickerPanel &panel)
    {
        // findChildren follows the order of the child lists, which need not be the order on screen
        // once rows are kept and moved. Sorting by y gives the visible order, and it relies on
        // layout having run, so settle first.
        QList<TickerPanelRow *> rows = panel.findChildren<TickerPanelRow *>();
        std::sort(rows.begin(), rows.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
        return rows;
    }

    static QStringList symbols(const TickerPanel &panel)
    {
        QStringList symbols;
        for (const TickerPanelRow *row : rows(panel))
            symbols << row->content().symbol;
        return symbols;
    }

    static QScrollBar &scrollBar(const TickerPanel &panel)
    {
        // Values are pixels: with rows of 150, a value of 300 puts the third row at the top.
        return *panel.findChild<QScrollArea *>()->verticalScrollBar();
    }

    StripTestEnv env;
    // Holds the id of the top row and not a pixel offset, so the place can be found again after
    // rows move. Empty means nothing is remembered.
    std::optional<QString> memory;
};

// Weather, system and social lines sit between the tickers here, so the test shows both that they
// are dropped and that the tickers around them keep their order.
TEST_F(TickerPanelTest, OnlyMarketTickersGetRowsInTheirOrder)
{
    auto panel = makePanel();
    panel->setTickers({ticker(u"BTC"_s), makeLine({.symbol = u"Oslo"_s, .kind = SlotKind::Weather}), ticker(u"ETH"_s),
                       makeLine({.symbol = u"SYS"_s, .kind = SlotKind::System}),
                       makeLine({.symbol = u"octo"_s, .kind = SlotKind::Social}), ticker(u"SPY"_s)});
    showAndSettle(*panel);
    EXPECT_EQ(symbols(*panel), (QStringList{u"BTC"_s, u"ETH"_s, u"SPY"_s}));
}

// The input is not empty but holds one weather line, so the list has to be sized by the rows that
// remain after filtering. A maximum of 0 means there is nothing to scroll.
TEST_F(TickerPanelTest, NoTickersGiveAnEmptyList)
{
    auto panel = makePanel();
    panel->setTickers({makeLine({.symbol = u"Oslo"_s, .kind = SlotKind::Weather})});
    showAndSettle(*panel);
    EXPECT_TRUE(rows(*panel).isEmpty());
    EXPECT_EQ(scrollBar(*panel).maximum(), 0);
}

TEST_F(TickerPanelTest, ATickUpdatesRowsInPlaceAndRepaintsOnlyChangedOnes)
{
    // Three per view gives rows of 100 in a pane of 300, so the three rows are in sight. A row
    // scrolled out of view gets no paint event, and a count of 0 would then prove nothing.
    Prefs::setValue(SettingsKeys::fennerwhiskChartsPerView(), qint64(3));
    auto panel = makePanel(QSize(360, 300));
    panel->setTickers({ticker(u"BTC"_s), ticker(u"ETH"_s), ticker(u"SOL"_s)});
    showAndSettle(*panel);
    const QList<TickerPanelRow *> before = rows(*panel);
    ASSERT_EQ(before.size(), 3);

    // Installed after the panel has settled, so the paints of the first showing are not counted.
    std::array<PaintCounter, 3> counters;
    for (int i = 0; i < 3; ++i)
        before[i]->installEventFilter(&counters[i]);

    panel->setTickers({ticker(u"BTC"_s), ticker(u"ETH"_s, u"101.50"_s), ticker(u"SOL"_s)});
    settle();
    // Compares widget pointers: the same three row objects, in the same order, must have taken the
    // new values.
    EXPECT_EQ(rows(*panel), before);
    EXPECT_EQ(before[1]->content().value, u"$101.50"_s);
    EXPECT_EQ(counters[0].count, 0);
    EXPECT_EQ(counters[1].count, 1);
    EXPECT_EQ(counters[2].count, 0);

    // The same tick again draws nothing new.
    panel->setTickers({ticker(u"BTC"_s), ticker(u"ETH"_s, u"101.50"_s), ticker(u"SOL"_s)});
    settle();
    // The counters run on from the first tick, so a count still at 1 means the second tick caused
    // no paint.
    EXPECT_EQ(counters[1].count, 1);
}

// Rows are matched by id and not by position. SOL moves from third to first and BTC from first to
// third, each with its old widget, while DOGE gets a new one.
TEST_F(TickerPanelTest, ANewIdListKeepsTheRowsOfIdsThatStay)
{
    auto panel = makePanel();
    panel->setTickers({ticker(u"BTC"_s), ticker(u"ETH"_s), ticker(u"SOL"_s)});
    showAndSettle(*panel);
    const QList<TickerPanelRow *> before = rows(*panel);

    panel->setTickers({ticker(u"SOL"_s), ticker(u"DOGE"_s), ticker(u"BTC"_s)});
    settle();
    const QList<TickerPanelRow *> after = rows(*panel);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(symbols(*panel), (QStringList{u"SOL"_s, u"DOGE"_s, u"BTC"_s}));
    EXPECT_EQ(after[0], before[2]);
    EXPECT_EQ(after[2], before[0]);
    EXPECT_FALSE(before.contains(after[1]));
}

TEST_F(TickerPanelTest, EveryRowButTheLastHasADivider)
{
    auto panel = makePanel();
    panel->setTickers({ticker(u"BTC"_s), ticker(u"ETH"_s), ticker(u"SOL"_s)});
    showAndSettle(*panel);
    QList<TickerPanelRow *> list = rows(*panel);
    EXPECT_TRUE(list[0]->content().divider);
    EXPECT_TRUE(list[1]->content().divider);
    EXPECT_FALSE(list[2]->content().divider);
    // The flag in the content and the rectangle in the geometry have to agree, so both are checked
    // for the last row.
    EXPECT_FALSE(list[2]->parts().divider.has_value());

    // The row that becomes the last loses its divider; the one that no longer is gains one.
    panel->setTickers({ticker(u"SOL"_s), ticker(u"BTC"_s)});
    settle();
    // Fetched again because ETH has left the list and the order has changed; the earlier pointers
    // no longer describe what is on screen.
    list = rows(*panel);
    EXPECT_TRUE(list[0]->content().divider);
    EXPECT_FALSE(list[1]->content().divider);
}

struct HeightCase
{
    int panelHeight;
    qint64 chartsPerView;
    // Expected height of the three rows the test adds.
    int rowHeight;
    bool scrolls;
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class TickerPanelRowHeights : public TickerPanelTest, public testing::WithParamInterface<HeightCase>
{ };

TEST_P(TickerPanelRowHeights, RowsShareThePaneDownToTheMinimum)
{
    const HeightCase &c = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskChartsPerView(), c.chartsPerView);
    auto panel = makePanel(QSize(360, c.panelHeight));
    panel->setTickers({ticker(u"A"_s), ticker(u"B"_s), ticker(u"C"_s)});
    showAndSettle(*panel);
    for (const TickerPanelRow *row : rows(*panel))
        EXPECT_EQ(row->height(), c.rowHeight) << row->content().symbol.toStdString();
    EXPECT_EQ(scrollBar(*panel).maximum() > 0, c.scrolls);
}

// A row is the pane height divided by the charts per view, but at least 80, and 0 counts as one.
// 640 / 9 is about 71, so it becomes 80. The number of rows does not enter: two per view in 300
// gives 150 though there are three rows, which makes 450 and scrolls. At 240 three rows of 80 fit
// exactly and do not scroll; at 200 they do.
INSTANTIATE_TEST_SUITE_P(Cases, TickerPanelRowHeights,
                         testing::Values(HeightCase{300, 0, 300, true}, HeightCase{300, 2, 150, true},
                                         HeightCase{640, 9, 80, false}, HeightCase{300, 8, 80, false},
                                         HeightCase{240, 8, 80, false}, HeightCase{200, 8, 80, true}),
                         [](const auto &testCase) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores, so no two cases may share both pane height and charts
                             // per view.
                             return std::to_string(testCase.param.panelHeight) + "_" +
                                 std::to_string(testCase.param.chartsPerView);
                         });

TEST_F(TickerPanelTest, ChangingChartsPerViewRelaysTheRows)
{
    auto panel = makePanel(QSize(360, 300));
    panel->setTickers({ticker(u"A"_s), ticker(u"B"_s)});
    showAndSettle(*panel);
    // This test has set no value yet; 150 out of 300 is two charts per view.
    EXPECT_EQ(rows(*panel)[0]->height(), 150);

    // setTickers is not called again, so the panel itself has to notice the setting and lay out
    // the rows it has.
    Prefs::setValue(SettingsKeys::fennerwhiskChartsPerView(), qint64(1));
    settle();
    EXPECT_EQ(rows(*panel)[0]->height(), 300);
    // The second row has to move down as the first grows; changing heights alone would make them
    // overlap.
    EXPECT_EQ(rows(*panel)[1]->y(), 300);
}

TEST_F(TickerPanelTest, ChangingTheCandleTimeframeRedrawsTheTimeLabels)
{
    auto panel = makePanel();
    panel->setTickers({makeLine({.symbol = u"BTC"_s, .candles = candles(12, 100)})});
    showAndSettle(*panel);
    TickerPanelRow *row = rows(*panel)[0];
    EXPECT_EQ(row->content().times.start, u"08:30"_s); // 12 candles of 5 minutes before 09:30

    PaintCounter counter;
    row->installEventFilter(&counter);
    Prefs::setValue(SettingsKeys::fennerwhiskCandleTimeframe(), u"1m"_s);
    settle();
    // Twelve candles of one minute before 09:30. The candles are the same ones as before; the
    // start label alone follows from their count and the timeframe.
    EXPECT_EQ(row->content().times.start, u"09:18"_s);
    EXPECT_EQ(counter.count, 1);
}

TEST_F(TickerPanelTest, ChangingTheTypefaceRedrawsEveryRow)
{
    auto panel = makePanel();
    panel->setTickers({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    showAndSettle(*panel);
    const QList<TickerPanelRow *> list = rows(*panel);
    std::array<PaintCounter, 2> counters;
    for (int i = 0; i < 2; ++i)
        list[i]->installEventFilter(&counters[i]);

    // The text in the rows stays the same. Fonts are handed to the geometry apart from the
    // content, so a check for equal content must not hold back this repaint.
    Prefs::setValue(SettingsKeys::fennerwhiskFontFamily(), qint64(5));
    settle();
    EXPECT_EQ(counters[0].count, 1);
    EXPECT_EQ(counters[1].count, 1);
}

TEST_F(TickerPanelTest, ALeftClickOnARowAsksForItsChart)
{
    auto panel = makePanel();
    panel->setTickers({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    showAndSettle(*panel);
    QSignalSpy requested(panel.get(), &TickerPanel::chartRequested);
    TickerPanelRow *eth = rows(*panel)[1];
    EXPECT_EQ(eth->cursor().shape(), Qt::PointingHandCursor);

    // The right click goes first, at the same point as the left one, so a count of 0 shows that
    // the button decides and not the position.
    QTest::mouseClick(eth, Qt::RightButton, {}, QPoint(40, 40));
    EXPECT_EQ(requested.count(), 0);
    QTest::mouseClick(eth, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(requested.count(), 1);
    // The signal carries the symbol, "ETH", and not the id, "ETH|ETH".
    EXPECT_EQ(requested.at(0).at(0).toString(), u"ETH"_s);
}

// Two charts per view make rows of 150 in a pane of 300. Five rows come to 750, so the bar runs
// from 0 to 450 and the rows start at 0, 150, 300, 450 and 600.
class TickerPanelScrollMemory : public TickerPanelTest
{
protected:
    void SetUp() override { Prefs::setValue(SettingsKeys::fennerwhiskChartsPerView(), qint64(2)); }

    static QList<TickerLine> five()
    {
        return {ticker(u"A"_s), ticker(u"B"_s), ticker(u"C"_s), ticker(u"D"_s), ticker(u"E"_s)};
    }
};

TEST_F(TickerPanelScrollMemory, ShowingReturnsToTheRememberedRow)
{
    // Set before the panel is built and shown, as if an earlier panel had left it behind.
    memory = idOf(u"C"_s);
    auto panel = makePanel(QSize(360, 300)); // rows of 150
    panel->setTickers(five());
    showAndSettle(*panel);
    // C is the third row, so two rows of 150 lie above it.
    EXPECT_EQ(scrollBar(*panel).value(), 300);
    // The jump to the remembered row moves the bar as well and must not store a different row.
    EXPECT_EQ(memory, idOf(u"C"_s));
}

TEST_F(TickerPanelScrollMemory, RowsArrivingAfterShowingStillReturnThere)
{
    memory = idOf(u"B"_s);
    auto panel = makePanel(QSize(360, 300));
    // Shown while the list is still empty. The return to B has to stay pending until rows arrive,
    // and not be given up or overwritten by a place in the empty list.
    showAndSettle(*panel);
    panel->setTickers(five());
    settle();
    EXPECT_EQ(scrollBar(*panel).value(), 150);
}

// E starts at 600 but the bar ends at 450, which leaves D at the top. If the panel wrote back the
// top row after its own jump, E would be replaced by D, and a further showing would return to the
// wrong row.
TEST_F(TickerPanelScrollMemory, TheLastRowStaysRememberedThoughItCannotReachTheTop)
{
    memory = idOf(u"E"_s);
    auto panel = makePanel(QSize(360, 300));
    panel->setTickers(five());
    showAndSettle(*panel);
    EXPECT_EQ(scrollBar(*panel).value(), scrollBar(*panel).maximum());
    EXPECT_EQ(memory, idOf(u"E"_s));
}

// An id that matches no row gives no place to scroll to, so the list stays at 0. The memory is
// kept as it was and not replaced by the first row.
TEST_F(TickerPanelScrollMemory, AGoneRowLeavesTheListAtTheTop)
{
    memory = idOf(u"GONE"_s);
    auto panel = makePanel(QSize(360, 300));
    panel->setTickers(five());
    showAndSettle(*panel);
    EXPECT_EQ(scrollBar(*panel).value(), 0);
    EXPECT_EQ(memory, idOf(u"GONE"_s));
}

TEST_F(TickerPanelScrollMemory, ScrollingWritesTheTopRowBack)
{
    auto panel = makePanel(QSize(360, 300));
    panel->setTickers(five());
    showAndSettle(*panel);
    EXPECT_EQ(memory, std::nullopt); // nothing scrolled yet, nothing written

    // The bar clamps 460 to its maximum of 450, which is exactly where D starts. No settle
    // follows, so the write has to happen directly in response to the scroll.
    scrollBar(*panel).setValue(460); // inside the fourth row
    EXPECT_EQ(memory, idOf(u"D"_s));
    // 20 is still within A's 0 to 150, so a row partly scrolled away counts as the top row.
    scrollBar(*panel).setValue(20);
    EXPECT_EQ(memory, idOf(u"A"_s));
}

TEST_F(TickerPanelScrollMemory, TheTopRowStaysOnTopWhenRowsMove)
{
    auto panel = makePanel(QSize(360, 300));
    panel->setTickers(five());
    showAndSettle(*panel);
    scrollBar(*panel).setValue(300); // C at the top

    // C moves from 300 to 0 and the bar has to follow it. Keeping the old offset of 300 would put
    // B at the top.
    panel->setTickers({ticker(u"C"_s), ticker(u"A"_s), ticker(u"B"_s), ticker(u"D"_s), ticker(u"E"_s)});
    settle();
    EXPECT_EQ(scrollBar(*panel).value(), 0);
    EXPECT_EQ(memory, idOf(u"C"_s));
}

// What a row shows, from its line.
TEST(TickerPanelRowContent, ChangeIsGreyForANeutralLineWhateverItsDirection)
{
    // A fixed time in UTC, passed in, keeps the result independent of the clock and time zone of
    // the machine.
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 30), QTimeZone::utc());
    auto contentOf = [&](std::optional<ColorSemantic> semantic, bool up) {
        return TickerPanelRowContent::of(makeLine({.symbol = u"X"_s, .up = up, .semantic = semantic}), u"5m"_s, now,
                                         QTimeZone::utc(), true);
    };
    QColor grey(Qt::white);
    // The grey is white at 60% opacity. Colours are compared with their alpha, so the expected one
    // has to use the same value.
    grey.setAlphaF(0.6f);
    EXPECT_EQ(contentOf(ColorSemantic::Neutral, true).changeColor, grey);
    EXPECT_EQ(contentOf(ColorSemantic::Neutral, false).changeColor, grey);
    EXPECT_EQ(contentOf(ColorSemantic::UpGood, true).changeColor, TickerColors::systemGreen());
    EXPECT_EQ(contentOf(ColorSemantic::UpGood, false).changeColor, TickerColors::systemRed());
}

TEST(TickerPanelRowContent, PositionFiguresAndProfit)
{
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 30), QTimeZone::utc());
    // The total cost of 15000 appears in none of the expected texts. The amount is shown with four
    // decimals, 0.25 as "0.2500", and the value without any, 16250.4 as "16250".
    const PositionStats stats{.totalAmount = 0.25, .totalCost = 15000, .avgCost = 60000, .value = 16250.4};
    const TickerPanelRowContent content = TickerPanelRowContent::of(
        makeLine({.symbol = u"BTC"_s, .profit = u"-$1.25k"_s, .profitUp = false, .stats = stats}), u"5m"_s, now,
        QTimeZone::utc(), true);
    // The dollar sign sits right before the value.
    EXPECT_EQ(content.position, (QStringList{u"Avg 60000"_s, u"Amt 0.2500"_s, u"Val $16250"_s}));
    EXPECT_EQ(content.profit, u"-$1.25k"_s);
    EXPECT_EQ(content.profitColor, TickerColors::systemRed());

    // A line without stats and profit yields an empty list and no profit at all, not zeros or
    // blank text.
    const TickerPanelRowContent flat =
        TickerPanelRowContent::of(ticker(u"ETH"_s), u"5m"_s, now, QTimeZone::utc(), true);
    EXPECT_TRUE(flat.position.isEmpty());
    EXPECT_EQ(flat.profit, std::nullopt);
}

TEST(TickerPanelRowContent, FewerThanTwoCandlesShowTheSparklineAndItsRange)
{
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 30), QTimeZone::utc());
    // One candle from a start of 10 reaches about 10.02, far from the sparkline's 1 to 3, so the
    // labels below show which of the two they were taken from.
    const TickerPanelRowContent one = TickerPanelRowContent::of(
        makeLine({.symbol = u"X"_s, .up = false, .candles = candles(1, 10), .spark = {1, 2, 3}}), u"1d"_s, now,
        QTimeZone::utc(), true);
    EXPECT_FALSE(one.showsCandles());
    EXPECT_EQ(one.spark, (QList<double>{1, 2, 3}));
    EXPECT_EQ(one.sparkColor, TickerColors::systemRed());
    // The price axis spans the drawn line, not the candle the band doesn't show.
    EXPECT_EQ(one.high, u"3.00"_s);
    EXPECT_EQ(one.low, u"1.00"_s);
    // The single candle is not drawn but still counts for the time span: 1 × 300 s before 09:30.
    EXPECT_EQ(one.times.start, u"09:25"_s); // "1d" counts as 300 s

    const TickerPanelRowContent none = TickerPanelRowContent::of(makeLine({.symbol = u"X"_s, .spark = {0.5, 2}}),
                                                                 u"5m"_s, now, QTimeZone::utc(), true);
    EXPECT_EQ(none.high, u"2.00"_s);
    // The decimals depend on the size of the price: 0.5 gets four, while 1, 2 and 3 get two.
    EXPECT_EQ(none.low, u"0.5000"_s);
    // No candles give a span of 0 × 300 s, so start and end are the same.
    EXPECT_EQ(none.times, (TickerPanelRules::TimeLabels{u"09:30"_s, u"09:30"_s}));

    // A card with no value yet, or a single point, draws nothing, so it has nothing to label.
    for (const QList<double> &spark : {QList<double>{}, QList<double>{7}}) {
        const TickerPanelRowContent empty = TickerPanelRowContent::of(makeLine({.symbol = u"X"_s, .spark = spark}),
                                                                      u"5m"_s, now, QTimeZone::utc(), true);
        EXPECT_EQ(empty.high, QString()) << spark.size() << " points";
        EXPECT_EQ(empty.low, QString()) << spark.size() << " points";
        EXPECT_EQ(empty.times, TickerPanelRules::TimeLabels()) << spark.size() << " points";
    }

    const TickerPanelRowContent two = TickerPanelRowContent::of(
        makeLine({.symbol = u"X"_s, .candles = candles(2, 10), .spark = {1, 2}}), u"5m"_s, now, QTimeZone::utc(), true);
    // Two candles are the least that switch the row from the sparkline to candles.
    EXPECT_TRUE(two.showsCandles());
    EXPECT_TRUE(two.spark.isEmpty()); // not drawn, so not compared either
}

TEST(TickerPanelRowGeometry, PaddingBandAndPriceColumn)
{
    // One set of fonts serves both layouts below, so their header heights can be compared
    // directly.
    const TickerPanelFonts fonts;
    TickerPanelRowContent content;
    content.divider = true;
    const TickerPanelRowGeometry plain = TickerPanelRowGeometry::of(content, fonts, QSizeF(400, 150));
    EXPECT_DOUBLE_EQ(plain.header.left(), 16);
    EXPECT_DOUBLE_EQ(plain.header.top(), 8);
    EXPECT_DOUBLE_EQ(plain.chart.left(), 16);
    // Comes to 327 in a row 400 wide. The price column then runs from 332 to 384, ending at the
    // right padding.
    EXPECT_DOUBLE_EQ(plain.chart.right(), 400 - 16 - 52 - 5);
    EXPECT_DOUBLE_EQ(plain.priceLabels.left(), plain.chart.right() + 5);
    EXPECT_DOUBLE_EQ(plain.priceLabels.width(), 52);
    // The high stands level with the chart's top and the low with its bottom.
    EXPECT_DOUBLE_EQ(plain.priceLabels.top(), plain.chart.top());
    EXPECT_DOUBLE_EQ(plain.priceLabels.bottom(), plain.chart.bottom());
    EXPECT_DOUBLE_EQ(plain.chart.top(), plain.header.bottom() + 4);
    EXPECT_DOUBLE_EQ(plain.times.bottom(), 150 - 8);
    EXPECT_DOUBLE_EQ(plain.times.right(), 400 - 16);
    EXPECT_DOUBLE_EQ(plain.times.top(), plain.chart.bottom() + 4);
    EXPECT_DOUBLE_EQ(plain.expandGlyph.right(), plain.chart.right() - 3);
    EXPECT_DOUBLE_EQ(plain.expandGlyph.top(), plain.chart.top() + 3);
    EXPECT_FALSE(plain.position.has_value());
    ASSERT_TRUE(plain.divider.has_value());
    // The divider is inset by 14, less than the 16 of the contents, and fills the last pixel line:
    // y 149 of 150.
    EXPECT_EQ(*plain.divider, QRectF(14, 149, 400 - 28, 1));

    content.position = {u"Avg 1.00"_s, u"Amt 2"_s, u"Val $2.00"_s};
    content.divider = false;
    const TickerPanelRowGeometry held = TickerPanelRowGeometry::of(content, fonts, QSizeF(400, 150));
    ASSERT_TRUE(held.position.has_value());
    EXPECT_DOUBLE_EQ(held.position->top(), plain.header.bottom() + 4);
    EXPECT_DOUBLE_EQ(held.chart.top(), held.position->bottom() + 4);
    // The position line takes its height from the top of the chart. The bottom is the same with
    // and without a divider, so the divider takes no room from the chart either.
    EXPECT_DOUBLE_EQ(held.chart.bottom(), plain.chart.bottom());
    EXPECT_FALSE(held.divider.has_value());
}

// In a row 20 wide the sum used above would put the chart's right edge at 20 - 16 - 52 - 5 = -53,
// left of its start at 16. The size has to stop at zero.
TEST(TickerPanelRowGeometry, ATinyRowNeverGetsANegativeBand)
{
    const TickerPanelFonts fonts;
    const TickerPanelRowGeometry parts = TickerPanelRowGeometry::of({}, fonts, QSizeF(20, 10));
    EXPECT_GE(parts.chart.height(), 0);
    EXPECT_GE(parts.chart.width(), 0);
}

// Pictures of the list on the panel's dark background.
class TickerPanelGolden : public TickerPanelTest, public testing::WithParamInterface<std::tuple<const char *, int>>
{ };

// One line per look: candles with a position and profit, a falling sparkline without candles, and
// a neutral line. The weather line must leave no trace in the picture.
QList<TickerLine> goldenMarket()
{
    const PositionStats stats{.totalAmount = 0.5, .totalCost = 30000, .avgCost = 60000, .value = 48607.25};
    return {makeLine({.symbol = u"BTC"_s,
                      .price = u"97214.50"_s,
                      .change = u"+2.31"_s,
                      .candles = candles(24, 96000),
                      .profit = u"+$18.6k"_s,
                      .stats = stats}),
            makeLine({.symbol = u"ETH"_s,
                      .price = u"3641.22"_s,
                      .change = u"-1.08"_s,
                      .up = false,
                      .spark = {3700, 3690, 3695, 3670, 3660, 3668, 3650, 3641}}),
            makeLine({.symbol = u"EUR"_s,
                      .price = u"1.0842"_s,
                      .change = u"+0.02"_s,
                      .candles = candles(16, 1.08),
                      .semantic = ColorSemantic::Neutral}),
            makeLine({.symbol = u"Oslo"_s, .kind = SlotKind::Weather})};
}

TEST_P(TickerPanelGolden, MatchesTheReviewedPicture)
{
    const auto [scene, ratio] = GetParam();
    // The scene is a C string; the string_view makes this a comparison of text and not of
    // pointers.
    const bool empty = scene == std::string_view("empty");
    Prefs::setValue(SettingsKeys::fennerwhiskChartsPerView(), qint64(3));
    // Three per view in 360 makes rows of 120, so the three rows fill the picture exactly.
    const QSize size(340, empty ? 120 : 360);
    auto panel = makePanel(size);
    panel->setTickers(empty ? QList<TickerLine>{} : goldenMarket());
    showAndSettle(*panel);

    // The image has ratio times as many pixels each way. With the device pixel ratio set, painting
    // still uses the logical size, so both scales show the same layout.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined pixels, so it has to be filled before the children are drawn over
    // it.
    image.fill(QColor(0, 0, 0, 245)); // the panel's background, under the see-through list
    // DrawChildren without DrawWindowBackground leaves out the panel's own background, so the fill
    // above shows through.
    panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // For example "ticker_rows-2x.png". Renaming a scene also changes the file it is compared
    // with.
    const QString name = u"ticker_%1-%2x.png"_s.arg(QString::fromLatin1(scene)).arg(ratio);
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(image, u"panel"_s, name));
}

INSTANTIATE_TEST_SUITE_P(Scenes, TickerPanelGolden,
                         testing::Combine(testing::Values("rows", "empty"), testing::Values(1, 2)),
                         [](const auto &testCase) {
                             // Test names may not hold a hyphen, so "rows_2x" differs slightly
                             // from the picture's file name.
                             return std::string(std::get<0>(testCase.param)) + "_" +
                                 std::to_string(std::get<1>(testCase.param)) + "x";
                         });

} // namespace
