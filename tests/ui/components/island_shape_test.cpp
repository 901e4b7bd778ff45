#include "ui/components/island_shape.h"
#include "ui/components/notch_glyph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The device pixel under a point given in logical units.
QRgb pixelAt(const QImage &image, QPointF point)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixel(int(std::floor(point.x() * ratio)), int(std::floor(point.y() * ratio)));
}

QImage canvas(QSize points, qreal ratio, const QColor &fill)
{
    QImage image(points * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    return image;
}

// --- The island outline ---------------------------------------------------------------

struct RadiiCase
{
    const char *name;
    QRectF rect;
    qreal top;
    qreal bottom;
    DynamicIslandShape::Radii expected;
};

class IslandRadiiTest : public testing::TestWithParam<RadiiCase>
{ };

TEST_P(IslandRadiiTest, ClampsBothRadiiToFit)
{
    const RadiiCase &c = GetParam();
    const auto radii = DynamicIslandShape::effectiveRadii(c.rect, c.top, c.bottom);
    EXPECT_DOUBLE_EQ(radii.top, c.expected.top);
    EXPECT_DOUBLE_EQ(radii.bottom, c.expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IslandRadiiTest,
    testing::Values(RadiiCase{"AsAsked", QRectF(0, 0, 100, 40), 10, 13, {10, 13}},
                    // The top radius is held to the height, which leaves no room below.
                    RadiiCase{"TopHeldToHeight", QRectF(0, 0, 100, 40), 60, 13, {40, 0}},
                    // Held to half the width: the flares meet on the centre line.
                    RadiiCase{"FlaresMeet", QRectF(0, 0, 40, 30), 25, 5, {20, 0}},
                    RadiiCase{"BottomHeldToHeightLeft", QRectF(0, 0, 100, 20), 10, 13, {10, 10}},
                    RadiiCase{"BottomHeldToBodyWidth", QRectF(0, 0, 30, 40), 10, 13, {10, 5}},
                    RadiiCase{"NegativeIsSharp", QRectF(0, 0, 100, 40), -5, -3, {0, 0}},
                    RadiiCase{"NotANumberIsSharp", QRectF(0, 0, 100, 40), std::nan(""), std::nan(""), {0, 0}},
                    RadiiCase{"ZeroHeight", QRectF(0, 0, 100, 0), 10, 13, {0, 0}},
                    // Measured on the normalised rectangle.
                    RadiiCase{"NegativeSize", QRectF(100, 40, -100, -40), 10, 13, {10, 13}}),
    [](const testing::TestParamInfo<RadiiCase> &test) { return test.param.name; });

struct OutlinePoint
{
    const char *name;
    QRectF rect;
    qreal top;
    qreal bottom;
    QPointF point;
    bool inside;
};

class IslandOutlineTest : public testing::TestWithParam<OutlinePoint>
{ };

TEST_P(IslandOutlineTest, ContainsExactlyTheIsland)
{
    const OutlinePoint &c = GetParam();
    EXPECT_EQ(DynamicIslandShape::path(c.rect, c.top, c.bottom).contains(c.point), c.inside);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IslandOutlineTest,
    // Top radius 10 and bottom radius 13, as the island uses them.
    testing::Values(OutlinePoint{"Centre", QRectF(0, 0, 100, 40), 10, 13, {50, 20}, true},
                    // Below the flares the body is 10 narrower on each side.
                    OutlinePoint{"BesideTheBody", QRectF(0, 0, 100, 40), 10, 13, {5, 20}, false},
                    OutlinePoint{"BodyLeftEdge", QRectF(0, 0, 100, 40), 10, 13, {10.5, 20}, true},
                    OutlinePoint{"BesideTheBodyRight", QRectF(0, 0, 100, 40), 10, 13, {95, 20}, false},
                    // The left flare runs from (0, 0) to (10, 10), bulging towards (10, 0).
                    OutlinePoint{"InsideLeftFlare", QRectF(0, 0, 100, 40), 10, 13, {9, 1}, true},
                    OutlinePoint{"UnderLeftFlare", QRectF(0, 0, 100, 40), 10, 13, {3, 5}, false},
                    OutlinePoint{"AlongTheTopEdge", QRectF(0, 0, 100, 40), 10, 13, {2, 0.05}, true},
                    OutlinePoint{"InsideRightFlare", QRectF(0, 0, 100, 40), 10, 13, {91, 1}, true},
                    OutlinePoint{"UnderRightFlare", QRectF(0, 0, 100, 40), 10, 13, {97, 5}, false},
                    // The bottom corners are rounded with radius 13 from (10, 27) to (23, 40).
                    OutlinePoint{"CutBottomLeftCorner", QRectF(0, 0, 100, 40), 10, 13, {11, 39}, false},
                    OutlinePoint{"InsideBottomLeftCorner", QRectF(0, 0, 100, 40), 10, 13, {20, 35}, true},
                    OutlinePoint{"CutBottomRightCorner", QRectF(0, 0, 100, 40), 10, 13, {89, 39}, false},
                    OutlinePoint{"BelowTheIsland", QRectF(0, 0, 100, 40), 10, 13, {50, 41}, false},
                    OutlinePoint{"AboveTheIsland", QRectF(0, 0, 100, 40), 10, 13, {50, -1}, false},
                    // The outline follows the rectangle's position.
                    OutlinePoint{"MovedCentre", QRectF(200, 30, 100, 40), 10, 13, {250, 50}, true},
                    OutlinePoint{"MovedUnderFlare", QRectF(200, 30, 100, 40), 10, 13, {203, 35}, false},
                    OutlinePoint{"MovedInsideFlare", QRectF(200, 30, 100, 40), 10, 13, {209, 31}, true},
                    // When the flares meet, only the wedge between them is left.
                    OutlinePoint{"MeetingFlaresWedge", QRectF(0, 0, 40, 30), 25, 5, {20, 5}, true},
                    OutlinePoint{"MeetingFlaresSide", QRectF(0, 0, 40, 30), 25, 5, {8, 15}, false},
                    OutlinePoint{"MeetingFlaresBelow", QRectF(0, 0, 40, 30), 25, 5, {25, 25}, false},
                    // Negative radii: a plain rectangle.
                    OutlinePoint{"SharpTopCorner", QRectF(0, 0, 100, 40), -5, -3, {0.5, 0.5}, true},
                    OutlinePoint{"SharpBottomCorner", QRectF(0, 0, 100, 40), -5, -3, {99.5, 39.5}, true}),
    [](const testing::TestParamInfo<OutlinePoint> &test) { return test.param.name; });

TEST(IslandOutline, SpansTheWholeRectangle)
{
    const QRectF rect(12, 3, 100, 40);
    const QPainterPath outline = DynamicIslandShape::path(rect, 10, 13);
    EXPECT_EQ(outline.boundingRect(), rect);
    EXPECT_EQ(outline.elementAt(0), rect.topLeft());
    EXPECT_EQ(QPointF(outline.currentPosition()), rect.topLeft()); // closed
}

TEST(IslandOutline, ZeroHeightIsALineAlongTheTop)
{
    const QPainterPath outline = DynamicIslandShape::path(QRectF(0, 5, 100, 0), 10, 13);
    EXPECT_EQ(outline.boundingRect(), QRectF(0, 5, 100, 0));
    EXPECT_FALSE(outline.contains(QPointF(50, 5)));
}

class IslandRenderTest : public testing::TestWithParam<qreal>
{ };

// What the island background clipped to the outline looks like on screen.
TEST_P(IslandRenderTest, FillsTheIslandAndLeavesItsCornersClear)
{
    QImage image = canvas(QSize(120, 40), GetParam(), Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(DynamicIslandShape::path(QRectF(10, 0, 100, 40), 10, 13), Qt::black);
    }
    const QRgb island = qRgb(0, 0, 0);
    const QRgb clear = qRgb(255, 255, 255);
    // Each probe is at least a pixel away from any edge, so smoothing does not touch it.
    EXPECT_EQ(pixelAt(image, {60, 20}), island);
    EXPECT_EQ(pixelAt(image, {60, 39.5}), island); // along the bottom edge
    EXPECT_EQ(pixelAt(image, {19, 1}), island); // in the left flare
    EXPECT_EQ(pixelAt(image, {12, 6}), clear); // under the left flare
    EXPECT_EQ(pixelAt(image, {14, 20}), clear); // beside the body
    EXPECT_EQ(pixelAt(image, {99, 20}), island);
    EXPECT_EQ(pixelAt(image, {106, 20}), clear);
    EXPECT_EQ(pixelAt(image, {21, 39}), clear); // the rounded bottom-left corner
    EXPECT_EQ(pixelAt(image, {30, 35}), island);
    EXPECT_EQ(pixelAt(image, {5, 20}), clear); // outside the rectangle
    EXPECT_EQ(pixelAt(image, {115, 2}), clear);
}

INSTANTIATE_TEST_SUITE_P(Ratios, IslandRenderTest, testing::Values(1.0, 2.0));

// --- The notch glyph ------------------------------------------------------------------

struct GlyphPoint
{
    const char *name;
    QPointF point; // as a fraction of the glyph's size
    bool inside;
};

class NotchScreenTest : public testing::TestWithParam<GlyphPoint>
{ };

TEST_P(NotchScreenTest, IsTheScreenWithTheNotchCutOut)
{
    const QRectF rect(4, 6, 40, 30);
    const QPointF p(rect.left() + GetParam().point.x() * rect.width(),
                    rect.top() + GetParam().point.y() * rect.height());
    EXPECT_EQ(NotchGlyph::screenPath(rect).contains(p), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotchScreenTest,
    testing::Values(GlyphPoint{"Body", {0.5, 0.7}, true},
                    // The notch: 0.34 wide, centred, 0.28 deep.
                    GlyphPoint{"InTheNotch", {0.5, 0.1}, false}, GlyphPoint{"NotchBottom", {0.5, 0.26}, false},
                    GlyphPoint{"BelowTheNotch", {0.5, 0.32}, true}, GlyphPoint{"LeftOfTheNotch", {0.3, 0.05}, true},
                    GlyphPoint{"RightOfTheNotch", {0.7, 0.05}, true},
                    // Corners rounded by 0.22 of the shorter side.
                    GlyphPoint{"RoundedCorner", {0.01, 0.01}, false}, GlyphPoint{"NearCorner", {0.2, 0.2}, true},
                    GlyphPoint{"Outside", {1.05, 0.5}, false}),
    [](const testing::TestParamInfo<GlyphPoint> &test) { return test.param.name; });

TEST(NotchGlyph, SlashRunsFromLowerLeftToUpperRightInsetBySixPercent)
{
    const QPainterPath slash = NotchGlyph::slashPath(QRectF(10, 20, 50, 100));
    ASSERT_EQ(slash.elementCount(), 2);
    EXPECT_EQ(QPointF(slash.elementAt(0)), QPointF(13, 114));
    EXPECT_EQ(QPointF(slash.elementAt(1)), QPointF(57, 26));
}

// The glyph, 64 × 48 at (8, 8), on an opaque red background: the gap around the slash must
// show the red, and cut nothing but the glyph.
class NotchGlyphPaintTest : public testing::TestWithParam<qreal>
{
protected:
    static constexpr QRectF glyph{8, 8, 64, 48};

    static QImage painted(qreal ratio, bool hidden)
    {
        QImage image = canvas(QSize(80, 64), ratio, Qt::red);
        QPainter painter(&image);
        NotchGlyph::paint(painter, glyph, Qt::white, hidden);
        return image;
    }

    // Distance of a logical point from the slash's line.
    static qreal fromSlash(QPointF p)
    {
        const QPainterPath slash = NotchGlyph::slashPath(glyph);
        const QPointF a = slash.elementAt(0);
        const QPointF b = slash.elementAt(1);
        const QPointF d = b - a;
        return std::abs(d.x() * (p.y() - a.y()) - d.y() * (p.x() - a.x())) / std::hypot(d.x(), d.y());
    }
};

TEST_P(NotchGlyphPaintTest, ShownGlyphHasNoSlashOrGap)
{
    const QImage image = painted(GetParam(), false);
    EXPECT_EQ(pixelAt(image, {40, 30}), qRgb(255, 255, 255)); // where the slash would cross
    EXPECT_EQ(pixelAt(image, {40, 10}), qRgb(255, 0, 0)); // the notch shows the background
    EXPECT_EQ(pixelAt(image, {20, 45}), qRgb(255, 255, 255));
    EXPECT_EQ(pixelAt(image, {4, 30}), qRgb(255, 0, 0));
}

TEST_P(NotchGlyphPaintTest, HiddenGlyphCutsAGapAroundTheSlashOnly)
{
    const qreal ratio = GetParam();
    const QImage shown = painted(ratio, false);
    const QImage hidden = painted(ratio, true);
    EXPECT_GT(qGreen(pixelAt(hidden, {40.5, 31.5})), 200) << "the slash itself";

    int background = 0;
    for (int y = 0; y < hidden.height(); ++y) {
        for (int x = 0; x < hidden.width(); ++x) {
            // Everything stays opaque: the gap cuts the glyph, never the background.
            ASSERT_EQ(qAlpha(hidden.pixel(x, y)), 255) << x << "," << y;
            if (hidden.pixel(x, y) == shown.pixel(x, y))
                continue;
            const QPointF centre((x + 0.5) / ratio, (y + 0.5) / ratio);
            // Half the gap's width, plus a pixel of smoothing.
            EXPECT_LE(fromSlash(centre), 1.5 + 1 / ratio) << x << "," << y;
            if (qGreen(hidden.pixel(x, y)) < 64)
                ++background;
        }
    }
    // Both sides of a slash some 70 long.
    EXPECT_GT(background, 20 * ratio);
}

INSTANTIATE_TEST_SUITE_P(Ratios, NotchGlyphPaintTest, testing::Values(1.0, 2.0));

TEST(NotchGlyph, GapShowsTheBackgroundAtTwiceTheResolution)
{
    // The slash crosses the glyph's centre (40, 32); the gap lies between 0.7 and 1.5
    // from it, across the line's direction (0.8, -0.6).
    QImage image = canvas(QSize(80, 64), 2, Qt::red);
    {
        QPainter painter(&image);
        NotchGlyph::paint(painter, QRectF(8, 8, 64, 48), Qt::white, true);
    }
    EXPECT_EQ(pixelAt(image, QPointF(40, 32) + 1.1 * QPointF(0.6, 0.8)), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(image, QPointF(40, 32) - 1.1 * QPointF(0.6, 0.8)), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(image, QPointF(40, 32) + 4 * QPointF(0.6, 0.8)), qRgb(255, 255, 255));
}

TEST(NotchGlyph, ImageIsTransparentAroundTheGlyphAndInTheGap)
{
    const QImage image = NotchGlyph::image(QSizeF(64, 48), 2, Qt::white, true);
    EXPECT_EQ(image.size(), QSize(128, 96));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(qAlpha(pixelAt(image, {32, 2})), 0); // the notch
    EXPECT_EQ(qAlpha(pixelAt(image, QPointF(32, 24) + 1.1 * QPointF(0.6, 0.8))), 0); // the gap
    EXPECT_EQ(pixelAt(image, {48, 40}), qRgba(255, 255, 255, 255));
    EXPECT_TRUE(NotchGlyph::image(QSizeF(0, 10), 1, Qt::white, true).isNull());
}

} // namespace
