// The strip row of one panel: which strip each flank shows, the no-data banner, the island,
// the gap, the calibration guide, and the pointer over the flanks.
#include "ui/strips/strip_row.h"

#include "core/models/notch_geometry.h"
#include "core/models/panel_frame.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/components/shader_driver.h"
#include "ui/strips/news_strip.h"
#include "ui/strips/ticker_strip.h"

#include "qt_printers.h"
#include "strip_sweep_support.h"
#include "strip_test_env.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

using TestScreens::notchedLaptop;

ScreenInfo monitor()
{
    return TestScreens::plainMonitor();
}

class StripRowTest : public testing::Test
{
protected:
    std::unique_ptr<StripRow> makeRow(const ScreenInfo &screen, QSize size)
    {
        geometry.update(screen);
        auto row = std::make_unique<StripRow>(env.context(), shader, geometry);
        // As the panel does: the strip row is as high as the island, rounded up.
        row->resize(size.width(), std::max(size.height(), int(std::ceil(geometry.islandHeight()))));
        row->show();
        return row;
    }

    static QImage render(StripRow &row, qreal ratio)
    {
        QImage image((QSizeF(row.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        row.render(&image);
        return image;
    }

    static QColor at(const QImage &image, QPointF point)
    {
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
    }

    static void move(StripRow &row, QPointF pos)
    {
        QMouseEvent event(QEvent::MouseMove, pos, row.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&row, &event);
    }

    static void press(StripRow &row, QPointF pos)
    {
        QMouseEvent event(QEvent::MouseButtonPress, pos, row.mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&row, &event);
    }

    static void settle() { QCoreApplication::processEvents(); }

    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
    NotchGeometry geometry;
};

// What a flank shows: a news lane (breaking only or not), or a ticker lane of a count: the lines
// of that lane.
struct FlankShows
{
    bool news;
    int lane;
    bool breakingOnly = false; // news
    int laneCount = 1; // tickers
};

struct ModeCase
{
    const char *name;
    SideMode a;
    SideMode b;
    FlankShows left;
    FlankShows right;
};

void expectShows(StripComponent *strip, const FlankShows &shows, const QList<TickerLine> &lines)
{
    if (shows.news) {
        const auto *news = dynamic_cast<NewsStrip *>(strip);
        ASSERT_NE(news, nullptr);
        EXPECT_EQ(news->lane(), shows.lane);
        EXPECT_EQ(news->breakingOnly(), shows.breakingOnly);
    } else {
        const auto *ticker = dynamic_cast<TickerStrip *>(strip);
        ASSERT_NE(ticker, nullptr);
        const TickerPaging::Range lane = TickerPaging::laneRange(int(lines.size()), shows.lane, shows.laneCount);
        EXPECT_EQ(ticker->laneLines(), lines.mid(lane.start, lane.size()));
    }
}

void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class StripRowModeTest : public StripRowTest, public testing::WithParamInterface<ModeCase>
{ };

TEST_P(StripRowModeTest, EachFlankShowsTheStripOfItsMode)
{
    const ModeCase c = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), c.a);
    Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), c.b);
    const auto row = makeRow(monitor(), QSize(634, 32));
    const QList<TickerLine> lines = StripSweep::linesOf({"FirstLaunch", false, {}});
    row->setTickers(lines);
    expectShows(row->strip(StripRow::Side::A), c.left, lines);
    expectShows(row->strip(StripRow::Side::B), c.right, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StripRowModeTest,
    testing::Values(
        ModeCase{"Defaults", SideMode::News, SideMode::Strip, {true, 0}, {false, 0}},
        // Two news flanks show the two lanes.
        ModeCase{"BothNews", SideMode::News, SideMode::News, {true, 0}, {true, 1}},
        ModeCase{"BreakingAndNews", SideMode::BreakingNews, SideMode::News, {true, 0, true}, {true, 1}},
        ModeCase{"NewsAndBreaking", SideMode::News, SideMode::BreakingNews, {true, 0}, {true, 1, true}},
        // Two ticker flanks share the lines between them.
        ModeCase{"BothTickers", SideMode::Strip, SideMode::Strip, {false, 0, false, 2}, {false, 1, false, 2}},
        ModeCase{"TickerThenNews", SideMode::Strip, SideMode::News, {false, 0}, {true, 0}},
        ModeCase{"TickerThenBreaking", SideMode::Strip, SideMode::BreakingNews, {false, 0}, {true, 0, true}}));

TEST_F(StripRowTest, HandsTheEngineStateToItsStrips)
{
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::Strip);
    Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), SideMode::News);
    const auto row = makeRow(monitor(), QSize(634, 32));
    TickerLine::Fields fields;
    fields.symbol = u"BTC"_s;
    fields.priceText = u"97,000"_s;
    row->setTickers({TickerLine(fields)});
    NewsSnapshot news;
    news.headlines = {u"Rates on hold"_s};
    news.loading = false;
    row->setNews(news);
    EXPECT_EQ(dynamic_cast<TickerStrip *>(row->strip(StripRow::Side::A))->lines().size(), 1);
    EXPECT_EQ(dynamic_cast<NewsStrip *>(row->strip(StripRow::Side::B))->currentSegments().size(), 1);

    // A strip that replaces another starts from the same state.
    Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), SideMode::Strip);
    settle();
    EXPECT_EQ(dynamic_cast<TickerStrip *>(row->strip(StripRow::Side::B))->lines().size(), 1);
}

TEST_F(StripRowTest, ClicksBelongToTheFlanksNotTheGap)
{
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::Strip);
    const auto row = makeRow(monitor(), QSize(634, 32));
    press(*row, row->rowLayout().gap.center());
    EXPECT_FALSE(env.expansion.expanded());
    press(*row, row->rowLayout().left.center());
    EXPECT_TRUE(env.expansion.expanded()) << "a click on a ticker flank opens the panel";
}

TEST_F(StripRowTest, FlanksGetTheirSizeEdgeAndBackground)
{
    // As wide as the panel: the default island leaves the flanks their least width.
    const QRect window = PanelFrame::window(PanelFrame::frame(notchedLaptop(), false, 0));
    const auto row = makeRow(notchedLaptop(), window.size());
    const FlankLayout left = row->strip(StripRow::Side::A)->layout();
    const FlankLayout right = row->strip(StripRow::Side::B)->layout();
    const double height = geometry.islandHeight(); // the housing plus one device pixel
    const double width = IslandLayout::minimumDefaultFlank;
    EXPECT_EQ(left, (FlankLayout{width, height, NotchEdge::Trailing, 12, true}));
    EXPECT_EQ(right, (FlankLayout{width, height, NotchEdge::Leading, 12, true}));

    env.expansion.setExpanded(true);
    EXPECT_EQ(row->strip(StripRow::Side::A)->layout().outerBottomCornerRadius, 0);
}

TEST_F(StripRowTest, ChangingASideModeReplacesItsStrip)
{
    const auto row = makeRow(monitor(), QSize(634, 32));
    ASSERT_NE(dynamic_cast<NewsStrip *>(row->strip(StripRow::Side::A)), nullptr);
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::Strip);
    settle();
    EXPECT_NE(dynamic_cast<TickerStrip *>(row->strip(StripRow::Side::A)), nullptr);
}

TEST_F(StripRowTest, HoverPausesOnlyOverAFlank)
{
    const auto row = makeRow(monitor(), QSize(634, 32));
    const RowLayout layout = row->rowLayout();
    move(*row, layout.gap.center());
    EXPECT_FALSE(env.clock.isPaused()) << "the gap is not a strip";
    move(*row, layout.left.center());
    EXPECT_TRUE(env.clock.isPaused());
    EXPECT_TRUE(row->strip(StripRow::Side::A)->isHovered());
    move(*row, layout.right.center());
    EXPECT_TRUE(env.clock.isPaused());
    EXPECT_FALSE(row->strip(StripRow::Side::A)->isHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row.get(), &leave);
    EXPECT_FALSE(env.clock.isPaused());
}

// How the pointer is taken from the row while a flank is hovered: by the strip's own menu, off a
// right-click, or by a menu opened elsewhere (the tray's).
struct PointerTaker
{
    const char *name;
    bool fromTheStrip;
};

void PrintTo(const PointerTaker &taker, std::ostream *os)
{
    *os << taker.name;
}

class StripRowPointerTaken : public StripRowTest, public testing::WithParamInterface<PointerTaker>
{ };

// What an X server tells a window whose pointer a grab took: nothing a toolkit reads as a leave.
// The offscreen platform tells it, so the row's leaves are kept from it here.
class LeavesUnheard : public QObject
{
public:
    explicit LeavesUnheard(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Leave; }
};

// A row whose left flank holds the hover, taken as the window system delivers the pointer, with
// a menu that the strip's right-click opens.
struct HoveredRowWithMenu
{
    explicit HoveredRowWithMenu(std::unique_ptr<StripRow> shown) : row(std::move(shown)) { }

    std::unique_ptr<StripRow> row;
    QWindow *window = nullptr;
    QPoint flank; // the left flank's centre
    QPoint away; // well below the row
    QMenu menu;
};

// Fails the test when the flank does not take the hover.
void hoverWithMenu(HoveredRowWithMenu &hovered, const MarqueeClock &clock)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hovered.row.get()));
    hovered.window = hovered.row->windowHandle();
    hovered.flank = hovered.row->rowLayout().left.center().toPoint();
    hovered.away = QPoint(hovered.flank.x(), hovered.row->height() + 200);
    QTest::mouseMove(hovered.window, hovered.away);
    QCursor::setPos(hovered.row->mapToGlobal(hovered.flank));
    QTest::mouseMove(hovered.window, hovered.flank);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.isPaused(); }, 2000)) << "the flank never took the hover";
    hovered.menu.addAction(u"Open Settings…"_s);
    QObject::connect(hovered.row.get(), &StripRow::contextMenuRequested, &hovered.menu,
                     [&menu = hovered.menu](QPoint globalPos) { menu.popup(globalPos); });
}

// A menu takes the pointer, which then goes elsewhere and the menu with it (an item chosen
// beside the strip, or Escape): the row hears of no leave, yet its hover ends and the
// marquees run again.
TEST_P(StripRowPointerTaken, AHoverEndsWhenAMenuTookThePointerAway)
{
    HoveredRowWithMenu hovered(makeRow(monitor(), QSize(634, 32)));
    ASSERT_NO_FATAL_FAILURE(hoverWithMenu(hovered, env.clock));
    auto &[row, window, flank, away, menu] = hovered;

    const auto *unheard = new LeavesUnheard(row.get());
    if (GetParam().fromTheStrip)
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, flank);
    else
        menu.popup(row->mapToGlobal(flank));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000)) << "no menu opened";

    // The pointer leaves, the menu closes, and the row is not told.
    QCursor::setPos(row->mapToGlobal(away));
    QTest::keyClick(&menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, 2000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !env.clock.isPaused(); }, 5000)) << "the marquees stand still";
    EXPECT_FALSE(row->strip(StripRow::Side::A)->isHovered());
    delete unheard;

    // The pointer coming back over the flank holds them again.
    QCursor::setPos(row->mapToGlobal(flank));
    QTest::mouseMove(window, flank);
    EXPECT_TRUE(QTest::qWaitFor([&] { return env.clock.isPaused(); }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Table, StripRowPointerTaken,
                         testing::Values(PointerTaker{"TheStripsMenu", true}, PointerTaker{"AnotherMenu", false}),
                         [](const auto &param) { return std::string(param.param.name); });

// The strip's menu is left with Escape while the pointer still stands on the flank it was opened
// on: nothing moves the pointer, yet the hover begins again and holds the marquees, until the
// pointer goes.
TEST_F(StripRowTest, AHoverEndedByTheStripsMenuBeginsAgainWhereThePointerStays)
{
    HoveredRowWithMenu hovered(makeRow(monitor(), QSize(634, 32)));
    ASSERT_NO_FATAL_FAILURE(hoverWithMenu(hovered, env.clock));
    auto &[row, window, flank, away, menu] = hovered;

    const auto *unheard = new LeavesUnheard(row.get());
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, flank);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000)) << "no menu opened";
    EXPECT_FALSE(env.clock.isPaused()) << "the menu took the hover";

    QTest::keyClick(&menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return env.clock.isPaused(); }, 2000)) << "the marquees run under the pointer";
    EXPECT_TRUE(row->strip(StripRow::Side::A)->isHovered());
    EXPECT_FALSE(row->strip(StripRow::Side::B)->isHovered());

    // The hover begun so ends as any other once the pointer goes, heard or not.
    QCursor::setPos(row->mapToGlobal(away));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !env.clock.isPaused(); }, 5000)) << "the marquees stand still";
    delete unheard;
}

// A hover that paused the marquees must not outlive the strip or its visibility.
TEST_F(StripRowTest, HidingOrReplacingAHoveredStripResumesTheMarquees)
{
    const auto row = makeRow(monitor(), QSize(634, 32));
    move(*row, row->rowLayout().left.center());
    ASSERT_TRUE(env.clock.isPaused());
    row->hide();
    EXPECT_FALSE(env.clock.isPaused());

    row->show();
    move(*row, row->rowLayout().left.center());
    ASSERT_TRUE(env.clock.isPaused());
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::Strip);
    settle();
    EXPECT_FALSE(env.clock.isPaused());
}

TEST_F(StripRowTest, BannerReplacesTheFlanksWhileNoDataArrives)
{
    const auto row = makeRow(monitor(), QSize(634, 32));
    QSignalSpy settings(row.get(), &StripRow::settingsRequested);
    row->setDataPresent(false);
    EXPECT_FALSE(row->strip(StripRow::Side::A)->isShown());
    EXPECT_FALSE(row->strip(StripRow::Side::B)->isShown());

    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = render(*row, ratio);
        int yellow = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, image.height() / 2);
            yellow += pixel.red() > 200 && pixel.green() > 170 && pixel.blue() < 80;
        }
        EXPECT_GT(yellow, 3) << "the warning sign at " << ratio << "×";
    }

    press(*row, row->rowLayout().gap.center());
    EXPECT_EQ(settings.count(), 1) << "the whole banner opens the settings";

    row->setDataPresent(true);
    EXPECT_TRUE(row->strip(StripRow::Side::A)->isShown());
    press(*row, row->rowLayout().left.center());
    EXPECT_EQ(settings.count(), 1);
}

TEST_F(StripRowTest, DropDownShowsOnlyWithData)
{
    const auto row = makeRow(monitor(), QSize(634, 400));
    env.expansion.setExpanded(true);
    EXPECT_TRUE(row->paintedRegion().contains(QPoint(317, 200)));
    row->setDataPresent(false);
    EXPECT_FALSE(row->paintedRegion().contains(QPoint(317, 200)));
}

TEST_F(StripRowTest, SimulatedIslandIsBlackInsideItsOutline)
{
    const auto row = makeRow(monitor(), QSize(634, 32));
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = render(*row, ratio);
        EXPECT_EQ(at(image, {317, 16}), QColor(Qt::black)) << ratio;
        EXPECT_GT(at(image, {8, 0.5}).alpha(), 200) << "the top flares out, " << ratio;
        EXPECT_EQ(at(image, {10.5, 31.5}).alpha(), 0) << "the bottom corners are round, " << ratio;
    }
}

TEST_F(StripRowTest, RealNotchGapIsClearUntilExpanded)
{
    const auto row = makeRow(notchedLaptop(), QSize(1512, 32));
    const RowLayout layout = row->rowLayout();
    const QPointF middle(layout.gap.center().x(), 10);
    EXPECT_EQ(at(render(*row, 2), middle).alpha(), 0);
    EXPECT_EQ(at(render(*row, 2), layout.cornerFills[0].center()), QColor(Qt::black));
    env.expansion.setExpanded(true);
    EXPECT_EQ(at(render(*row, 2), middle), QColor(Qt::black));
}

TEST_F(StripRowTest, CalibrationGuideIsOneDevicePixel)
{
    Prefs::setValue(SettingsKeys::fennerwhiskCalibGuideVisible(), true);
    const QRect window = PanelFrame::window(PanelFrame::frame(notchedLaptop(), false, 0));
    const auto row = makeRow(notchedLaptop(), window.size()); // a 2× display
    const QImage image = render(*row, 2);
    const int bottom = int(std::round(geometry.islandHeight() * 2)) - 1;
    const int x = int(row->rowLayout().left.center().x() * 2);
    EXPECT_EQ(image.pixelColor(x, bottom), QColor(255, 0, 255));
    EXPECT_NE(image.pixelColor(x, bottom - 1), QColor(255, 0, 255));
}

// The default watchlist as the engine prints it: its widest symbols and prices of every size.
QList<TickerLine> defaultMarket()
{
    const auto line = [](const QString &symbol, const QString &price, const QString &change) {
        return TickerLine(TickerLine::Fields{
            .symbol = symbol, .priceText = price, .pctText = change, .isUp = !change.startsWith(u'-')});
    };
    return {line(u"BTC"_s, u"97214"_s, u"+2.31"_s),   line(u"SPX"_s, u"6051.2"_s, u"+0.41"_s),
            line(u"NDX"_s, u"21623"_s, u"-0.12"_s),   line(u"CL"_s, u"70.58"_s, u"-1.80"_s),
            line(u"NG"_s, u"3.41"_s, u"+4.02"_s),     line(u"NVDA"_s, u"134.25"_s, u"+1.10"_s),
            line(u"GOLD"_s, u"2646.5"_s, u"-0.26"_s), line(u"VIX"_s, u"16.35"_s, u"+12.4"_s)};
}

struct ScreenCase
{
    const char *name;
    double width; // points
    double scale;
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

class StripRowScreenTest : public StripRowTest, public testing::WithParamInterface<ScreenCase>
{ };

// With every setting at its default, the closed ticker flank of any screen from 960 points
// wide shows at least one ticker's symbol and value, in text of 8 points or more.
TEST_P(StripRowScreenTest, TheTickerFlankShowsAPriceOnTheDefaults)
{
    const ScreenCase &c = GetParam();
    const ScreenInfo screen = TestScreens::plainMonitor(c.width, c.scale);
    const QRectF frame = PanelFrame::frame(screen, false, 0);
    const auto row = makeRow(screen, QSize(int(std::lround(frame.width())), 32));
    row->setTickers(defaultMarket());
    settle();

    const auto *strip = qobject_cast<TickerStrip *>(row->strip(StripRow::Side::B));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->columnWidths().showsValue()) << "flank " << row->rowLayout().right.width() << " pt";
    EXPECT_GE(strip->cellFontSize(), TickerGrid::minimumFontSize);
    // The cells stand inside the flank, clear of the notch inset.
    const QRectF flank(QPointF(0, 0), row->rowLayout().right.size());
    const QList<QRectF> cells = strip->pageCellRects(flank);
    ASSERT_FALSE(cells.isEmpty());
    for (const QRectF &cell : cells) {
        EXPECT_GE(cell.left(), flank.left() + strip->notchInset() - 0.5);
        EXPECT_LE(cell.right(), flank.right() + 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, StripRowScreenTest,
                         testing::Values(ScreenCase{"FullHdAt200", 960, 2}, ScreenCase{"Xga", 1024, 1},
                                         ScreenCase{"Wxga768At125", 1092.8, 1.25}, ScreenCase{"Hd", 1280, 1},
                                         ScreenCase{"Wxga768", 1366, 1}, ScreenCase{"FullHdAt125", 1536, 1.25},
                                         ScreenCase{"FullHd", 1920, 1}, ScreenCase{"Qhd", 2560, 1}),
                         [](const testing::TestParamInfo<ScreenCase> &param) { return std::string(param.param.name); });

// The slots a user adds to the first-launch list: the two system slots, seeded hidden at the
// first start, shown with a click on their eye, then a weather slot or a long symbol.
TickerLine slotLine(SlotKind kind, const QString &symbol, const QString &value, const QString &secondary)
{
    return TickerLine(
        TickerLine::Fields{.symbol = symbol, .priceText = value, .kind = kind, .secondaryText = secondary});
}

QList<TickerLine> withSystemSlots(QList<TickerLine> lines)
{
    lines.append(slotLine(SlotKind::System, u"SYS"_s, u"CPU 12%"_s, u"RAM 45%"_s));
    lines.append(slotLine(SlotKind::System, u"NET"_s, u"↓1.2M"_s, u"↑84K"_s));
    return lines;
}

// A weather slot as the engine publishes it: the metric's tag as value, the reading beside.
TickerLine weather(const QString &label)
{
    return slotLine(SlotKind::Weather, label, u"TEMP"_s, u"12.5°C"_s);
}

struct CrowdedScreenCase
{
    const char *name;
    ScreenCase screen;
    QList<TickerLine> added; // after the first-launch list and its system slots
    bool change; // every ticker shows its change
};

void PrintTo(const CrowdedScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

class StripRowCrowdedTest : public StripRowTest, public testing::WithParamInterface<CrowdedScreenCase>
{ };

// The first-launch list with both system slots shown and a weather slot or a long symbol: every
// weather cell shows its reading, every system cell its first reading, and where the screen
// has room for it every ticker its change; the page stands inside the flank.
TEST_P(StripRowCrowdedTest, EveryCellShowsItsReading)
{
    const CrowdedScreenCase &c = GetParam();
    const ScreenInfo screen = TestScreens::plainMonitor(c.screen.width, c.screen.scale);
    const QRectF frame = PanelFrame::frame(screen, false, 0);
    const auto row = makeRow(screen, QSize(int(std::lround(frame.width())), 32));
    const QList<TickerLine> lines = withSystemSlots(defaultMarket()) + c.added;
    row->setTickers(lines);
    settle();

    const auto *strip = qobject_cast<TickerStrip *>(row->strip(StripRow::Side::B));
    ASSERT_NE(strip, nullptr);
    const TickerGrid::FieldWidths columns = strip->columnWidths();
    ASSERT_TRUE(columns.showsValue());
    EXPECT_EQ(columns.showsSecondary(), c.change) << "flank " << row->rowLayout().right.width() << " pt";
    EXPECT_GE(strip->gridChoice().shown, 2);
    EXPECT_GE(strip->cellFontSize(), TickerGrid::minimumFontSize);

    const TickerCellFonts fonts(strip->cellFontSize());
    const QList<TickerCellContent> &cells = strip->cellContents();
    ASSERT_EQ(cells.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TickerLine &line = lines[i];
        const TickerCellContent &cell = cells[i];
        const std::string symbol = line.symbol().toStdString();
        switch (line.kind()) {
        case SlotKind::Weather:
            // The reading, in a column that holds it.
            if (columns.showsSecondary()) {
                EXPECT_EQ(cell.secondary, line.secondaryText()) << symbol;
                EXPECT_LE(fonts.secondary().width(*line.secondaryText()), columns.secondary + 1e-9) << symbol;
            } else {
                EXPECT_EQ(cell.value, line.secondaryText()) << symbol;
                EXPECT_LE(fonts.value().width(cell.value), columns.valueColumn() + 1e-9) << symbol;
            }
            break;
        case SlotKind::System:
            EXPECT_EQ(cell.value, line.valueText()) << symbol;
            break;
        default:
            EXPECT_EQ(cell.value, line.valueText()) << symbol;
            EXPECT_LE(fonts.value().width(cell.value), columns.valueColumn() + 1e-9) << symbol;
            if (c.change) {
                EXPECT_EQ(cell.secondary, line.secondaryText()) << symbol;
            }
            break;
        }
    }
    // The cells stand inside the flank, clear of the notch inset.
    const QRectF flank(QPointF(0, 0), row->rowLayout().right.size());
    const QList<QRectF> rects = strip->pageCellRects(flank);
    ASSERT_FALSE(rects.isEmpty());
    for (const QRectF &rect : rects) {
        EXPECT_GE(rect.left(), flank.left() + strip->notchInset() - 0.5);
        EXPECT_LE(rect.right(), flank.right() + 0.5);
    }
}

constexpr ScreenCase fullHd{"FullHd", 1920, 1};
constexpr ScreenCase uhdAt200{"UhdAt200", 1920, 2};
constexpr ScreenCase wxga768{"Wxga768", 1366, 1};
constexpr ScreenCase fullHdAt125{"FullHdAt125", 1536, 1.25};
constexpr ScreenCase wxga768At125{"Wxga768At125", 1092.8, 1.25};
constexpr ScreenCase fullHdAt200{"FullHdAt200", 960, 2};

QList<TickerLine> parisTemp()
{
    return {weather(u"PARIS TEMP"_s)};
}

QList<TickerLine> label36()
{
    return {weather(u"SAINT-REMY-DE-PROVENCE TEMP AND RAIN"_s)};
}

// An option contract the search offers, and a weather slot with the label the search proposes.
QList<TickerLine> option()
{
    return {TickerLine(
                TickerLine::Fields{.symbol = u"AAPL261218C00150000"_s, .priceText = u"12.35"_s, .pctText = u"-4.10"_s}),
            weather(u"PAR"_s)};
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StripRowCrowdedTest,
    testing::Values(CrowdedScreenCase{"FullHdParisTemp", fullHd, parisTemp(), true},
                    CrowdedScreenCase{"FullHdLabel36", fullHd, label36(), true},
                    CrowdedScreenCase{"FullHdOption", fullHd, option(), true},
                    CrowdedScreenCase{"UhdAt200ParisTemp", uhdAt200, parisTemp(), true},
                    CrowdedScreenCase{"UhdAt200Label36", uhdAt200, label36(), true},
                    CrowdedScreenCase{"UhdAt200Option", uhdAt200, option(), true},
                    // Too narrow for the change: the weather cell's reading takes the value's place.
                    CrowdedScreenCase{"Wxga768ParisTemp", wxga768, parisTemp(), false},
                    CrowdedScreenCase{"Wxga768Label36", wxga768, label36(), false},
                    CrowdedScreenCase{"Wxga768Option", wxga768, option(), false},
                    CrowdedScreenCase{"FullHdAt125ParisTemp", fullHdAt125, parisTemp(), false},
                    CrowdedScreenCase{"FullHdAt125Label36", fullHdAt125, label36(), false},
                    CrowdedScreenCase{"FullHdAt125Option", fullHdAt125, option(), false},
                    CrowdedScreenCase{"Wxga768At125ParisTemp", wxga768At125, parisTemp(), false},
                    CrowdedScreenCase{"Wxga768At125Label36", wxga768At125, label36(), false},
                    CrowdedScreenCase{"Wxga768At125Option", wxga768At125, option(), false},
                    CrowdedScreenCase{"FullHdAt200ParisTemp", fullHdAt200, parisTemp(), false},
                    CrowdedScreenCase{"FullHdAt200Label36", fullHdAt200, label36(), false},
                    CrowdedScreenCase{"FullHdAt200Option", fullHdAt200, option(), false}),
    [](const testing::TestParamInfo<CrowdedScreenCase> &param) { return std::string(param.param.name); });

TEST_F(StripRowTest, FlankOutlineRoundsOnlyTheOuterBottomCorner)
{
    const QRectF rect(0, 0, 100, 32);
    const QPainterPath left = StripRow::flankOutline(rect, NotchEdge::Trailing, 12);
    EXPECT_FALSE(left.contains(QPointF(0.5, 31.5)));
    EXPECT_TRUE(left.contains(QPointF(99.5, 31.5)));
    EXPECT_TRUE(left.contains(QPointF(0.5, 0.5)));
    const QPainterPath right = StripRow::flankOutline(rect, NotchEdge::Leading, 12);
    EXPECT_TRUE(right.contains(QPointF(0.5, 31.5)));
    EXPECT_FALSE(right.contains(QPointF(99.5, 31.5)));
    EXPECT_EQ(StripRow::flankOutline(rect, NotchEdge::Leading, 0).boundingRect(), rect);
}

} // namespace
