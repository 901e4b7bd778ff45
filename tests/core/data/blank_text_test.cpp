/*
 * Checks two ways of cleaning text, each through a table of named inputs and expected results.
 * Trimming cuts blanks at both ends, while the storable form also drops characters anywhere in the
 * text that a settings file cannot hold. Both tables share one case type.
 */
#include "core/data/blank_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its table.
struct TrimCase
{
    const char *name;
    QString text;
    QString trimmed;
};

class BlankTextTrim : public testing::TestWithParam<TrimCase>
{ };

TEST_P(BlankTextTrim, DropsBlanksAtTheEndsOnly)
{
    EXPECT_EQ(BlankText::trimmed(GetParam().text), GetParam().trimmed);
}

// A line break is not a blank here. It also shields the spaces behind it: trimming stops at the
// first character that is not a blank.
INSTANTIATE_TEST_SUITE_P(Cases, BlankTextTrim,
                         testing::Values(TrimCase{"empty", u""_s, u""_s},
                                         TrimCase{"onlyBlanks", u" \t \u00a0"_s, u""_s},
                                         TrimCase{"spacesAndTabs", u" \t a b\t "_s, u"a b"_s},
                                         TrimCase{"lineBreaksStay", u"\n word \n"_s, u"\n word \n"_s},
                                         TrimCase{"noBreakSpace", u"\u00a0BTC\u2009"_s, u"BTC"_s},
                                         TrimCase{"innerBlanksStay", u"JUST IN"_s, u"JUST IN"_s}),
                         [](const testing::TestParamInfo<TrimCase> &param) { return param.param.name; });

class BlankTextStorable : public testing::TestWithParam<TrimCase>
{ };

TEST_P(BlankTextStorable, TrimsAndDropsWhatASettingsFileCannotHold)
{
    EXPECT_EQ(BlankText::storable(GetParam().text), GetParam().trimmed);
}

// Unwanted characters have to go before the trimming: in the last case, trimming first would stop
// at the control character and leave the space before Oslo.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankTextStorable,
    testing::Values(TrimCase{"plain", u" London "_s, u"London"_s}, TrimCase{"lineBreaksStay", u"a\nb"_s, u"a\nb"_s},
                    TrimCase{"nonCharacters", u"BTC"_s + QChar(0xFFFF) + QChar(0xFFFE), u"BTC"_s},
                    TrimCase{"onlyANonCharacter", QString(QChar(0xFFFF)), u""_s},
                    TrimCase{"controlsAndLoneSurrogate", u"\x01Zü\x1brich"_s + QChar(0xDC00), u"Zürich"_s},
                    TrimCase{"blankBehindADroppedCharacter", u" \x02 Oslo "_s, u"Oslo"_s}),
    [](const testing::TestParamInfo<TrimCase> &param) { return param.param.name; });

} // namespace
