/*
 * Checks the text PriceLabel gives for a number, with a table of values and expected texts for
 * price() and another for paneValue(). Both must cope with any double: huge values turn to an
 * exponent and values that are not finite to a dash. They differ below zero, where price() stops
 * at 0.00000 and paneValue() keeps the sign.
 */
#include "ui/chart/price_label.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double largest = std::numeric_limits<double>::max();

struct LabelCase
{
    double value;
    const char *text;
};

class PriceTextTest : public testing::TestWithParam<LabelCase>
{ };

TEST_P(PriceTextTest, FormatsEveryDouble)
{
    // The dash takes several bytes in UTF-8, so the expected text is decoded as such.
    EXPECT_EQ(PriceLabel::price(GetParam().value), QString::fromUtf8(GetParam().text)) << GetParam().value;
}

// Rounding must not spill over: 0.999996 stays at 0.99999 instead of reading 1.00000, while
// 9.996e20 carries into the exponent as 1.00e21.
INSTANTIATE_TEST_SUITE_P(
    Prices, PriceTextTest,
    testing::Values(LabelCase{64213.4, "64213"}, LabelCase{10000, "10000"}, LabelCase{1234.56, "1234.6"},
                    LabelCase{1.5, "1.50"}, LabelCase{0.012345, "0.01235"}, LabelCase{0, "0.00000"},
                    LabelCase{0.999996, "0.99999"}, LabelCase{-5, "0.00000"}, LabelCase{-1e300, "0.00000"},
                    // Whole digits stop where they would overflow the gutter (or an integer).
                    LabelCase{999999999999999, "999999999999999"}, LabelCase{1e15, "1.00e15"},
                    LabelCase{1e300, "1.00e300"}, LabelCase{9.996e20, "1.00e21"}, LabelCase{largest, "1.80e308"},
                    LabelCase{nan, "\u2014"}, LabelCase{inf, "\u2014"}, LabelCase{-inf, "\u2014"}));

class PaneValueTextTest : public testing::TestWithParam<LabelCase>
{ };

TEST_P(PaneValueTextTest, FormatsEveryDouble)
{
    EXPECT_EQ(PriceLabel::paneValue(GetParam().value), QString::fromUtf8(GetParam().text)) << GetParam().value;
}

// Decimals drop from two to none as the size grows, whatever the sign.
INSTANTIATE_TEST_SUITE_P(Values, PaneValueTextTest,
                         testing::Values(LabelCase{100, "100"}, LabelCase{70, "70.0"}, LabelCase{0, "0.00"},
                                         LabelCase{0.05, "0.05"}, LabelCase{-2.5, "-2.5"}, LabelCase{-250, "-250"},
                                         LabelCase{1e20, "1.00e20"}, LabelCase{-1e300, "-1.00e300"},
                                         LabelCase{-largest, "-1.80e308"}, LabelCase{nan, "\u2014"},
                                         LabelCase{-inf, "\u2014"}));

} // namespace
