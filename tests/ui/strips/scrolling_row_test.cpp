// The scrolling row's maths: content width, when it scrolls, the pixel-snapped offset, which
// items show where (scrolling and standing still), hit-testing, and painting into an image at
// one and two device pixels per point.
#include "ui/strips/scrolling_row.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using Placements = QList<ScrollingRow::Placement>;

} // namespace

// Outside the anonymous namespace, so GoogleTest finds it for the nested type.
void PrintTo(const ScrollingRow::Placement &placement, std::ostream *os)
{
    *os << "{item " << placement.item << " at " << placement.x << '}';
}

namespace {

TEST(ScrollingRowWidth, IsTheItemsWithSpacingBetweenThem)
{
    EXPECT_EQ(ScrollingRow(10, 100, 5, Qt::AlignLeft, {}).contentWidth(), 0.0);
    EXPECT_EQ(ScrollingRow(10, 100, 5, Qt::AlignLeft, {10}).contentWidth(), 10.0);
    EXPECT_EQ(ScrollingRow(10, 100, 5, Qt::AlignLeft, {10, 20, 30}).contentWidth(), 70.0);
    // Widths that make no sense take no room.
    EXPECT_EQ(ScrollingRow(10, 100, 5, Qt::AlignLeft, {10, -20, nan, inf}).contentWidth(), 25.0);
    // So does a spacing that is not a number.
    EXPECT_EQ(ScrollingRow(10, 100, nan, Qt::AlignLeft, {10, 20}).contentWidth(), 30.0);
}

TEST(ScrollingRowPeriod, IsOnePassAndItsGapButAtLeastOnePoint)
{
    EXPECT_EQ(ScrollingRow(10, 100, 22, Qt::AlignLeft, {100, 50}).period(), 194.0);
    EXPECT_EQ(ScrollingRow(10, 0, 0.25, Qt::AlignLeft, {0.5}).period(), 1.0);
    EXPECT_EQ(ScrollingRow(10, 0, 0, Qt::AlignLeft, {}).period(), 1.0);
}

struct ScrollsCase
{
    const char *name;
    double frameWidth;
    QList<double> widths;
    bool reduceMotion;
    bool scrolls;
};

void PrintTo(const ScrollsCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScrollingRowScrolls : public testing::TestWithParam<ScrollsCase>
{ };

TEST_P(ScrollingRowScrolls, OnlyWhenWiderThanTheFrameAndMotionIsWelcome)
{
    const ScrollsCase c = GetParam();
    EXPECT_EQ(ScrollingRow(10, c.frameWidth, 10, Qt::AlignLeft, c.widths).scrolls(c.reduceMotion), c.scrolls);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollingRowScrolls,
                         testing::Values(ScrollsCase{"narrower", 100, {40, 40}, false, false},
                                         ScrollsCase{"exactly as wide", 90, {40, 40}, false, false},
                                         ScrollsCase{"wider", 89.5, {40, 40}, false, true},
                                         ScrollsCase{"wider with reduced motion", 50, {40, 40}, true, false},
                                         ScrollsCase{"empty", 0, {}, false, false}));

struct OffsetCase
{
    const char *name;
    double time;
    double speed;
    double period;
    double scale;
    double offset;
};

void PrintTo(const OffsetCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScrollingRowOffset : public testing::TestWithParam<OffsetCase>
{ };

TEST_P(ScrollingRowOffset, MovesLeftInWholeDevicePixelsAndWrapsEachPeriod)
{
    const OffsetCase c = GetParam();
    EXPECT_DOUBLE_EQ(ScrollingRow::offset(c.time, c.speed, c.period, c.scale), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollingRowOffset,
                         testing::Values(OffsetCase{"start", 0, 10, 100, 1, 0},
                                         OffsetCase{"one second", 1, 10, 100, 1, -10},
                                         OffsetCase{"wraps after a period", 10.5, 10, 100, 1, -5},
                                         OffsetCase{"whole points at scale 1", 0.125, 10, 100, 1, -1},
                                         OffsetCase{"half points at scale 2", 0.125, 10, 100, 2, -1.5},
                                         OffsetCase{"thirds at scale 3", 0.125, 10, 100, 3, -4.0 / 3},
                                         OffsetCase{"scale below 1 counts as 1", 0.125, 10, 100, 0.5, -1},
                                         OffsetCase{"scale not a number counts as 1", 0.125, 10, 100, nan, -1},
                                         OffsetCase{"halves round away from zero", 0.05, 10, 100, 1, -1},
                                         OffsetCase{"negative speed stands still", 7, -10, 100, 2, 0},
                                         OffsetCase{"speed not a number stands still", 7, nan, 100, 1, 0},
                                         OffsetCase{"time not a number stands still", nan, 10, 100, 1, 0},
                                         OffsetCase{"today's clock", 800000000.3, 10, 100, 1, -3},
                                         OffsetCase{"before the reference date", -1, 10, 100, 1, -90},
                                         OffsetCase{"period of one point", 12.34, 10, 1, 2, -0.5}));

TEST(ScrollingRowOffset, PictureRepeatsAfterOnePeriod)
{
    const ScrollingRow row(25, 120, 22, Qt::AlignLeft, {60, 45, 80});
    const double periodSeconds = row.period() / row.pixelsPerSecond();
    for (const double time : {0.0, 0.413, 3.9, 12345.678}) {
        EXPECT_EQ(row.placements(time, 2, false), row.placements(time + periodSeconds, 2, false)) << time;
        EXPECT_LE(row.offset(time, 2), 0.0);
        EXPECT_GT(row.offset(time, 2), -row.period());
    }
}

struct NextMoveCase
{
    const char *name;
    double start; // seconds
    double speed; // points per second
    double period; // points
    double scale;
};

void PrintTo(const NextMoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScrollingRowNextMove : public testing::TestWithParam<NextMoveCase>
{ };

// The row looks the same until the time given, and different just after it: frames asked for
// then show every step of the row and nothing else.
TEST_P(ScrollingRowNextMove, IsTheNextTimeTheOffsetChanges)
{
    const NextMoveCase c = GetParam();
    constexpr double margin = 1e-4;
    double time = c.start;
    for (int step = 0; step < 400; ++step) {
        const double next = ScrollingRow::nextMove(time, c.speed, c.period, c.scale);
        ASSERT_GT(next, time);
        const double now = ScrollingRow::offset(time, c.speed, c.period, c.scale);
        for (const double part : {0.25, 0.5, 0.75})
            ASSERT_EQ(ScrollingRow::offset(time + (next - margin - time) * part, c.speed, c.period, c.scale), now)
                << "step " << step;
        ASSERT_EQ(ScrollingRow::offset(next - margin, c.speed, c.period, c.scale), now) << "step " << step;
        ASSERT_NE(ScrollingRow::offset(next + margin, c.speed, c.period, c.scale), now) << "step " << step;
        time = next + margin;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollingRowNextMove,
                         testing::Values(NextMoveCase{"whole pixels", 3.01, 10, 23.3, 1},
                                         NextMoveCase{"half points at scale 2", 0.2, 10, 17.25, 2},
                                         NextMoveCase{"faster than the frames", 5, 240, 301.7, 1.5},
                                         NextMoveCase{"today's clock", 850000000.37, 10, 2045.3, 2},
                                         NextMoveCase{"period shorter than a pixel", 1, 3, 0.6, 1}));

TEST(ScrollingRowNextMove, NeverForARowThatStandsStill)
{
    for (const double speed : {0.0, -10.0, nan, inf})
        EXPECT_EQ(ScrollingRow::nextMove(12, speed, 100, 1), inf) << speed;
    EXPECT_EQ(ScrollingRow::nextMove(nan, 10, 100, 1), inf);
    EXPECT_EQ(ScrollingRow::nextMove(12, 10, 0, 1), inf);
    // A ten-point-a-second row at scale 1 steps ten times a second, at scale 2 twenty.
    EXPECT_NEAR(ScrollingRow::nextMove(1.0, 10, 1000, 1), 1.05, 1e-9);
    EXPECT_NEAR(ScrollingRow::nextMove(1.0, 10, 1000, 2), 1.025, 1e-9);
}

struct PlacementCase
{
    const char *name;
    ScrollingRow row;
    double time;
    bool reduceMotion;
    Placements placements;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScrollingRowPlacements : public testing::TestWithParam<PlacementCase>
{ };

TEST_P(ScrollingRowPlacements, ShowOnlyTheItemsInTheFrame)
{
    const PlacementCase c = GetParam();
    EXPECT_EQ(c.row.placements(c.time, 1, c.reduceMotion), c.placements);
}

// Three items of 40 with 10 between them: a pass of 140, a period of 150, in a frame of 100.
const ScrollingRow wide(10, 100, 10, Qt::AlignRight, {40, 40, 40});
// Two items, 10 and 20 wide with 5 between them, in a frame of 100.
ScrollingRow narrow(Qt::Alignment alignment)
{
    return ScrollingRow(10, 100, 5, alignment, {10, 20});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollingRowPlacements,
    testing::Values(
        PlacementCase{"fits leading", narrow(Qt::AlignLeading | Qt::AlignVCenter), 3, false, {{0, 0}, {1, 15}}},
        PlacementCase{"fits trailing", narrow(Qt::AlignTrailing | Qt::AlignVCenter), 3, false, {{0, 65}, {1, 80}}},
        PlacementCase{"fits centred", narrow(Qt::AlignCenter), 3, false, {{0, 32.5}, {1, 47.5}}},
        PlacementCase{"no horizontal alignment is leading", narrow(Qt::AlignVCenter), 3, false, {{0, 0}, {1, 15}}},
        PlacementCase{"scrolls from the leading edge", wide, 0, false, {{0, 0}, {1, 50}}},
        PlacementCase{"second copy follows after the spacing", wide, 9, false, {{2, 10}, {0, 60}}},
        PlacementCase{"items touching an edge do not show", wide, 5, false, {{1, 0}, {2, 50}}},
        PlacementCase{"partly shown items count", wide, 7, false, {{1, -20}, {2, 30}, {0, 80}}},
        PlacementCase{"reduced motion stands at the fits alignment", wide, 9, true, {{1, 10}, {2, 60}}},
        PlacementCase{"empty", ScrollingRow(10, 100, 5, Qt::AlignLeft, {}), 1, false, {}}));

TEST(ScrollingRowHit, FindsTheItemUnderThePoint)
{
    // At 9 s: item 2 at 10…50, the gap, item 0 of the second copy at 60…100.
    EXPECT_EQ(wide.itemAt(15, 9, 1, false), 2);
    EXPECT_EQ(wide.itemAt(10, 9, 1, false), 2);
    EXPECT_EQ(wide.itemAt(50, 9, 1, false), std::nullopt);
    EXPECT_EQ(wide.itemAt(55, 9, 1, false), std::nullopt);
    EXPECT_EQ(wide.itemAt(99.9, 9, 1, false), 0);
    // Outside the frame nothing is hit, even where an item runs on beyond it.
    EXPECT_EQ(wide.itemAt(-1, 9.5, 1, false), std::nullopt);
    EXPECT_EQ(wide.itemAt(100, 9.5, 1, false), std::nullopt);
    EXPECT_EQ(wide.itemAt(nan, 9, 1, false), std::nullopt);
}

// ---- Painting ----

const QColor itemColours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

// Paints `row` into a 100 × 20 point image at `scale`, its frame at x 10…70, each item a
// solid block of its own colour; returns the image and which items were painted.
QImage render(const ScrollingRow &row, double time, double scale, bool reduceMotion, QList<qsizetype> *painted)
{
    QImage image(QSize(100, 20) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    row.paint(painter, QRectF(10, 0, 60, 20), time, reduceMotion,
              [painted](QPainter &p, qsizetype item, const QRectF &rect) {
                  painted->append(item);
                  p.fillRect(rect, itemColours[item]);
              });
    return image;
}

// The colour of the device pixel under logical x, at mid-height.
QColor at(const QImage &image, double x)
{
    const double scale = image.devicePixelRatio();
    return image.pixelColor(int(std::floor(x * scale)), int(10 * scale));
}

class ScrollingRowPaint : public testing::TestWithParam<double>
{ };

TEST_P(ScrollingRowPaint, ClipsHardToTheFrame)
{
    const double scale = GetParam();
    // Two items of 50 with 10 between them in a frame of 60; at 0.5 s the row has moved 5.
    const ScrollingRow row(10, 60, 10, Qt::AlignLeft, {50, 50});
    QList<qsizetype> painted;
    const QImage image = render(row, 0.5, scale, false, &painted);
    EXPECT_EQ(painted, QList<qsizetype>({0, 1}));
    const double pixel = 1 / scale;
    EXPECT_EQ(at(image, 10 - pixel).alpha(), 0);
    EXPECT_EQ(at(image, 10), itemColours[0]);
    EXPECT_EQ(at(image, 55 - pixel), itemColours[0]);
    EXPECT_EQ(at(image, 55).alpha(), 0);
    EXPECT_EQ(at(image, 65), itemColours[1]);
    EXPECT_EQ(at(image, 70 - pixel), itemColours[1]);
    EXPECT_EQ(at(image, 70).alpha(), 0);
}

TEST_P(ScrollingRowPaint, StandsStillWhereItFitsAndPaintsNothingElse)
{
    const double scale = GetParam();
    const ScrollingRow row(10, 60, 10, Qt::AlignRight, {20});
    QList<qsizetype> painted;
    const QImage image = render(row, 123.4, scale, false, &painted);
    EXPECT_EQ(painted, QList<qsizetype>({0}));
    EXPECT_EQ(at(image, 49).alpha(), 0);
    EXPECT_EQ(at(image, 50), itemColours[0]);
    EXPECT_EQ(at(image, 69.9), itemColours[0]);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScrollingRowPaint, testing::Values(1.0, 2.0));

// On a 2× display the row moves in half points, and each edge stays one sharp device pixel.
TEST(ScrollingRowPaintScale, MovesInHalfPointsOnADoubleDensityDisplay)
{
    const ScrollingRow row(10, 60, 10, Qt::AlignLeft, {30, 30});
    QList<qsizetype> painted;
    // 1.25 points of travel: 1.5 points at 2×, so item 0 ends at 10 − 1.5 + 30 = 38.5.
    const QImage sharp = render(row, 0.125, 2, false, &painted);
    EXPECT_EQ(sharp.pixelColor(76, 20), itemColours[0]);
    EXPECT_EQ(sharp.pixelColor(77, 20).alpha(), 0);
    // At 1× it moves by 1 point: item 0 ends at 39.
    const QImage whole = render(row, 0.125, 1, false, &painted);
    EXPECT_EQ(whole.pixelColor(38, 10), itemColours[0]);
    EXPECT_EQ(whole.pixelColor(39, 10).alpha(), 0);
}

} // namespace
