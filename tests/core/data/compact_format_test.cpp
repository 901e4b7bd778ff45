/*
 * Pins the exact text that CompactFormat gives for counts, rates, byte sizes and percentages. Each
 * of the four functions has its own suite, whose one test runs once for each FormatCase in a table
 * of input and expected text. Many rows sit just below and just above the point where rounding
 * lifts a value into the next unit; others cover negative and non-finite input.
 */
#include "core/data/compact_format.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct FormatCase
{
    double value;
    const char16_t *expected;
};

// The expected text is UTF-16 and goes through QString, as a narrow stream cannot print it as
// text.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.value << " -> \"" << QString::fromUtf16(c.expected).toStdString() << '"';
}

// NaN compares false with every number, so a guard such as value < 0 would let it through; it
// needs rows of its own.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

class CompactCount : public testing::TestWithParam<FormatCase>
{ };

TEST_P(CompactCount, Formats)
{
    EXPECT_EQ(CompactFormat::count(GetParam().value), QString::fromUtf16(GetParam().expected));
}

// Three significant digits, with trailing zeros dropped: 1'234 gives 1.23K, 12'345 gives 12.3K and
// 1'500 gives 1.5K. The rounded value picks the unit, so 999.4 stays 999 while 999.5 becomes 1K.
INSTANTIATE_TEST_SUITE_P(Table, CompactCount,
                         testing::Values(FormatCase{0, u"0"}, FormatCase{0.5, u"1"}, FormatCase{0.49, u"0"},
                                         FormatCase{999, u"999"}, FormatCase{999.4, u"999"}, FormatCase{999.5, u"1K"},
                                         FormatCase{1'000, u"1K"}, FormatCase{1'234, u"1.23K"},
                                         FormatCase{1'500, u"1.5K"}, FormatCase{10'000, u"10K"},
                                         FormatCase{12'345, u"12.3K"}, FormatCase{99'960, u"100K"},
                                         FormatCase{100'000, u"100K"}, FormatCase{999'499, u"999K"},
                                         // The rounded text would read 1000K: the next unit takes it.
                                         FormatCase{999'500, u"1M"}, FormatCase{999'999, u"1M"},
                                         FormatCase{2'000'000, u"2M"}, FormatCase{999'999'999, u"1B"},
                                         FormatCase{1'250'000'000, u"1.25B"},
                                         FormatCase{999'999'999'999, u"1000B"}, // no unit above B
                                         FormatCase{-1, u"0"}, FormatCase{-0.4, u"0"}, FormatCase{notANumber, u"0"},
                                         FormatCase{infinity, u"0"}, FormatCase{-infinity, u"0"}));

class CompactRate : public testing::TestWithParam<FormatCase>
{ };

TEST_P(CompactRate, Formats)
{
    EXPECT_EQ(CompactFormat::rate(GetParam().value), QString::fromUtf16(GetParam().expected));
}

// Units step by 1000. Plain bytes are cut, not rounded, so 999.9 gives 999B. K has no decimals, so
// 1'499 gives 1K and 1'501 gives 2K; M and G keep one. 999'949'999 still reads 999.9M, but
// 999'950'000 would round to 1000.0M and so becomes 1.0G.
INSTANTIATE_TEST_SUITE_P(Table, CompactRate,
                         testing::Values(FormatCase{0, u"0B"}, FormatCase{999, u"999B"}, FormatCase{999.9, u"999B"},
                                         FormatCase{1'000, u"1K"}, FormatCase{1'499, u"1K"}, FormatCase{1'501, u"2K"},
                                         FormatCase{999'499, u"999K"},
                                         // "%.0fK" would give 1000K; the next unit takes it.
                                         FormatCase{999'500, u"1.0M"}, FormatCase{2'500'000, u"2.5M"},
                                         FormatCase{999'949'999, u"999.9M"}, FormatCase{999'950'000, u"1.0G"},
                                         FormatCase{1'000'000'000, u"1.0G"}, FormatCase{12'340'000'000, u"12.3G"},
                                         FormatCase{-5, u"0B"}, FormatCase{notANumber, u"0B"},
                                         FormatCase{infinity, u"0B"}));

class CompactBytes : public testing::TestWithParam<FormatCase>
{ };

TEST_P(CompactBytes, Formats)
{
    EXPECT_EQ(CompactFormat::bytes(GetParam().value), QString::fromUtf16(GetParam().expected));
}

// Units step by 1024 here and K is the smallest, so zero reads 0K and 1'024'000 stays 1000K. M is
// whole and G has one decimal: 5'242'880 is 5 times 1'048'576 and gives 5M, while 1'073'741'823,
// one byte short of 1024M, rounds up to 1.0G.
INSTANTIATE_TEST_SUITE_P(Table, CompactBytes,
                         testing::Values(FormatCase{0, u"0K"}, FormatCase{2'048, u"2K"},
                                         FormatCase{1'024'000, u"1000K"},
                                         // 1,048,575 bytes is 1023.999K: the rounded text reaches 1024, so it is 1M.
                                         FormatCase{1'048'575, u"1M"}, FormatCase{1'048'576, u"1M"},
                                         FormatCase{5'242'880, u"5M"}, FormatCase{1'073'741'823, u"1.0G"},
                                         FormatCase{3'221'225'472, u"3.0G"}, FormatCase{-1, u"0K"},
                                         FormatCase{notANumber, u"0K"}, FormatCase{infinity, u"0K"}));

class CompactPercent : public testing::TestWithParam<FormatCase>
{ };

TEST_P(CompactPercent, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(CompactFormat::percent(GetParam().value), QString::fromUtf16(GetParam().expected));
}

// Unlike the other formats, negative values keep their sign: -2.5 gives -3%. One that rounds to
// zero must lose it, so -0.4 gives 0%. Nothing is capped at 100, as 150.2 shows.
INSTANTIATE_TEST_SUITE_P(Table, CompactPercent,
                         testing::Values(FormatCase{0.4, u"0%"}, FormatCase{12.5, u"13%"}, FormatCase{99.5, u"100%"},
                                         FormatCase{100, u"100%"}, FormatCase{-0.4, u"0%"}, FormatCase{-2.5, u"-3%"},
                                         FormatCase{150.2, u"150%"}, FormatCase{notANumber, u"0%"}));

} // namespace
