/*
 * Checks that the paint scale is the device pixel ratio of the image being painted on, and that it
 * is 1 without a device or when the ratio is zero, negative, infinite or not a number.
 */
#include "ui/components/paint_scale.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PaintScale, IsTheRatioOfTheDevicePaintedOn)
{
    for (const double ratio : {1.0, 1.25, 2.0, 0.5}) {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        EXPECT_DOUBLE_EQ(PaintScale::of(painter), ratio);
    }
}

TEST(PaintScale, WithoutADeviceIsOne)
{
    // A default-constructed painter is not active, so it has no device to ask.
    const QPainter idle;
    EXPECT_DOUBLE_EQ(PaintScale::of(idle), 1.0);
}

class UnusableRatio : public testing::TestWithParam<double>
{ };

TEST_P(UnusableRatio, CountsAsOne)
{
    EXPECT_DOUBLE_EQ(PaintScale::usable(GetParam()), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, UnusableRatio,
                         testing::Values(0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()));

} // namespace
