#include "ui/components/app_icon.h"

#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(AppIcon, ResourceIsASquareSvg)
{
    const QSvgRenderer renderer(u":/icons/fennerwhisk.svg"_s);
    ASSERT_TRUE(renderer.isValid());
    const QRectF box = renderer.viewBoxF();
    EXPECT_GT(box.width(), 0);
    EXPECT_EQ(box.width(), box.height());
}

// From a menu entry's 16 pixels to a launcher's 256: the icon must draw at each size.
class AppIconSizeTest : public testing::TestWithParam<int>
{ };

TEST_P(AppIconSizeTest, DrawsAnOpaqueTileWithTransparentCorners)
{
    const int side = GetParam();
    const QIcon icon = appIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.width(), side);
    ASSERT_EQ(image.height(), side);

    qsizetype opaque = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255)
                ++opaque;
            colours.insert(pixel);
        }
    }
    // The rounded tile covers most of the square; its corners stay see-through.
    EXPECT_GT(opaque, qsizetype(side) * side / 2);
    EXPECT_EQ(qAlpha(image.pixel(side / 2, side / 2)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(side - 1, side - 1)), 0);
    // Not a flat fill: the island and its strips stand out from the tile.
    EXPECT_GE(colours.size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AppIconSizeTest, testing::Values(16, 32, 64, 256));

} // namespace
