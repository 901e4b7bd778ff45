#include "ui/chart/chart_colors.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct HintCase
{
    const char16_t *hint;
    int red, green, blue; // -1: the fallback grey
};

class ColorFromHexStringTest : public testing::TestWithParam<HintCase>
{ };

TEST_P(ColorFromHexStringTest, ReadsTheHintLikeANumberScanner)
{
    const HintCase &c = GetParam();
    const QColor colour = ChartColors::colorFromHexString(QStringView(c.hint));
    const QColor expected = c.red < 0 ? ChartColors::fallbackGrey() : QColor::fromRgb(c.red, c.green, c.blue);
    EXPECT_EQ(colour, expected) << QString::fromUtf16(c.hint).toStdString();
    EXPECT_EQ(colour.alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Hints, ColorFromHexStringTest,
    testing::Values(HintCase{u"#4FC3F7", 0x4F, 0xC3, 0xF7}, HintCase{u"4fc3f7", 0x4F, 0xC3, 0xF7},
                    // "#" and blanks go from both ends, in any mix.
                    HintCase{u"  #4FC3F7 ", 0x4F, 0xC3, 0xF7}, HintCase{u"# 4FC3F7 #", 0x4F, 0xC3, 0xF7},
                    // Any length but six is grey.
                    HintCase{u"#FFF", -1, 0, 0}, HintCase{u"", -1, 0, 0}, HintCase{u"####", -1, 0, 0},
                    HintCase{u"#4FC3F7A", -1, 0, 0}, HintCase{u"rgb(1,2,3)", -1, 0, 0},
                    // Six characters: the scanner stops at the first one that is not a digit.
                    HintCase{u"zzzzzz", 0, 0, 0}, HintCase{u"12G456", 0, 0, 0x12}, HintCase{u"12 345", 0, 0, 0x12},
                    HintCase{u"0x12ab", 0, 0x12, 0xAB}, HintCase{u"0XFFFF", 0, 0xFF, 0xFF},
                    HintCase{u"0xzzzz", 0, 0, 0}, HintCase{u"\t12345", 0x01, 0x23, 0x45}, HintCase{u"-12345", 0, 0, 0},
                    HintCase{u"\u00e912345", 0, 0, 0},
                    // Six characters as a reader counts them, though seven UTF-16 units.
                    HintCase{u"\U0001F600"
                             u"12345",
                             0, 0, 0},
                    HintCase{u"ffffff", 0xFF, 0xFF, 0xFF}));

TEST(ChartColorsTest, FallbackIsOpaqueGrey)
{
    const QColor grey = ChartColors::fallbackGrey();
    EXPECT_NEAR(grey.redF(), 0.62, 0.003);
    EXPECT_NEAR(grey.greenF(), 0.62, 0.003);
    EXPECT_NEAR(grey.blueF(), 0.62, 0.003);
    EXPECT_EQ(grey.alpha(), 255);
}

} // namespace
