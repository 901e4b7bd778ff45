// The loading dot: its easing, the back-and-forth progress, where the dot is and how opaque at
// a given time (moving, and pulsing in place with reduced motion), and what it paints.
#include "ui/components/ping_pong_loader.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Only the two ends are compared tightly; the points between them are held to 1e-4, which leaves
// the curve free to be computed approximately.
TEST(PingPongLoaderEase, StartsAndEndsSlowlyAndIsSymmetric)
{
    EXPECT_DOUBLE_EQ(PingPongLoader::easeInOut(0), 0);
    EXPECT_DOUBLE_EQ(PingPongLoader::easeInOut(1), 1);
    EXPECT_NEAR(PingPongLoader::easeInOut(0.5), 0.5, 1e-4);
    EXPECT_LT(PingPongLoader::easeInOut(0.1), 0.05);
    EXPECT_GT(PingPongLoader::easeInOut(0.9), 0.95);
    double previous = 0;
    // Walks from 0.05 to 1 in twentieths. Each step compares p with its mirror image, so 0.05 is
    // paired with 0.95, and also requires that the curve has not dropped since the step before.
    for (int step = 1; step <= 20; ++step) {
        const double p = step / 20.0;
        EXPECT_NEAR(PingPongLoader::easeInOut(p) + PingPongLoader::easeInOut(1 - p), 1, 1e-4) << p;
        EXPECT_GE(PingPongLoader::easeInOut(p), previous) << p;
        previous = PingPongLoader::easeInOut(p);
    }
    // Out-of-range progress is held at the ends.
    EXPECT_DOUBLE_EQ(PingPongLoader::easeInOut(-1), 0);
    EXPECT_DOUBLE_EQ(PingPongLoader::easeInOut(2), 1);
    // NaN compares false with both bounds, so a plain clamp to 0..1 would let it through; it has
    // to be turned into 0 separately.
    EXPECT_DOUBLE_EQ(PingPongLoader::easeInOut(nan), 0);
}

struct PingPongCase
{
    const char *name;
    double elapsed;
    double halfCycle;
    double progress;
};

// GoogleTest finds this overload through the argument's type and prints the case by name in place
// of its raw bytes.
void PrintTo(const PingPongCase &c, std::ostream *os)
{
    *os << c.name;
}

class PingPongProgress : public testing::TestWithParam<PingPongCase>
{ };

TEST_P(PingPongProgress, GoesThereAndBackForever)
{
    const PingPongCase c = GetParam();
    // A whole cycle is two half cycles, there and back. For "second return", 2.275 s less one
    // cycle of 1.4 s leaves 0.875 s, which is 1.25 half cycles, so the way back stands at 2 - 1.25
    // = 0.75. "Long after" is 2500 cycles and 0.35 s, hence 0.5 again.
    EXPECT_NEAR(PingPongLoader::pingPong(c.elapsed, c.halfCycle), c.progress, 1e-9);
}

// Time before the start, a duration of zero or less, and NaN in either argument must all give 0,
// so the division by the duration has to be guarded.
INSTANTIATE_TEST_SUITE_P(
    Table, PingPongProgress,
    testing::Values(PingPongCase{"start", 0, 0.7, 0}, PingPongCase{"half way out", 0.35, 0.7, 0.5},
                    PingPongCase{"far end", 0.7, 0.7, 1}, PingPongCase{"half way back", 1.05, 0.7, 0.5},
                    PingPongCase{"back home", 1.4, 0.7, 0}, PingPongCase{"second return", 2.1 + 0.175, 0.7, 0.75},
                    PingPongCase{"long after", 3500.35, 0.7, 0.5}, PingPongCase{"before it appeared", -1, 0.7, 0},
                    PingPongCase{"no duration", 5, 0, 0}, PingPongCase{"negative duration", 5, -1, 0},
                    PingPongCase{"time not a number", nan, 0.7, 0}, PingPongCase{"duration not a number", 1, nan, 0}));

struct FrameCase
{
    const char *name;
    double elapsed;
    double trackWidth;
    double dotSize;
    bool reduceMotion;
    PingPongLoader::Frame frame;
};

void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.name;
}

class PingPongFrame : public testing::TestWithParam<FrameCase>
{ };

TEST_P(PingPongFrame, PlacesTheDot)
{
    const FrameCase c = GetParam();
    const PingPongLoader::Frame frame =
        PingPongLoader::frameAt(c.elapsed, c.trackWidth, c.dotSize, 0.7, c.reduceMotion);
    // The dot's left edge travels the track less the dot, 100 - 10 = 90, so mid-sweep is 45 and
    // the far end 90. When the dot is wider than the track, 5 - 10 would be negative, and the
    // offset stays 0 instead.
    EXPECT_NEAR(frame.offset, c.frame.offset, 1e-3);
    // With reduced motion the opacity runs from 1 down to 0.35 and back, each way taking 1.4 × 0.7
    // = 0.98 s. Halfway, at 0.49 s, it is 1 - 0.65 × 0.5 = 0.675.
    EXPECT_NEAR(frame.opacity, c.frame.opacity, 1e-4);
}

// With the news strip's numbers: a sweep of 0.7 s, so a full back-and-forth of 1.4 s, and with
// reduced motion a pulse of 0.98 s each way.
INSTANTIATE_TEST_SUITE_P(
    Table, PingPongFrame,
    testing::Values(FrameCase{"starts at the leading end", 0, 100, 10, false, {0, 1}},
                    FrameCase{"mid-sweep", 0.35, 100, 10, false, {45, 1}},
                    FrameCase{"reaches the trailing end", 0.7, 100, 10, false, {90, 1}},
                    FrameCase{"comes back", 1.4, 100, 10, false, {0, 1}},
                    FrameCase{"eases out of the start", 0.07, 100, 10, false, {90 * PingPongLoader::easeInOut(0.1), 1}},
                    FrameCase{"track narrower than the dot", 0.7, 5, 10, false, {0, 1}},
                    FrameCase{"track width not a number", 0.7, nan, 10, false, {0, 1}},
                    FrameCase{"reduced: centred and opaque", 0, 100, 10, true, {45, 1}},
                    FrameCase{"reduced: faintest after 1.4 sweeps", 0.98, 100, 10, true, {45, 0.35}},
                    FrameCase{"reduced: opaque again", 1.96, 100, 10, true, {45, 1}},
                    FrameCase{"reduced: halfway", 0.49, 100, 10, true, {45, 0.675}},
                    FrameCase{"reduced: narrow track stays at the leading end", 0.98, 5, 10, true, {0, 0.35}}));

TEST(PingPongLoader, IsAnnouncedAsLoadingNews)
{
    EXPECT_EQ(PingPongLoader::accessibleName(), QStringLiteral("Loading news"));
}

// ---- Painting ----

QImage paint(const PingPongLoader &loader, double elapsed, double scale)
{
    // The image holds 100 × 20 points, so at scale 2 it has 200 × 40 pixels. The ratio must be set
    // before the painter is opened for the drawing below to be in points.
    QImage image(QSize(100, 20) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    loader.paint(painter, QRectF(0, 0, 100, 20), elapsed);
    return image;
}

// Takes a position in points, like the painting, so the same coordinates serve at both scales.
QColor at(const QImage &image, double x, double y)
{
    const double scale = image.devicePixelRatio();
    return image.pixelColor(int(x * scale), int(y * scale));
}

class PingPongPaint : public testing::TestWithParam<double>
{ };

TEST_P(PingPongPaint, DrawsTheDotWhereTheCurveSays)
{
    const double scale = GetParam();
    const PingPongLoader loader{.dotSize = 10, .color = QColor(255, 214, 10), .period = 0.7};

    const QImage start = paint(loader, 0, scale);
    // At rest the dot covers x from 0 to 10 and y from 5 to 15, which puts its centre at (5, 10).
    EXPECT_EQ(at(start, 5, 10), QColor(255, 214, 10));
    EXPECT_EQ(at(start, 5, 2).alpha(), 0); // round, vertically centred: nothing above it
    EXPECT_EQ(at(start, 95, 10).alpha(), 0);

    const QImage end = paint(loader, 0.7, scale);
    EXPECT_EQ(at(end, 5, 10).alpha(), 0);
    // One period later the offset is 90 and the centre has moved to 95, leaving the starting place
    // clear.
    EXPECT_EQ(at(end, 95, 10), QColor(255, 214, 10));
}

TEST_P(PingPongPaint, PulsesInTheMiddleWithReducedMotion)
{
    const double scale = GetParam();
    const PingPongLoader loader{.dotSize = 10, .color = Qt::white, .period = 0.7, .reduceMotion = true};
    const QImage start = paint(loader, 0, scale);
    // The dot stands at offset 45, so its centre is the middle of the track, at 50.
    EXPECT_EQ(at(start, 50, 10), QColor(Qt::white));
    EXPECT_EQ(at(start, 5, 10).alpha(), 0);

    const QImage faint = paint(loader, 0.98, scale);
    // An opacity of 0.35 is an alpha of about 89 out of 255; the margin of 2 absorbs rounding
    // while painting.
    EXPECT_NEAR(at(faint, 50, 10).alpha(), qRound(0.35 * 255), 2);
}

TEST_P(PingPongPaint, DotWithoutSizeDrawsNothing)
{
    const PingPongLoader loader{.dotSize = 0};
    const QImage image = paint(loader, 0, GetParam());
    // Scans the middle row in device pixels, where a dot would be widest.
    for (int x = 0; x < image.width(); ++x)
        ASSERT_EQ(image.pixelColor(x, image.height() / 2).alpha(), 0) << x;
}

INSTANTIATE_TEST_SUITE_P(Scales, PingPongPaint, testing::Values(1.0, 2.0));

} // namespace
