// The plan of ticker flanks: which lines each of two flanks holds and how it lays them out, from
// what each shows of them laid out alone.
#include "ui/strips/ticker_plan.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include "strip_sweep_support.h"
#include "strip_test_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

using namespace StripSweep;

const ListCase firstLaunch{"FirstLaunch", false, {}};
const ListCase firstLaunchWithSystem{"FirstLaunchWithSystem", true, {}};

// The first-launch list with a long weather label after it.
const ListCase longLabel{
    "Label36", false, {weatherSlot(u"SAINT-REMY-DE-PROVENCE TEMP AND RAIN"_s, WeatherMetric::TempNow)}};

// The first slot of the first-launch list alone.
QList<TickerLine> oneSlot()
{
    return linesOf(firstLaunch).mid(0, 1);
}

// Who holds the lines.
enum class Holders { Lanes, Left, Right, Neither };

void PrintTo(Holders holders, std::ostream *os)
{
    *os << (holders == Holders::Lanes       ? "lanes"
                : holders == Holders::Left  ? "left"
                : holders == Holders::Right ? "right"
                                            : "neither");
}

Holders holders(const QList<TickerPlan::Flank> &plan, int total)
{
    const TickerPaging::Range &left = plan[0].share;
    const TickerPaging::Range &right = plan[1].share;
    if (left.isEmpty() && right.isEmpty())
        return Holders::Neither;
    if (left.isEmpty())
        return right == TickerPaging::Range{0, total} ? Holders::Right : Holders::Lanes;
    if (right.isEmpty())
        return left == TickerPaging::Range{0, total} ? Holders::Left : Holders::Lanes;
    return Holders::Lanes;
}

struct HoldersCase
{
    const char *name;
    QSizeF left;
    QSizeF right;
    TickerDisplayMode mode;
    Holders expected;
    bool oneSlot = false;
};

void PrintTo(const HoldersCase &c, std::ostream *os)
{
    *os << c.name;
}

class TickerPlanTest : public testing::Test
{
protected:
    StripTestEnv env; // settings start at their defaults
    TickerPlan::Measures measures;

    QList<TickerPlan::Flank> planOf(const QList<TickerLine> &lines, QSizeF left, QSizeF right,
                                    TickerDisplayMode mode = TickerDisplayMode::Paged, qint64 count = 2)
    {
        return TickerPlan::plan(lines, {left, right}, {count, mode}, measures);
    }
    TickerPlan::Flank alone(const QList<TickerLine> &lines, QSizeF flank,
                            TickerDisplayMode mode = TickerDisplayMode::Paged, qint64 count = 2)
    {
        return TickerPlan::plan(lines, {flank}, {count, mode}, measures).constFirst();
    }
};

class TickerPlanHoldersTest : public TickerPlanTest, public testing::WithParamInterface<HoldersCase>
{ };

// Two flanks that both show readings split the lines; where one of them shows none, the other
// holds every line; where neither does, neither holds one. A single line is held once.
TEST_P(TickerPlanHoldersTest, EveryLineIsHeldOnceWhereAFlankShowsIt)
{
    const HoldersCase &c = GetParam();
    const QList<TickerLine> lines = c.oneSlot ? oneSlot() : linesOf(firstLaunch);
    const QList<TickerPlan::Flank> plan = planOf(lines, c.left, c.right, c.mode);
    ASSERT_EQ(plan.size(), 2);
    EXPECT_EQ(holders(plan, int(lines.size())), c.expected);
    EXPECT_EQ(plan[0].share.size() + plan[1].share.size(), c.expected == Holders::Neither ? 0 : lines.size());
    if (c.expected == Holders::Lanes) {
        EXPECT_EQ(plan[0].share, TickerPaging::laneRange(int(lines.size()), 0, 2));
        EXPECT_EQ(plan[1].share, TickerPaging::laneRange(int(lines.size()), 1, 2));
    }
    // The flank holding every line lays them out as beside news.
    if (c.expected == Holders::Left || c.expected == Holders::Right) {
        const bool left = c.expected == Holders::Left;
        EXPECT_EQ(plan[left ? 0 : 1], alone(lines, left ? c.left : c.right, c.mode));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TickerPlanHoldersTest,
    testing::Values(
        HoldersCase{"PagedOfOneWidth", {186.8, 32}, {186.8, 32}, TickerDisplayMode::Paged, Holders::Lanes},
        HoldersCase{"PagedNarrowLeft", {40, 32}, {400, 32}, TickerDisplayMode::Paged, Holders::Right},
        HoldersCase{"PagedNarrowRight", {400, 32}, {40, 32}, TickerDisplayMode::Paged, Holders::Left},
        HoldersCase{"PagedBothTooNarrow", {30, 32}, {36, 32}, TickerDisplayMode::Paged, Holders::Neither},
        HoldersCase{"MarqueeOfOneWidth", {400, 32}, {400, 32}, TickerDisplayMode::Marquee, Holders::Lanes},
        // The window of a flank 40 wide shows 26 points: no cell whole.
        HoldersCase{"MarqueeNarrowLeft", {40, 32}, {600, 32}, TickerDisplayMode::Marquee, Holders::Right},
        HoldersCase{"MarqueeNarrowRight", {600, 32}, {40, 32}, TickerDisplayMode::Marquee, Holders::Left},
        HoldersCase{"MarqueeBothTooNarrow", {40, 32}, {40, 32}, TickerDisplayMode::Marquee, Holders::Neither},
        HoldersCase{"OneSlotOfOneWidth", {186.8, 32}, {186.8, 32}, TickerDisplayMode::Paged, Holders::Left, true},
        HoldersCase{"OneSlotOnTheWider", {150, 32}, {300, 32}, TickerDisplayMode::Paged, Holders::Right, true},
        HoldersCase{"OneSlotInTheMarquee", {400, 32}, {400, 32}, TickerDisplayMode::Marquee, Holders::Left, true}),
    [](const testing::TestParamInfo<HoldersCase> &param) { return std::string(param.param.name); });

TEST_F(TickerPlanTest, WithoutLinesNoFlankHoldsAny)
{
    for (const TickerDisplayMode mode : {TickerDisplayMode::Paged, TickerDisplayMode::Marquee}) {
        const QList<TickerPlan::Flank> plan = planOf({}, {300, 32}, {300, 32}, mode);
        ASSERT_EQ(plan.size(), 2);
        EXPECT_TRUE(plan[0].share.isEmpty());
        EXPECT_TRUE(plan[1].share.isEmpty());
        EXPECT_EQ(plan[0].form, mode);
    }
}

// Below the sizes that count, a crowded flank still shows its cells whole with their values: it
// shows readings, and takes its lane.
TEST_F(TickerPlanTest, AFlankShowingReadingsBelowEightPointsTakesItsLane)
{
    const QList<TickerLine> lines = linesOf(firstLaunchWithSystem);
    std::optional<double> width;
    for (double w = 186; w >= 40 && !width; w -= 0.5) {
        const TickerPlan::Flank flank = alone(lines, {w, 26}, TickerDisplayMode::Paged, 1);
        if (flank.page.fits && flank.page.columns.showsValue() && flank.page.fontSize < TickerGrid::minimumFontSize)
            width = w;
    }
    ASSERT_TRUE(width) << "no flank laid out below 8 pt";
    const QList<TickerPlan::Flank> plan = planOf(lines, {*width, 26}, {*width, 26}, TickerDisplayMode::Paged, 1);
    EXPECT_EQ(holders(plan, int(lines.size())), Holders::Lanes) << *width;
    EXPECT_LT(plan[0].page.fontSize, TickerGrid::minimumFontSize);
    EXPECT_EQ(plan[0].page, plan[1].page);
}

// A marquee lane whose cell its flank's window cannot show whole, though the other flank's can:
// the split would lose it, so the flank that shows more holds every line.
TEST_F(TickerPlanTest, AMarqueeLaneThatWouldLoseACellHandsItsLinesOver)
{
    const QList<TickerLine> lines = linesOf(firstLaunch);
    const TickerCellFonts fonts(TickerGrid::marqueeFontSize(32));
    double widest = 0;
    double narrowest = 1e9;
    for (const TickerLine &line : lines) {
        const double width = TickerPlan::marqueeCellWidth(TickerCellContent::of(line, fonts.fontSize()), fonts);
        widest = std::max(widest, width);
        narrowest = std::min(narrowest, width);
    }
    ASSERT_LT(narrowest, widest);
    // The left window shows the narrowest cell and not the widest.
    const double narrow = narrowest + TickerPlan::notchInset + TickerPlan::outerInset + 1;
    const QList<TickerPlan::Flank> plan = planOf(lines, {narrow, 32}, {600, 32}, TickerDisplayMode::Marquee);
    EXPECT_EQ(holders(plan, int(lines.size())), Holders::Right);
}

// The marquee's window ends where the flank does: a narrow flank's outline would cut the rest.
TEST_F(TickerPlanTest, TheMarqueesWindowStaysInsideItsFlank)
{
    for (const double width : {0.0, 20.0, 40.0, 54.0, 60.0, 100.0}) {
        const double window = TickerPlan::marqueeWidth({width, 32});
        EXPECT_LE(window, std::max(width - TickerPlan::outerInset, 0.0)) << width;
        EXPECT_GE(window, 0) << width;
        if (width - TickerPlan::notchInset - TickerPlan::outerInset >= TickerGrid::minimumAvailableWidth) {
            EXPECT_EQ(window, width - TickerPlan::notchInset - TickerPlan::outerInset) << width;
        }
    }
}

// Two lanes side by side read as one strip: on flanks of one width both are laid out for the
// lines of both, at one size and with one set of columns.
TEST_F(TickerPlanTest, TwoLanesOfOneWidthShareOneSizeAndOneSetOfColumns)
{
    const QList<TickerLine> lines = linesOf(longLabel);
    for (const double width : {186.8, 260.0, 780.0}) {
        for (const qint64 count : {1, 2, 3, 6}) {
            const QList<TickerPlan::Flank> plan =
                planOf(lines, {width, 32}, {width, 32}, TickerDisplayMode::Paged, count);
            EXPECT_EQ(holders(plan, int(lines.size())), Holders::Lanes) << width << ", " << count << " a page";
            EXPECT_EQ(plan[0].page, plan[1].page) << width << ", " << count << " a page";
        }
    }
}

// Flanks of two widths: the wider never gives up a cell, a field or a point of size to the
// narrower (its page is the one it lays out beside a flank of its own width), and the narrower
// shows no less than it would beside one of its own width.
TEST_F(TickerPlanTest, TheWiderOfTwoLanesShowsWhatItShowsBesideItsLike)
{
    const QList<TickerLine> lines = linesOf(longLabel);
    for (const auto &[narrow, wide] :
         {std::pair(186.8, 780.0), std::pair(120.0, 560.0), std::pair(300.0, 320.0), std::pair(150.0, 300.0)}) {
        for (const qint64 count : {1, 2, 3, 6}) {
            for (const bool wideOnTheLeft : {false, true}) {
                const QSizeF narrowFlank(narrow, 32);
                const QSizeF wideFlank(wide, 32);
                const QList<TickerPlan::Flank> plan = wideOnTheLeft
                    ? planOf(lines, wideFlank, narrowFlank, TickerDisplayMode::Paged, count)
                    : planOf(lines, narrowFlank, wideFlank, TickerDisplayMode::Paged, count);
                const std::string where = std::to_string(narrow) + " beside " + std::to_string(wide) + ", " +
                    std::to_string(count) + " a page";
                ASSERT_EQ(holders(plan, int(lines.size())), Holders::Lanes) << where;
                const TickerPlan::Flank &wider = plan[wideOnTheLeft ? 0 : 1];
                const TickerPlan::Flank &narrower = plan[wideOnTheLeft ? 1 : 0];
                const TickerPlan::Page ownWide =
                    planOf(lines, wideFlank, wideFlank, TickerDisplayMode::Paged, count)[0].page;
                const TickerPlan::Page ownNarrow =
                    planOf(lines, narrowFlank, narrowFlank, TickerDisplayMode::Paged, count)[0].page;
                EXPECT_EQ(wider.page, ownWide) << where;
                if (!(narrower.page == ownNarrow)) {
                    // It took the wider one's page: one it holds, at no cost to what it shows.
                    EXPECT_EQ(narrower.page, wider.page) << where;
                    EXPECT_GE(narrower.page.fit.choice.shown, ownNarrow.fit.choice.shown) << where;
                    EXPECT_GE(narrower.page.fontSize, ownNarrow.fontSize) << where;
                }
                // Each page stands whole between its own flank's insets.
                for (const auto &[flank, width] : {std::pair(&wider, wide), std::pair(&narrower, narrow)}) {
                    const TickerCellFonts fonts(flank->page.fontSize);
                    for (const QRectF &cell :
                         TickerPlan::pageCellRects(flank->page, fonts.cellHeight(), QRectF(0, 0, width, 32),
                                                   NotchEdge::Trailing, flank->page.fit.choice.shown)) {
                        EXPECT_GE(cell.left(), -1e-9) << where;
                        EXPECT_LE(cell.right(), width - TickerPlan::notchInset + 1e-9) << where;
                    }
                }
            }
        }
    }
}

// The grid's estimate keeps a few points spare: a flank a little narrower than its partner may
// come out a size smaller on its own, though it holds the partner's page whole. It takes that page.
TEST_F(TickerPlanTest, ANarrowerLaneTakesTheWiderOnesPageWhereItHoldsIt)
{
    const QList<TickerLine> lines = linesOf(longLabel);
    for (const qint64 count : {1, 2}) {
        int larger = 0;
        for (double narrow = 300; narrow >= 150; narrow -= 0.5) {
            const QList<TickerPlan::Flank> plan =
                planOf(lines, {narrow, 32}, {300, 32}, TickerDisplayMode::Paged, count);
            const TickerPlan::Page own =
                planOf(lines, {narrow, 32}, {narrow, 32}, TickerDisplayMode::Paged, count)[0].page;
            if (plan[0].page == own)
                continue;
            // It took the wider one's page, and lost nothing by it.
            EXPECT_EQ(plan[0].page, plan[1].page) << narrow;
            EXPECT_GE(plan[0].page.fit.choice.shown, own.fit.choice.shown) << narrow;
            EXPECT_GE(plan[0].page.fontSize, own.fontSize) << narrow;
            larger += plan[0].page.fontSize > own.fontSize ? 1 : 0;
        }
        EXPECT_GT(larger, 0) << count << " a page: no narrower flank came out a size larger beside the wider";
    }
}

// What is measured of the lines is kept for the next plan of the same lines, and forgotten for
// others: a plan of other lines is the plan of those lines.
TEST_F(TickerPlanTest, MeasuresKeptForOneListAreNotUsedForAnother)
{
    const QList<TickerLine> first = linesOf(firstLaunch);
    const QList<TickerLine> other = linesOf(longLabel);
    const QList<TickerPlan::Flank> before = planOf(first, {300, 32}, {300, 32});
    const QList<TickerPlan::Flank> afterOther = planOf(other, {300, 32}, {300, 32});
    TickerPlan::Measures fresh;
    EXPECT_EQ(afterOther, TickerPlan::plan(other, {{300, 32}, {300, 32}}, {2, TickerDisplayMode::Paged}, fresh));
    EXPECT_EQ(planOf(first, {300, 32}, {300, 32}), before);
}

} // namespace
