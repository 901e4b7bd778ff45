#include "core/data/lenient_number.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

struct TextCase
{
    const char16_t *text;
    std::optional<double> expected;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

class LenientNumberTextTest : public testing::TestWithParam<TextCase>
{ };

TEST_P(LenientNumberTextTest, ReadsOnlyFiniteDecimals)
{
    EXPECT_EQ(LenientNumber::parse(QString::fromUtf16(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LenientNumberTextTest,
                         testing::Values(TextCase{u"123.45", 123.45}, TextCase{u"-0.5", -0.5}, TextCase{u"+7", 7.0},
                                         TextCase{u"1e-3", 0.001}, TextCase{u"2.5E+2", 250.0}, TextCase{u"0", 0.0},
                                         TextCase{u".5", 0.5}, TextCase{u"nan", std::nullopt},
                                         TextCase{u"inf", std::nullopt}, TextCase{u"-infinity", std::nullopt},
                                         TextCase{u"1e999", std::nullopt}, TextCase{u" 1", std::nullopt},
                                         TextCase{u"1 ", std::nullopt}, TextCase{u"", std::nullopt},
                                         TextCase{u"+", std::nullopt}, TextCase{u"+-1", std::nullopt},
                                         TextCase{u"--1", std::nullopt}, TextCase{u"0x10", std::nullopt},
                                         TextCase{u"1,5", std::nullopt}, TextCase{u"12abc", std::nullopt},
                                         TextCase{u"١٢", std::nullopt}));

TEST(LenientNumber, JsonNumbersAndTextsOnly)
{
    EXPECT_EQ(LenientNumber::fromJson(QJsonValue(4.25)), 4.25);
    EXPECT_EQ(LenientNumber::fromJson(QJsonValue(u"4.25"_s)), 4.25);
    EXPECT_EQ(LenientNumber::fromJson(QJsonValue(true)), std::nullopt);
    EXPECT_EQ(LenientNumber::fromJson(QJsonValue()), std::nullopt);
    EXPECT_EQ(LenientNumber::fromJson(QJsonArray{1}), std::nullopt);
    EXPECT_EQ(LenientNumber::fromJson(QJsonObject{}), std::nullopt);
}

} // namespace
