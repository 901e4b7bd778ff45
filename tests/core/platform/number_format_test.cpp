/*
 * Fixes the exact text of numbers: describe() keeps ".0" on whole values and switches to exponents
 * at the extremes, while the other formatters give plain digits without grouping.
 */
#include "core/platform/number_format.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

struct DescribeCase
{
    double value;
    const char *text;
};

// GoogleTest finds this by argument type and names a failing case by its text.
void PrintTo(const DescribeCase &c, std::ostream *os)
{
    *os << c.text;
}

class DescribeTest : public testing::TestWithParam<DescribeCase>
{ };

TEST_P(DescribeTest, MatchesThePlatformDescription)
{
    EXPECT_EQ(NumberFormat::describe(GetParam().value), QString::fromLatin1(GetParam().text));
}

// Exponents begin below 0.0001 and by 1e16, with at least two exponent digits. The two zeros
// compare equal as doubles, so only their text tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Table, DescribeTest,
    testing::Values(DescribeCase{51, "51.0"}, DescribeCase{0.0001, "0.0001"}, DescribeCase{0.00001, "1e-05"},
                    DescribeCase{-0.00005, "-5e-05"}, DescribeCase{1e16, "1e+16"}, DescribeCase{0.0, "0.0"},
                    DescribeCase{-0.0, "-0.0"}, DescribeCase{51.5074, "51.5074"}, DescribeCase{-0.1278, "-0.1278"},
                    DescribeCase{1.5e-7, "1.5e-07"}, DescribeCase{9007199254740992.0, "9007199254740992.0"},
                    DescribeCase{1e100, "1e+100"}, DescribeCase{123456.789, "123456.789"},
                    DescribeCase{std::numeric_limits<double>::infinity(), "inf"},
                    DescribeCase{-std::numeric_limits<double>::infinity(), "-inf"}, DescribeCase{std::nan(""), "nan"}));

TEST(NumberFormat, FixedIsLocaleFree)
{
    EXPECT_EQ(NumberFormat::fixed(2.5, 2), u"2.50"_s);
    EXPECT_EQ(NumberFormat::fixed(-0.125, 1), u"-0.1"_s);
    EXPECT_EQ(NumberFormat::fixed(1234567.0, 0), u"1234567"_s);
    EXPECT_EQ(NumberFormat::shortest(0.1), u"0.1"_s);
    EXPECT_EQ(NumberFormat::integer(-42), u"-42"_s);
}
