/*
 * Pins down two sides of handling loosely typed values: reading a QVariant as a bool, an integer
 * or a real, and reducing a QVariant to the types a property list can hold. One table sends every
 * case through all three converters, so a single row shows which readings are exact and which are
 * refused. The remaining tests feed native Qt and C++ values to the normalizer and expect either a
 * canonical value or an invalid QVariant. Reals and containers are mostly compared with
 * PropertyList::identical, because ordinary equality is too lenient about types and zeros and too
 * strict about NaN.
 */
#include "core/platform/property_list.h"
#include "core/platform/user_defaults.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
// A double has 53 significant bits, so this is where whole numbers start to have gaps:
// 9007199254740993, one above it, has no exact double, while 9007199254740994 has.
constexpr qint64 twoTo53 = qint64(1) << 53;
constexpr double inf = std::numeric_limits<double>::infinity();

// One input with the result expected from each converter. An empty optional means that the
// converter must refuse the value, which differs from giving false or zero.
struct ConversionCase
{
    const char *name;
    QVariant value;
    std::optional<bool> asBool;
    std::optional<qint64> asInteger;
    std::optional<double> asReal;
};

// GoogleTest finds this by argument-dependent lookup, so failures show the name of the case
// instead of a dump of its bytes.
void PrintTo(const ConversionCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExactConversion : public testing::TestWithParam<ConversionCase>
{ };

} // namespace

TEST_P(ExactConversion, Table)
{
    const ConversionCase &c = GetParam();
    EXPECT_EQ(Plist::toBool(c.value), c.asBool);
    EXPECT_EQ(Plist::toInteger(c.value), c.asInteger);
    const auto real = Plist::toReal(c.value);
    // This has to be an ASSERT: the block below dereferences the expected real after testing just
    // the actual one, so a mismatch must end the test here.
    ASSERT_EQ(real.has_value(), c.asReal.has_value());
    if (real) {
        // Plain equality would fail for the NaN row and would let 0.0 pass for -0.0.
        EXPECT_TRUE(PropertyList::identical(*real, *c.asReal)) << *real;
    }
}

// The rows sit on both sides of each limit. 2^53 + 1 is a valid integer but has no real, since a
// double would round it to 2^53. 2^63 as a quint64 is the reverse: too big for qint64, yet exact
// as a double because it is a power of two. -2^63 fits both. Of the numbers, just 0 and 1 read as
// bools, and strings are not parsed, even "1" and "true".
INSTANTIATE_TEST_SUITE_P(
    Plist, ExactConversion,
    testing::Values(
        ConversionCase{"boolTrue", true, true, 1, 1.0}, ConversionCase{"boolFalse", false, false, 0, 0.0},
        ConversionCase{"integerZero", qint64(0), false, 0, 0.0}, ConversionCase{"integerOne", qint64(1), true, 1, 1.0},
        ConversionCase{"integerTwo", qint64(2), std::nullopt, 2, 2.0},
        ConversionCase{"integerMinusOne", qint64(-1), std::nullopt, -1, -1.0},
        ConversionCase{"plainInt", 7, std::nullopt, 7, 7.0},
        ConversionCase{"twoTo53", twoTo53, std::nullopt, twoTo53, 9007199254740992.0},
        ConversionCase{"twoTo53PlusOne", twoTo53 + 1, std::nullopt, twoTo53 + 1, std::nullopt},
        ConversionCase{"twoTo53PlusTwo", twoTo53 + 2, std::nullopt, twoTo53 + 2, 9007199254740994.0},
        ConversionCase{"int64Max", int64Max, std::nullopt, int64Max, std::nullopt},
        ConversionCase{"int64Min", int64Min, std::nullopt, int64Min, -9223372036854775808.0},
        ConversionCase{"uint64Big", QVariant(quint64(int64Max) + 1), std::nullopt, std::nullopt, 9223372036854775808.0},
        ConversionCase{"realZero", 0.0, false, 0, 0.0}, ConversionCase{"realMinusZero", -0.0, false, 0, -0.0},
        ConversionCase{"realOne", 1.0, true, 1, 1.0}, ConversionCase{"realHalf", 0.5, std::nullopt, std::nullopt, 0.5},
        ConversionCase{"realIntegral", -3.0, std::nullopt, -3, -3.0},
        ConversionCase{"realTwoTo63", 9223372036854775808.0, std::nullopt, std::nullopt, 9223372036854775808.0},
        ConversionCase{"realMinusTwoTo63", -9223372036854775808.0, std::nullopt, int64Min, -9223372036854775808.0},
        ConversionCase{"realNan", std::nan(""), std::nullopt, std::nullopt, std::nan("")},
        ConversionCase{"realInfinity", inf, std::nullopt, std::nullopt, inf},
        ConversionCase{"float", 0.1f, std::nullopt, std::nullopt, double(0.1f)},
        ConversionCase{"stringNumber", u"1"_s, std::nullopt, std::nullopt, std::nullopt},
        ConversionCase{"stringTrue", u"true"_s, std::nullopt, std::nullopt, std::nullopt},
        ConversionCase{"bytes", QByteArray("1"), std::nullopt, std::nullopt, std::nullopt},
        ConversionCase{"invalid", QVariant(), std::nullopt, std::nullopt, std::nullopt}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(PlistNormalized, NumbersBecomeInt64OrDouble)
{
    // The type is checked by itself because QVariant compares numbers across types, so comparing
    // with 42 would also succeed for an int.
    EXPECT_EQ(Plist::normalized(42).typeId(), QMetaType::LongLong);
    EXPECT_EQ(Plist::normalized(short(-3)), QVariant(qint64(-3)));
    EXPECT_EQ(Plist::normalized(QVariant::fromValue(char(65))), QVariant(qint64(65)));
    EXPECT_EQ(Plist::normalized(QVariant::fromValue(uchar(200))), QVariant(qint64(200)));
    EXPECT_EQ(Plist::normalized(QVariant::fromValue(long(-5))), QVariant(qint64(-5)));
    EXPECT_EQ(Plist::normalized(4000000000u), QVariant(qint64(4000000000)));
    EXPECT_EQ(Plist::normalized(quint64(int64Max)), QVariant(int64Max));
    // 2^63 is one more than qint64 can hold; the result is invalid instead of wrapping to a
    // negative number or turning into a double.
    EXPECT_FALSE(Plist::normalized(quint64(int64Max) + 1).isValid());
    EXPECT_TRUE(PropertyList::identical(Plist::normalized(0.5f), 0.5));
    EXPECT_TRUE(PropertyList::identical(Plist::normalized(true), true));
}

TEST(PlistNormalized, ContainersAndDates)
{
    EXPECT_TRUE(PropertyList::identical(Plist::normalized(QStringList{u"a"_s, u"b"_s}), QVariantList{u"a"_s, u"b"_s}));
    // Normalizing reaches into nested containers: the hash becomes a map, the int inside the list
    // becomes a qint64 and the float becomes a double. 3.5 is exact in both widths, so no rounding
    // blurs the comparison.
    EXPECT_TRUE(PropertyList::identical(Plist::normalized(QVariantHash{{u"n"_s, 1}, {u"l"_s, QVariantList{2, 3.5f}}}),
                                        QVariantMap{{u"n"_s, qint64(1)}, {u"l"_s, QVariantList{qint64(2), 3.5}}}));
    const QDateTime local(QDate(2024, 6, 1), QTime(12, 0, 0, 250), Qt::OffsetFromUTC, 7200);
    const QVariant date = Plist::normalized(local);
    ASSERT_EQ(date.typeId(), QMetaType::QDateTime);
    // QDateTime equality compares instants, so the next check alone would accept the original
    // offset. Here 12:00:00.250 at +02:00 has to come back as 10:00:00.250 in UTC.
    EXPECT_EQ(date.toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(date.toDateTime(), local);
    // The explicit length keeps the NUL byte, which would otherwise end the array and leave it
    // empty.
    EXPECT_EQ(Plist::normalized(QByteArray("\0", 1)), QVariant(QByteArray("\0", 1)));
}

TEST(PlistNormalized, UnrepresentableValuesAreInvalid)
{
    EXPECT_FALSE(Plist::normalized(QVariant()).isValid());
    EXPECT_FALSE(Plist::normalized(QUrl(u"https://example.com"_s)).isValid());
    EXPECT_FALSE(Plist::normalized(QUuid::createUuid()).isValid());
    EXPECT_FALSE(Plist::normalized(QDate(2024, 1, 1)).isValid());
    EXPECT_FALSE(Plist::normalized(QDateTime()).isValid());
    EXPECT_FALSE(Plist::normalized(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)).isValid());
    // One element that cannot be represented makes the whole container invalid; it is not dropped
    // from the list. The two maps below show the same for a value and for a key.
    EXPECT_FALSE(Plist::normalized(QVariantList{1, QUrl()}).isValid());
    EXPECT_FALSE(Plist::normalized(QVariantMap{{u"a"_s, QVariant()}}).isValid());
    EXPECT_FALSE(Plist::normalized(QVariantMap{{u"bad\x01key"_s, 1}}).isValid());
    EXPECT_FALSE(Plist::normalized(u"nul\0inside"_s).isValid());
    // The empty list is already one level and the loop wraps it maxDepth times, so the result is
    // maxDepth + 1 levels deep, one past the limit.
    QVariant deep = QVariantList();
    for (int i = 0; i < PropertyList::maxDepth; ++i)
        deep = QVariantList{deep};
    EXPECT_FALSE(Plist::normalized(deep).isValid());
}
