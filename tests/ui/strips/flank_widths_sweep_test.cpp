// Two ticker flanks of unequal widths over the whole space: the widths the user sets in the
// asymmetric layout, screens from 1024 × 768 to 3840 × 2160 at 100 to 200 % and 3000 × 2000 at
// 175 and 200 %, strips 26, 32 and 44 points high, the first-launch list with slots of every kind,
// one to six slots a page, paged and as a marquee. The flanks' sizes come from the program's own
// geometry (the panel's frame, its window in whole points, the row inside it) with the settings
// the user sets, and what a flank shows is taken from what it draws.
//
// Wherever either flank laid out alone, beside news, shows a line's reading, that line comes
// round with its reading on the one flank that holds it; no line is held twice; a flank that
// shows no reading holds no line; where both flanks show readings at 8 points or more, they share
// the lines in two lanes as flanks always have, of one size where they are of one width, the
// wider keeping what it shows beside a flank of its own width. A step of one width's slider
// leaves the other flank as it was.
#include "ui/strips/strip_row.h"

#include "core/models/notch_geometry.h"
#include "core/models/panel_frame.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/components/shader_driver.h"
#include "ui/strips/ticker_cell.h"
#include "ui/strips/ticker_plan.h"
#include "ui/strips/ticker_strip.h"

#include "strip_sweep_support.h"
#include "strip_test_env.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using namespace StripSweep;

// The per-side width factors of the asymmetric layout, as the settings' sliders set them.
struct Widths
{
    double left;
    double right;
};

std::string nameOf(const Widths &widths)
{
    std::ostringstream name;
    name << "left " << std::lround(widths.left * 100) << " %, right " << std::lround(widths.right * 100) << " %";
    return name.str();
}

// A slider's steps: 3 to 100 %, those below the least the layout takes included.
std::vector<double> sliderSteps()
{
    std::vector<double> steps;
    for (int percent = 3; percent <= 100; ++percent)
        steps.push_back(percent / 100.0);
    return steps;
}

// The sanitizers' build runs this code some thirty times slower: its sweep of every layout takes
// every fifth step, which still meets each way a plan can go; the ordinary build takes them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr int sweptStride = 5;
#else
constexpr int sweptStride = 1;
#endif

// Where the other slider stands while one moves.
constexpr double spread[] = {0.05, 0.1, 0.2, 0.35, 0.5, 0.7, 1.0};

// One slider in every step against the spread of the other, on both sides, and both alike at
// every step.
std::vector<Widths> sweptWidths()
{
    std::vector<Widths> result;
    const std::vector<double> steps = sliderSteps();
    for (std::size_t i = 0; i < steps.size(); i += sweptStride) {
        const double step = steps[i];
        for (const double other : spread) {
            result.push_back({step, other});
            result.push_back({other, step});
        }
        result.push_back({step, step});
    }
    return result;
}

// The flanks of the row on `info` with these widths, as the program lays it out: the panel's
// frame, its window in whole points and the row inside it.
RowLayout rowOn(const ScreenInfo &info, const Widths &widths)
{
    Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), true);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), widths.left);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), widths.right);
    const QRect window = PanelFrame::window(PanelFrame::frame(info, false, 0));
    return computeRowLayout(window.width(), NotchGeometry::measure(info), false);
}

QRectF frameOf(QSizeF size)
{
    return QRectF(QPointF(0, 0), size);
}

FlankLayout flankOf(QSizeF size, NotchEdge edge)
{
    return FlankLayout{size.width(), size.height(), edge, RowLayout::collapsedOuterRadius, true};
}

// What two ticker flanks show together, taken from what they draw: no line is held twice, a
// flank that shows no reading holds no line, and each line of `aloneShown` (those that either
// flank shows laid out alone) comes round with its reading on the flank that holds it; where
// there are any, every line is held. Returns the lines shown.
// `where` names the layout, for a failure only: a sweep makes millions.
QSet<int> checkTogether(const TickerStrip &left, const TickerStrip &right, const QSet<int> &aloneShown, int total,
                        const std::function<std::string()> &where)
{
    QList<int> holder(total, -1);
    QSet<int> shown;
    for (const TickerStrip *strip : {&left, &right}) {
        const int side = strip == &left ? 0 : 1;
        const char *name = side == 0 ? "left" : "right";
        const TickerPaging::Range held = strip->plan().share;
        const QList<int> shows = shownLines(*strip, frameOf(QSizeF(strip->layout().width, strip->layout().height)));
        if (shows.isEmpty()) {
            EXPECT_TRUE(held.isEmpty()) << where() << ", " << name << ": " << held.size()
                                        << " lines on a flank that shows no reading";
        }
        for (int i = held.start; i < held.end; ++i) {
            EXPECT_EQ(holder.value(i, -1), -1) << where() << ": line " << i << " held twice";
            if (i < total)
                holder[i] = side;
        }
        for (const int i : shows)
            shown.insert(i);
    }
    for (const int i : aloneShown) {
        EXPECT_TRUE(shown.contains(i)) << where() << ": line " << i << " (held "
                                       << (holder[i] < 0        ? "nowhere"
                                               : holder[i] == 0 ? "left"
                                                                : "right")
                                       << ") shows its reading nowhere";
    }
    if (!aloneShown.isEmpty()) {
        for (int i = 0; i < total; ++i)
            EXPECT_NE(holder[i], -1) << where() << ": line " << i << " held nowhere";
    }
    return shown;
}

// Unequal widths the main sweep of whole rows takes: one side 5 to 70 %, the other 100 %.
std::vector<Widths> unequalWidths()
{
    std::vector<Widths> result;
    for (const double narrow : {0.05, 0.1, 0.2, 0.3, 0.35, 0.7}) {
        result.push_back({narrow, 1});
        result.push_back({1, narrow});
    }
    return result;
}

// A flank that shows no reading: whatever it shows stands whole inside it, clear of the notch
// inset.
void checkNothingCut(const StripRow &row, StripRow::Side side, const std::string &where)
{
    const auto *strip = qobject_cast<TickerStrip *>(row.strip(side));
    ASSERT_NE(strip, nullptr) << where;
    const QRectF flank(QPointF(0, 0),
                       (side == StripRow::Side::A ? row.rowLayout().left : row.rowLayout().right).size());
    const QRectF content = side == StripRow::Side::A ? flank.adjusted(0, 0, -strip->notchInset(), 0)
                                                     : flank.adjusted(strip->notchInset(), 0, 0, 0);
    const TickerCellFonts fonts(std::max(strip->cellFontSize(), 1.0));
    const QList<QRectF> rects = strip->pageCellRects(flank);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        EXPECT_TRUE(content.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rects[i]))
            << where << ": cell " << i << " at " << rects[i].left() << "…" << rects[i].right() << " leaves "
            << content.left() << "…" << content.right();
        EXPECT_LE(TickerCell::size(strip->cellContents()[i], fonts).width(), rects[i].width() + 1e-9)
            << where << ": cell " << i;
    }
}

// The lines the ticker flank `side` of `row` shows with their readings, as it draws them.
QList<int> shownOn(const StripRow &row, StripRow::Side side)
{
    const auto *strip = qobject_cast<TickerStrip *>(row.strip(side));
    if (!strip)
        return {};
    return shownLines(*strip,
                      frameOf((side == StripRow::Side::A ? row.rowLayout().left : row.rowLayout().right).size()));
}

// Checks the ticker flank `side` as checkFlank() does where it shows readings (at whatever size
// it draws them), else that nothing of it is cut; returns what it laid out where it shows any.
std::optional<Laid> checkAnyFlank(const StripRow &row, StripRow::Side side, const std::string &where)
{
    if (!shownOn(row, side).isEmpty())
        return checkFlank(row, side, where, TickerGrid::fallbackFontFloor);
    checkNothingCut(row, side, where);
    return std::nullopt;
}

int fields(const Laid &laid)
{
    return laid.columns.showsSecondary() ? 3 : laid.columns.showsValue() ? 2 : 1;
}

std::string where(const Screen &screen, double height, const Widths &widths, const StripRow &row, const ListCase &list,
                  int count)
{
    std::ostringstream at;
    at << nameOf(screen) << ", " << height << " pt, " << nameOf(widths) << " (" << row.rowLayout().left.width() << " | "
       << row.rowLayout().right.width() << "), " << list.name << ", " << count << " a page";
    return at.str();
}

// A flank of every kind the sweeps need: the lines it shows laid out alone, and its page.
struct Alone
{
    QSet<int> shown;
    TickerPlan::Flank plan;
};

// Lays out `lines` on flanks of `size` through `strip`, as the program draws a plan.
class Planner
{
public:
    explicit Planner(StripTestEnv &env) : m_left(env.context()), m_right(env.context()), m_alone(env.context()) { }

    // The flanks of `left` and `right` size planned together.
    void plan(const QList<TickerLine> &lines, QSizeF left, QSizeF right, const TickerPlan::Settings &settings)
    {
        const QList<TickerPlan::Flank> plan = TickerPlan::plan(lines, {left, right}, settings, m_measures);
        m_left.setLayout(flankOf(left, NotchEdge::Trailing));
        m_right.setLayout(flankOf(right, NotchEdge::Leading));
        m_left.setPlan(lines, plan[0]);
        m_right.setPlan(lines, plan[1]);
    }
    // A flank of `size` alone, beside news.
    Alone alone(const QList<TickerLine> &lines, QSizeF size, NotchEdge edge, const TickerPlan::Settings &settings)
    {
        const TickerPlan::Flank plan = TickerPlan::plan(lines, {size}, settings, m_measures).constFirst();
        m_alone.setLayout(flankOf(size, edge));
        m_alone.setPlan(lines, plan);
        const QList<int> shown = shownLines(m_alone, frameOf(size));
        return {QSet<int>(shown.begin(), shown.end()), plan};
    }

    const TickerStrip &left() const { return m_left; }
    const TickerStrip &right() const { return m_right; }

private:
    TickerPlan::Measures m_measures;
    TickerStrip m_left;
    TickerStrip m_right;
    TickerStrip m_alone;
};

class FlankWidthsTest : public testing::Test
{
protected:
    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
    NotchGeometry geometry;

    static void settle() { QCoreApplication::processEvents(); }

    // A row on `info` with these sides, sized as the host panel sizes it.
    std::unique_ptr<StripRow> rowOf(const ScreenInfo &info, SideMode left, SideMode right)
    {
        Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), left);
        Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), right);
        geometry.update(info);
        const QRect window = PanelFrame::window(PanelFrame::frame(info, false, 0));
        auto row = std::make_unique<StripRow>(env.context(), shader, geometry);
        row->resize(window.width(), std::max(1, int(std::ceil(geometry.islandHeight()))));
        row->show();
        settle();
        return row;
    }
};

// A slider moves only its own flank: the window around the row is rounded to whole points, but
// the other flank keeps its width to the last fraction, and the island stays in the middle of the
// screen.
class SliderStepTest : public FlankWidthsTest, public testing::WithParamInterface<double>
{ };

TEST_P(SliderStepTest, OneSlidersStepLeavesTheOtherFlankAsItWas)
{
    const double scale = GetParam();
    for (const Screen &screen : screensAt(scale)) {
        const ScreenInfo info = TestScreens::plainMonitor(screen.width / scale, scale);
        for (const bool fullNotch : {true, false}) {
            // A simulated island, or a plain monitor's notch of no width.
            Prefs::setValue(SettingsKeys::fennerwhiskFullNotchEnabled(), fullNotch);
            for (const double fixed : spread) {
                std::optional<double> left;
                std::optional<double> right;
                for (const double step : sliderSteps()) {
                    const std::string where = nameOf(screen) + (fullNotch ? ", island" : ", no island") + ", other " +
                        std::to_string(fixed) + ", step " + std::to_string(step);
                    const RowLayout moveLeft = rowOn(info, {step, fixed});
                    if (!right)
                        right = moveLeft.right.width();
                    EXPECT_EQ(moveLeft.right.width(), *right) << where << ": the left slider moved the right flank";
                    const RowLayout moveRight = rowOn(info, {fixed, step});
                    if (!left)
                        left = moveRight.left.width();
                    EXPECT_EQ(moveRight.left.width(), *left) << where << ": the right slider moved the left flank";
                    // The notch's middle, on the screen: off the screen's middle by no more than
                    // the window's rounding, half a point of its place and a quarter of its width.
                    for (const Widths &widths : {Widths{step, fixed}, Widths{fixed, step}}) {
                        const RowLayout layout = rowOn(info, widths);
                        const QRect window = PanelFrame::window(PanelFrame::frame(info, false, 0));
                        const double middle = window.left() + layout.gap.center().x();
                        EXPECT_NEAR(middle, info.frame.center().x(), 0.75) << where;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, SliderStepTest, testing::Values(1.0, 1.25, 1.5, 1.75, 2.0),
                         [](const testing::TestParamInfo<double> &param) {
                             return "At" + std::to_string(int(std::lround(param.param * 100)));
                         });

// Layouts found blank, halved or doubled, through the row the program builds from the settings:
// every line comes round with its reading on one flank, and a flank without one holds none.
struct RowCase
{
    const char *name;
    Screen screen;
    Widths widths;
    TickerDisplayMode mode;
    qint64 count; // slots a page
    double stripHeight = 32;
    Reads reads{};
    QList<WatchEntry> added{}; // after the first-launch list
    bool oneSlot = false; // the list's first slot alone
};

void PrintTo(const RowCase &param, std::ostream *os)
{
    *os << param.name;
}

class FlankPlanRowsTest : public FlankWidthsTest, public testing::WithParamInterface<RowCase>
{ };

TEST_P(FlankPlanRowsTest, EveryLineComesRoundOnOneFlank)
{
    const RowCase &param = GetParam();
    const ScreenInfo info = TestScreens::plainMonitor(param.screen.width / param.screen.scale, param.screen.scale);
    Prefs::setValue(SettingsKeys::fennerwhiskSimulatedIslandHeight(), param.stripHeight);
    Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), true);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), param.widths.left);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), param.widths.right);
    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), param.count);
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), param.mode);
    QList<TickerLine> lines = linesOf({"List", false, param.added, param.reads});
    if (param.oneSlot)
        lines = lines.mid(0, 1);
    const int total = int(lines.size());

    // What each flank shows alone, beside news.
    QSet<int> aloneShown;
    for (const StripRow::Side side : {StripRow::Side::A, StripRow::Side::B}) {
        const std::unique_ptr<StripRow> alone = side == StripRow::Side::A
            ? rowOf(info, SideMode::Strip, SideMode::News)
            : rowOf(info, SideMode::News, SideMode::Strip);
        alone->setTickers(lines);
        const auto *strip = qobject_cast<TickerStrip *>(alone->strip(side));
        ASSERT_NE(strip, nullptr);
        const RowLayout layout = alone->rowLayout();
        for (const int i : shownLines(*strip, frameOf((side == StripRow::Side::A ? layout.left : layout.right).size())))
            aloneShown.insert(i);
    }
    ASSERT_FALSE(aloneShown.isEmpty()) << "no flank shows a reading even alone";

    const std::unique_ptr<StripRow> both = rowOf(info, SideMode::Strip, SideMode::Strip);
    both->setTickers(lines);
    const auto *left = qobject_cast<TickerStrip *>(both->strip(StripRow::Side::A));
    const auto *right = qobject_cast<TickerStrip *>(both->strip(StripRow::Side::B));
    ASSERT_TRUE(left && right);
    const std::string where = std::string(param.name) + " (" + std::to_string(both->rowLayout().left.width()) + " | " +
        std::to_string(both->rowLayout().right.width()) + ")";
    const QSet<int> shown = checkTogether(*left, *right, aloneShown, total, [&] { return where; });
    EXPECT_EQ(shown.size(), aloneShown.size()) << where;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlankPlanRowsTest,
    testing::Values(
        RowCase{"Both25At1024Strip26OneAPage", {1024, 768, 1}, {0.25, 0.25}, TickerDisplayMode::Paged, 1, 26},
        RowCase{"Both50At1366At200HighLowFahrenheit",
                {1366, 768, 2},
                {0.5, 0.5},
                TickerDisplayMode::Paged,
                2,
                32,
                {imperialUnits, std::nullopt, Day::Harsh},
                {weatherSlot(QStringLiteral("PAR"), WeatherMetric::TempMinMax)}},
        RowCase{"Left5Right28At1024Strip26", {1024, 768, 1}, {0.05, 0.28}, TickerDisplayMode::Paged, 1, 26},
        RowCase{"Left7Right68At1024At200", {1024, 768, 2}, {0.07, 0.68}, TickerDisplayMode::Paged, 1, 26},
        RowCase{"Left8Right68At1024At200", {1024, 768, 2}, {0.08, 0.68}, TickerDisplayMode::Paged, 1, 26},
        RowCase{"Left10Right68At1024At200", {1024, 768, 2}, {0.1, 0.68}, TickerDisplayMode::Paged, 1, 26},
        RowCase{"MarqueeLeft5At1366", {1366, 768, 1}, {0.05, 1}, TickerDisplayMode::Marquee, 2},
        RowCase{"MarqueeRight5At1366", {1366, 768, 1}, {1, 0.05}, TickerDisplayMode::Marquee, 2},
        RowCase{"MarqueeLeft5At1024At200", {1024, 768, 2}, {0.05, 1}, TickerDisplayMode::Marquee, 2},
        RowCase{"MarqueeRight5At1024At200", {1024, 768, 2}, {1, 0.05}, TickerDisplayMode::Marquee, 2},
        RowCase{"OneSlot", {1920, 1080, 1}, {0.35, 0.35}, TickerDisplayMode::Paged, 2, 32, {}, {}, true},
        RowCase{"OneSlotInTheMarquee", {1920, 1080, 1}, {0.35, 0.35}, TickerDisplayMode::Marquee, 2, 32, {}, {}, true},
        RowCase{"Left5At1366", {1366, 768, 1}, {0.05, 1}, TickerDisplayMode::Paged, 2},
        RowCase{"Right30At1024At125", {1024, 768, 1.25}, {1, 0.3}, TickerDisplayMode::Paged, 3}),
    [](const testing::TestParamInfo<RowCase> &param) { return std::string(param.param.name); });

// Layouts where a flank too narrow for one reading held half the first-launch list, which was
// then shown nowhere: it holds none, and the other flank shows every line with its reading, laid
// out as beside news.
struct HandOverCase
{
    const char *name;
    Screen screen;
    Widths widths;
    qint64 count; // slots a page
    bool systemShown;
    // The narrow flank shows no reading even alone; else it shows some at a small size, and the
    // two flanks share the lines.
    bool handsOver = true;
};

void PrintTo(const HandOverCase &param, std::ostream *os)
{
    *os << param.name;
}

class FlankHandOverTest : public FlankWidthsTest, public testing::WithParamInterface<HandOverCase>
{ };

TEST_P(FlankHandOverTest, TheFlankWithRoomShowsEveryLine)
{
    const HandOverCase &param = GetParam();
    const ScreenInfo info = TestScreens::plainMonitor(param.screen.width / param.screen.scale, param.screen.scale);
    Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), true);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), param.widths.left);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), param.widths.right);
    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), param.count);
    const QList<TickerLine> lines =
        linesOf({param.systemShown ? "FirstLaunchWithSystem" : "FirstLaunch", param.systemShown, {}});
    const StripRow::Side wide = param.widths.left > param.widths.right ? StripRow::Side::A : StripRow::Side::B;
    const StripRow::Side narrow = wide == StripRow::Side::A ? StripRow::Side::B : StripRow::Side::A;

    const std::unique_ptr<StripRow> alone = wide == StripRow::Side::A ? rowOf(info, SideMode::Strip, SideMode::News)
                                                                      : rowOf(info, SideMode::News, SideMode::Strip);
    alone->setTickers(lines);
    const Laid besideNews = checkFlank(*alone, wide, "alone");
    const QList<int> aloneShown = shownOn(*alone, wide);
    const std::unique_ptr<StripRow> both = rowOf(info, SideMode::Strip, SideMode::Strip);
    both->setTickers(lines);
    settle();

    const auto *narrower = qobject_cast<TickerStrip *>(both->strip(narrow));
    const auto *wider = qobject_cast<TickerStrip *>(both->strip(wide));
    ASSERT_TRUE(narrower && wider);
    if (param.handsOver) {
        EXPECT_TRUE(narrower->laneLines().isEmpty());
        EXPECT_TRUE(narrower->pageCellRects(QRectF(QPointF(), QSizeF(narrower->layout().width, 30))).isEmpty());
        EXPECT_EQ(wider->laneLines(), lines);
        const Laid laid = checkFlank(*both, wide, "beside tickers");
        EXPECT_EQ(laid.choice, besideNews.choice);
        EXPECT_EQ(laid.columns, besideNews.columns);
        EXPECT_EQ(laid.size, besideNews.size);
    } else {
        EXPECT_LT(narrower->cellFontSize(), TickerGrid::minimumFontSize);
        EXPECT_FALSE(narrower->laneLines().isEmpty());
        EXPECT_FALSE(shownOn(*both, narrow).isEmpty());
        EXPECT_EQ(narrower->laneLines().size() + wider->laneLines().size(), lines.size());
    }
    const auto *left = qobject_cast<TickerStrip *>(both->strip(StripRow::Side::A));
    const auto *right = qobject_cast<TickerStrip *>(both->strip(StripRow::Side::B));
    checkTogether(*left, *right, QSet<int>(aloneShown.begin(), aloneShown.end()), int(lines.size()),
                  [] { return std::string("beside tickers"); });
}

INSTANTIATE_TEST_SUITE_P(Table, FlankHandOverTest,
                         testing::Values(HandOverCase{"Left5At1366", {1366, 768, 1}, {0.05, 1}, 2, false},
                                         HandOverCase{"Right5At1366", {1366, 768, 1}, {1, 0.05}, 3, true},
                                         HandOverCase{"Left5At1920", {1920, 1080, 1}, {0.05, 1}, 3, true},
                                         HandOverCase{"Right5At1920", {1920, 1080, 1}, {1, 0.05}, 2, false},
                                         HandOverCase{"Left10At1024", {1024, 768, 1}, {0.1, 1}, 2, false},
                                         HandOverCase{"Right10At1024", {1024, 768, 1}, {1, 0.1}, 3, true},
                                         HandOverCase{"Left20At1280", {1280, 800, 1}, {0.2, 1}, 2, false, false},
                                         HandOverCase{"Right20At1366At125", {1366, 768, 1.25}, {1, 0.2}, 3, true},
                                         HandOverCase{"Left30At1280At150", {1280, 800, 1.5}, {0.3, 1}, 2, true, false},
                                         HandOverCase{"Right30At1024At125", {1024, 768, 1.25}, {1, 0.3}, 3, false}),
                         [](const testing::TestParamInfo<HandOverCase> &param) {
                             return std::string(param.param.name);
                         });

class FlankWidthsSweepTest : public FlankWidthsTest, public testing::WithParamInterface<Space>
{ };

// The lists of the main sweep with their weather slots all together, on the day of the widest
// readings: every metric alone, and each on a mild day, is the main sweep's part, which lays
// out one flank alone and both of one width.
QList<ListCase> flankLists()
{
    QList<ListCase> result = lists();
    result.removeIf([](const ListCase &list) {
        const bool weather = list.name.starts_with("Weather");
        return weather && (!list.name.starts_with("WeatherAll") || list.reads.day != Day::Harsh);
    });
    return result;
}

TEST_P(FlankWidthsSweepTest, TheWiderFlankKeepsWhatItShowsAlone)
{
    const Screen &screen = GetParam().screen;
    const double height = GetParam().stripHeight;
    const ScreenInfo info = TestScreens::plainMonitor(screen.width / screen.scale, screen.scale);
    const QList<ListCase> cases = flankLists();
    QList<QList<TickerLine>> lines;
    for (const ListCase &list : cases)
        lines.append(linesOf(list));
    std::vector<Widths> widths = unequalWidths();
    widths.push_back({0.35, 0.35});

    Prefs::setValue(SettingsKeys::fennerwhiskSimulatedIslandHeight(), height);
    for (const Widths &w : widths) {
        Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), true);
        Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), w.left);
        Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), w.right);
        const bool equal = w.left == w.right;
        const StripRow::Side wide = w.left > w.right ? StripRow::Side::A : StripRow::Side::B;
        // What the wider flank lays out alone, with news on the other side. The rows follow
        // the side settings: one row at a time.
        std::map<std::pair<int, qsizetype>, std::optional<Laid>> single;
        std::map<std::pair<int, qsizetype>, QList<int>> singleShown;
        {
            const std::unique_ptr<StripRow> alone = wide == StripRow::Side::A
                ? rowOf(info, SideMode::Strip, SideMode::News)
                : rowOf(info, SideMode::News, SideMode::Strip);
            for (int count = 1; count <= TickerGrid::maxSlots; ++count) {
                Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(count));
                settle();
                for (qsizetype l = 0; l < cases.size(); ++l) {
                    alone->setTickers(lines[l]);
                    single[std::pair(count, l)] =
                        checkAnyFlank(*alone, wide, where(screen, height, w, *alone, cases[l], count) + ", alone");
                    singleShown[std::pair(count, l)] = shownOn(*alone, wide);
                }
            }
        }

        const std::unique_ptr<StripRow> both = rowOf(info, SideMode::Strip, SideMode::Strip);
        const RowLayout layout = both->rowLayout();
        ASSERT_EQ(equal, layout.left.width() == layout.right.width()) << nameOf(w);
        for (int count = 1; count <= TickerGrid::maxSlots; ++count) {
            Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(count));
            settle();
            for (qsizetype l = 0; l < cases.size(); ++l) {
                const std::string at = where(screen, height, w, *both, cases[l], count);
                both->setTickers(lines[l]);
                const std::optional<Laid> left = checkAnyFlank(*both, StripRow::Side::A, at + ", left");
                const std::optional<Laid> right = checkAnyFlank(*both, StripRow::Side::B, at + ", right");
                const std::optional<Laid> &alone = single[std::pair(count, l)];
                const QList<int> &aloneShown = singleShown[std::pair(count, l)];
                checkTogether(*qobject_cast<TickerStrip *>(both->strip(StripRow::Side::A)),
                              *qobject_cast<TickerStrip *>(both->strip(StripRow::Side::B)),
                              QSet<int>(aloneShown.begin(), aloneShown.end()), int(lines[l].size()),
                              [&] { return at; });
                if (equal) {
                    const auto *a = qobject_cast<TickerStrip *>(both->strip(StripRow::Side::A));
                    const auto *b = qobject_cast<TickerStrip *>(both->strip(StripRow::Side::B));
                    EXPECT_EQ(left.has_value(), right.has_value()) << at;
                    EXPECT_EQ(a->cellFontSize(), b->cellFontSize()) << at;
                    EXPECT_EQ(a->columnWidths(), b->columnWidths()) << at;
                    EXPECT_EQ(a->gridChoice(), b->gridChoice()) << at;
                    continue;
                }
                if (!alone)
                    continue;
                const std::optional<Laid> &shared = wide == StripRow::Side::A ? left : right;
                ASSERT_TRUE(shared) << at << ": the wider flank has no room beside a ticker flank";
                // A lane holds about half the lines: its page has no more slots than that.
                const auto *strip = qobject_cast<TickerStrip *>(both->strip(wide));
                const int laneSlots = TickerGrid::slotCount(count, int(strip->laneLines().size()));
                const std::string wider = at + ", the wider flank beside tickers against alone";
                EXPECT_GE(shared->choice.shown, std::min(alone->choice.shown, laneSlots)) << wider;
                EXPECT_GE(fields(*shared), fields(*alone)) << wider;
                EXPECT_TRUE(shared->change || !alone->change) << wider;
                // A lane of fewer lines than the page has slots may give a point of its size
                // for a change the flank did not show alone, as any page gives its size first.
                if (fields(*shared) == fields(*alone)) {
                    EXPECT_GE(shared->size, alone->size) << wider;
                }
            }
        }
    }
}

STRIP_SWEEP_SPACES(FlankWidthsSweepTest);

// The row plans both ticker flanks at once, as they stand in it, and each draws its part.
TEST_F(FlankWidthsTest, TheRowPlansBothTickerFlanksAtOnce)
{
    const ScreenInfo info = TestScreens::plainMonitor(1366, 1);
    Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), true);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), 0.37);
    const std::unique_ptr<StripRow> row = rowOf(info, SideMode::Strip, SideMode::Strip);
    const QList<TickerLine> lines = linesOf({"FirstLaunchWithSystem", true, {}});
    row->setTickers(lines);
    TickerPlan::Measures measures;
    for (const TickerDisplayMode mode : {TickerDisplayMode::Paged, TickerDisplayMode::Marquee}) {
        Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), mode);
        settle();
        for (double factor = 0.03; factor <= 0.6; factor += 0.03) {
            Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), factor);
            geometry.update(info);
            row->resize(PanelFrame::window(PanelFrame::frame(info, false, 0)).width(), row->height());
            settle();
            const RowLayout layout = row->rowLayout();
            const QList<TickerPlan::Flank> plan = TickerPlan::plan(lines, {layout.left.size(), layout.right.size()},
                                                                   TickerPlan::Settings::read(), measures);
            const auto *left = qobject_cast<TickerStrip *>(row->strip(StripRow::Side::A));
            const auto *right = qobject_cast<TickerStrip *>(row->strip(StripRow::Side::B));
            ASSERT_TRUE(left && right);
            EXPECT_EQ(left->plan(), plan[0]) << factor;
            EXPECT_EQ(right->plan(), plan[1]) << factor;
            EXPECT_EQ(left->displayMode(), mode);
        }
    }
    // Switched to news beside it, the ticker flank lays itself out alone again.
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::News);
    settle();
    const auto *right = qobject_cast<TickerStrip *>(row->strip(StripRow::Side::B));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->laneLines(), lines);
}

// Every layout with tickers on both sides: one slider in every step against a spread of the
// other and both alike, each screen of a scale, every strip height, lists with slots of every
// kind, one to six slots a page and the marquee.
class FlankPlanSweepTest : public FlankWidthsTest, public testing::WithParamInterface<Space>
{ };

// The lists swept at every width: the first-launch list with its system slots hidden and shown,
// with every weather metric on the day of the widest readings in both unit systems, with a long
// label, the longest social noun, an option and a position.
QList<ListCase> sweptLists()
{
    QList<ListCase> result = flankLists();
    result.removeIf([](const ListCase &list) {
        const std::string &name = list.name;
        return name.starts_with("ParisTemp") || (name.starts_with("Social") && !name.starts_with("SocialNoun26"));
    });
    return result;
}

TEST_P(FlankPlanSweepTest, EveryLineComesRoundOnOneFlank)
{
    const Screen &screen = GetParam().screen;
    const double height = GetParam().stripHeight;
    const ScreenInfo info = TestScreens::plainMonitor(screen.width / screen.scale, screen.scale);
    const QList<ListCase> cases = sweptLists();
    const std::vector<Widths> widths = sweptWidths();
    Planner planner(env);
    qint64 layouts = 0;
    qint64 handedOver = 0;

    Prefs::setValue(SettingsKeys::fennerwhiskSimulatedIslandHeight(), height);
    std::vector<std::pair<QSizeF, QSizeF>> sizes;
    sizes.reserve(widths.size());
    for (const Widths &w : widths) {
        const RowLayout layout = rowOn(info, w);
        sizes.emplace_back(layout.left.size(), layout.right.size());
    }
    for (const ListCase &list : cases) {
        const QList<TickerLine> lines = linesOf(list);
        const int total = int(lines.size());
        for (const int count : {1, 2, 3, 4, 6, 0}) {
            // 0: the marquee, which pages nothing.
            const TickerPlan::Settings settings{std::max(count, 1),
                                                count == 0 ? TickerDisplayMode::Marquee : TickerDisplayMode::Paged};
            std::map<std::pair<double, bool>, Alone> alone;
            const auto aloneOn = [&](QSizeF size, NotchEdge edge) -> const Alone & {
                const auto key = std::pair(size.width(), edge == NotchEdge::Trailing);
                auto found = alone.find(key);
                if (found == alone.end())
                    found = alone.emplace(key, planner.alone(lines, size, edge, settings)).first;
                return found->second;
            };
            for (std::size_t i = 0; i < widths.size(); ++i) {
                const auto &[left, right] = sizes[i];
                const Alone &aloneLeft = aloneOn(left, NotchEdge::Trailing);
                const Alone &aloneRight = aloneOn(right, NotchEdge::Leading);
                planner.plan(lines, left, right, settings);
                const auto where = [&] {
                    return nameOf(GetParam()) + ", " + nameOf(widths[i]) + " (" + std::to_string(left.width()) + " | " +
                        std::to_string(right.width()) + "), " + list.name + ", " +
                        (count == 0 ? std::string("marquee") : std::to_string(count) + " a page");
                };
                checkTogether(planner.left(), planner.right(), aloneLeft.shown + aloneRight.shown, total, where);
                ++layouts;
                const TickerPlan::Flank &a = planner.left().plan();
                const TickerPlan::Flank &b = planner.right().plan();
                if (a.share.isEmpty() != b.share.isEmpty())
                    ++handedOver;
                // Flanks of one size lay out alike.
                if (left == right && !a.share.isEmpty() && !b.share.isEmpty()) {
                    EXPECT_EQ(a.page, b.page) << where();
                }
                // Both showing readings at a size that counts: the two lanes, as ever.
                const auto counts = [](const Alone &flank) {
                    return flank.plan.form == TickerDisplayMode::Marquee ||
                        flank.plan.page.fontSize >= TickerGrid::minimumFontSize;
                };
                if (total > 1 && aloneLeft.shown.size() == total && aloneRight.shown.size() == total &&
                    counts(aloneLeft) && counts(aloneRight)) {
                    EXPECT_EQ(a.share, TickerPaging::laneRange(total, 0, 2)) << where();
                    EXPECT_EQ(b.share, TickerPaging::laneRange(total, 1, 2)) << where();
                }
            }
        }
    }
    EXPECT_GT(handedOver, 0) << "no layout handed one flank's lines to the other";
    RecordProperty("layouts", std::to_string(layouts));
}

STRIP_SWEEP_SPACES(FlankPlanSweepTest);

} // namespace
