// The price, percent and profit-and-loss texts every view shows, and the headline time.
#include "core/engine/engine_format.h"

#include "qt_printers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Checks the text EngineFormat returns for prices, percent changes, profit and loss, and headline
// times. Tables of FormatCase rows feed parameterised tests that compare whole strings, so a
// changed sign, decimal count or dash fails. Results hundreds of digits long are checked by shape
// through isLongWholeNumber instead. The closing tests change the process-wide default locale,
// which has to be put back, and rely on the process running in UTC.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double largest = std::numeric_limits<double>::max();
const QString emDash = u"\u2014"_s;

// One table row. The pointers refer to string literals, which live as long as the program, so rows
// can be copied freely.
struct FormatCase
{
    const char *name;
    double value;
    // Must end in a zero character, because QString::fromUtf16 is called without a length.
    const char16_t *expected;
};

// GoogleTest finds this through the namespace of FormatCase, so the two must stay in the same one.
// A failure then shows the row's name instead of raw bytes.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

// GoogleTest builds the test name from this, so a row's name must be unique within its table and
// hold only letters and digits.
std::string caseName(const testing::TestParamInfo<FormatCase> &info)
{
    return info.param.name;
}

// Whether `text` is `sign` followed by a whole number of `digits` digits and then `unit`: the
// form of a value too large for a 64-bit integer.
bool isLongWholeNumber(const QString &text, const QString &sign, qsizetype digits, const QString &unit = {})
{
    // An empty unit passes, since every string ends with the empty string.
    if (!text.startsWith(sign) || !text.endsWith(unit))
        return false;
    // What is left between sign and unit. A second sign, a decimal point or an exponent would stay
    // in here and fail the digit check.
    const QString number = text.mid(sign.size(), text.size() - sign.size() - unit.size());
    return number.size() == digits && std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
}

// --- Prices ----------------------------------------------------------------------------------

class FormatPrice : public testing::TestWithParam<FormatCase>
{ };

TEST_P(FormatPrice, ChoosesDecimalsByMagnitude)
{
    EXPECT_EQ(EngineFormat::formatPrice(GetParam().value), QString::fromUtf16(GetParam().expected));
}

// The unrounded value picks the decimals: none from 10000, one from 1000, two from 1, five below.
// So 9999.96 keeps one decimal and prints 10000.0. Below 1 the text is held at 0.99999, where
// 0.999996 would otherwise round to 1.00000. Whole numbers round halves away from zero, while
// 42.125 goes to the even digit. The rows around two to the 63rd catch a conversion through a
// 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatPrice,
    testing::Values(FormatCase{"WholeFromTenThousand", 64213.4, u"64213"}, FormatCase{"TenThousand", 10000, u"10000"},
                    FormatCase{"WholeHalvesAwayFromZero", 10000.5, u"10001"},
                    FormatCase{"JustBelowTenThousandKeepsOneDecimal", 9999.96, u"10000.0"},
                    FormatCase{"OneDecimalFromThousand", 1234.56, u"1234.6"}, FormatCase{"Thousand", 1000, u"1000.0"},
                    FormatCase{"TwoDecimalsFromOne", 42.125, u"42.12"}, // 42.125 is exact: ties go to even
                    FormatCase{"One", 1, u"1.00"}, FormatCase{"FiveDecimalsBelowOne", 0.0123456, u"0.01235"},
                    FormatCase{"FiveNinesStay", 0.99999, u"0.99999"},
                    FormatCase{"RoundingUpToOneIsClamped", 0.999996, u"0.99999"}, FormatCase{"Zero", 0, u"0.00000"},
                    FormatCase{"NegativeZero", -0.0, u"0.00000"}, FormatCase{"NegativeIsClampedToZero", -3, u"0.00000"},
                    FormatCase{"HugeNegativeIsClampedToZero", -1e300, u"0.00000"},
                    FormatCase{"TinyRoundsToZero", 0.000004, u"0.00000"},
                    FormatCase{"LargestBelowTwoToThe63", 9223372036854774784.0, u"9223372036854774784"},
                    FormatCase{"TwoToThe63", 9223372036854775808.0, u"9223372036854775808"},
                    FormatCase{"BeyondInt64", 1e20, u"100000000000000000000"}, FormatCase{"NotANumber", nan, u"\u2014"},
                    FormatCase{"Infinity", inf, u"\u2014"}, FormatCase{"NegativeInfinity", -inf, u"\u2014"}),
    caseName);

TEST(FormatPriceRange, LargestDoubleIsWrittenOutWhole)
{
    const QString text = EngineFormat::formatPrice(largest);
    // The largest double is about 1.8e308, which takes 309 digits when written without an
    // exponent.
    EXPECT_TRUE(isLongWholeNumber(text, {}, 309)) << text.toStdString();
    // Only the leading 17 digits are compared, as many as are needed to identify a double.
    EXPECT_TRUE(text.startsWith(u"17976931348623157"_s)) << text.toStdString();
}

// --- Percent changes -------------------------------------------------------------------------

class FormatPct : public testing::TestWithParam<FormatCase>
{ };

TEST_P(FormatPct, SignedWithoutPercentSign)
{
    EXPECT_EQ(EngineFormat::formatPct(GetParam().value), QString::fromUtf16(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatPct,
    testing::Values(
        FormatCase{"TwoDecimalsBelowTen", 1.234, u"+1.23"}, FormatCase{"RoundsUpWithinTwoDecimals", 9.999, u"+10.00"},
        FormatCase{"OneDecimalFromTen", 10, u"+10.0"}, FormatCase{"NegativeOneDecimal", -12.34, u"-12.3"},
        FormatCase{"RoundsUpWithinOneDecimal", 99.96, u"+100.0"}, FormatCase{"WholeFromHundred", 250.4, u"+250"},
        FormatCase{"Hundred", 100, u"+100"}, FormatCase{"NegativeWholeHalvesAwayFromZero", -100.5, u"-101"},
        FormatCase{"Zero", 0, u"+0.00"}, FormatCase{"NegativeZeroIsPlus", -0.0, u"+0.00"},
        FormatCase{"TinyNegativeKeepsItsSign", -0.001, u"-0.00"},
        FormatCase{"BeyondInt64", 1e19, u"+10000000000000000000"},
        FormatCase{"NegativeBeyondInt64", -1e19, u"-10000000000000000000"}, FormatCase{"NotANumber", nan, u"\u2014"},
        FormatCase{"Infinity", inf, u"\u2014"}, FormatCase{"NegativeInfinity", -inf, u"\u2014"}),
    caseName);

TEST(FormatPctRange, LargestDoublesAreWrittenOutWhole)
{
    EXPECT_TRUE(isLongWholeNumber(EngineFormat::formatPct(largest), u"+"_s, 309));
    // The negated value needs the same 309 digits; only the sign in front differs.
    EXPECT_TRUE(isLongWholeNumber(EngineFormat::formatPct(-largest), u"-"_s, 309));
}

// --- Profit and loss -------------------------------------------------------------------------

class FormatPnL : public testing::TestWithParam<FormatCase>
{ };

TEST_P(FormatPnL, ThreeSignificantDigitsWithUnit)
{
    EXPECT_EQ(EngineFormat::formatPnL(GetParam().value), QString::fromUtf16(GetParam().expected));
}

// The amount is rounded to three significant digits before the unit is chosen: 999.5 becomes 1000
// and prints as +$1.00k, not +$1000. B is the last unit, so 4.56e12 grows to +$4560B. A loss under
// a cent keeps its minus. Unlike prices and percents, values that are not finite print as +$0.00,
// not as a dash.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatPnL,
    testing::Values(FormatCase{"Thousands", 1234.5, u"+$1.23k"},
                    FormatCase{"RoundingCarriesIntoThousands", 999.5, u"+$1.00k"},
                    FormatCase{"RoundingCarriesIntoMillions", 999999, u"+$1.00M"},
                    FormatCase{"NegativeTens", -45.678, u"-$45.7"}, FormatCase{"Ones", -7, u"-$7.00"},
                    FormatCase{"Hundreds", 150.4, u"+$150"}, FormatCase{"Millions", 2.5e6, u"+$2.50M"},
                    FormatCase{"Billions", 1.5e9, u"+$1.50B"},
                    FormatCase{"HundredsOfBillions", 123456789012.0, u"+$123B"},
                    FormatCase{"BillionsHaveNoLargerUnit", 4.56e12, u"+$4560B"},
                    FormatCase{"BelowACent", 0.004, u"+$0.00"}, FormatCase{"NegativeBelowACent", -0.004, u"-$0.00"},
                    FormatCase{"Subnormal", 5e-324, u"+$0.00"}, FormatCase{"Zero", 0, u"+$0.00"},
                    FormatCase{"NegativeZero", -0.0, u"+$0.00"}, FormatCase{"NotANumber", nan, u"+$0.00"},
                    FormatCase{"Infinity", inf, u"+$0.00"}, FormatCase{"NegativeInfinity", -inf, u"+$0.00"}),
    caseName);

// Rounding the largest double to three digits overflows; the amount is shown as it is.
TEST(FormatPnLRange, LargestDoublesStayNumbers)
{
    // Dividing by a billion for the B unit takes nine of the 309 digits away, leaving 300.
    EXPECT_TRUE(isLongWholeNumber(EngineFormat::formatPnL(largest), u"+$"_s, 300, u"B"_s));
    EXPECT_TRUE(isLongWholeNumber(EngineFormat::formatPnL(-largest), u"-$"_s, 300, u"B"_s));
}

// --- Locale ----------------------------------------------------------------------------------

// The numbers are the same on a desktop whose locale writes a decimal comma.
TEST(EngineFormatLocale, NumbersIgnoreTheApplicationLocale)
{
    // A default-constructed QLocale is a copy of the current default, kept here for restoring.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString price = EngineFormat::formatPrice(1234.56);
    const QString pct = EngineFormat::formatPct(-1.5);
    const QString pnl = EngineFormat::formatPnL(1234.5);
    // Restored before the checks, as the default applies to the whole process and would carry over
    // into later tests.
    QLocale::setDefault(saved);
    EXPECT_EQ(price, u"1234.6"_s);
    EXPECT_EQ(pct, u"-1.50"_s);
    EXPECT_EQ(pnl, u"+$1.23k"_s);
}

// The test process runs in the C locale and UTC.
TEST(EngineFormatNewsTime, DayMonthAndTimeInTheLocalZone)
{
    // Given in UTC, so the expected text matches only while the local zone is UTC too.
    const QDateTime utc(QDate(2025, 12, 9), QTime(14, 5), Qt::UTC);
    EXPECT_EQ(EngineFormat::newsTime(utc), u"9 Dec 14:05"_s);
    // The same instant written in another zone prints the same local time.
    EXPECT_EQ(EngineFormat::newsTime(utc.toOffsetFromUtc(2 * 3600)), u"9 Dec 14:05"_s);
    // Midnight keeps both zeros of the hour, and the year is not printed.
    EXPECT_EQ(EngineFormat::newsTime(QDateTime(QDate(2026, 1, 31), QTime(0, 0), Qt::UTC)), u"31 Jan 00:00"_s);
    // An invalid time gives no text. QString treats null and empty as equal, so this accepts
    // either.
    EXPECT_EQ(EngineFormat::newsTime(QDateTime()), QString());
}

} // namespace
