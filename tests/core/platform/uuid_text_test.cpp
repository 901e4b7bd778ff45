#include "core/platform/uuid_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct UuidCase
{
    const char16_t *text;
    bool valid;
};

void PrintTo(const UuidCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.text).toStdString();
}

class UuidParseTest : public testing::TestWithParam<UuidCase>
{ };

TEST_P(UuidParseTest, AcceptsOnlyTheHyphenatedThirtySixCharacterForm)
{
    const auto parsed = UuidText::parse(QString::fromUtf16(GetParam().text));
    EXPECT_EQ(parsed.has_value(), GetParam().valid);
    if (parsed) {
        EXPECT_EQ(UuidText::toString(*parsed), QString::fromUtf16(GetParam().text).toUpper());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UuidParseTest,
                         testing::Values(UuidCase{u"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
                                         UuidCase{u"0f8fad5b-d9cb-469f-a165-70867728950e", true},
                                         UuidCase{u"00000000-0000-0000-0000-000000000000", true},
                                         UuidCase{u"{0F8FAD5B-D9CB-469F-A165-70867728950E}", false},
                                         UuidCase{u"0F8FAD5BD9CB469FA16570867728950E", false},
                                         UuidCase{u"0F8FAD5B-D9CB-469F-A165-70867728950", false},
                                         UuidCase{u"0F8FAD5B-D9CB-469F-A165-70867728950EE", false},
                                         UuidCase{u"0F8FAD5B_D9CB-469F-A165-70867728950E", false},
                                         UuidCase{u"0F8FAD5B-D9CB-469F-A165-7086772895GE", false},
                                         UuidCase{u"0F8FAD5B-D9CB-469F-A165-70867728950É", false},
                                         UuidCase{u"", false}));
