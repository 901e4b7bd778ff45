/*
 * Checks when a headline counts as breaking: either its source is marked so, or it contains one of
 * the keywords as a whole word. A table runs headlines through the full rule with the source flag
 * off, so that the keywords alone decide. Separate tests cover the flag, the default list and the
 * word search, which expects texts already lower-cased.
 */
#include "core/data/breaking_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct HeadlineCase
{
    const char16_t *title;
    QStringList keywords;
    bool breaking;
};

// GoogleTest finds this by the argument's type and shows the headline and keywords when a case
// fails.
void PrintTo(const HeadlineCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.title).toStdString() << "\" with " << testing::PrintToString(c.keywords);
}

class BreakingHeadlineTest : public testing::TestWithParam<HeadlineCase>
{ };

TEST_P(BreakingHeadlineTest, MatchesWholeWordsIgnoringCase)
{
    EXPECT_EQ(BreakingRules::isBreaking(QString::fromUtf16(GetParam().title), false, GetParam().keywords),
              GetParam().breaking);
}

// Taken from the code under test, so many rows of the table depend on the real list; the
// DefaultKeywords test pins its content.
const QStringList defaults = BreakingRules::defaultKeywords();

// A match needs a boundary on both sides: the end of the text or a character that is no letter,
// digit or combining mark. Characters beyond U+FFFF take two UTF-16 units, so the neighbour must
// be read as a whole code point to tell the bold letter from the emoji. A phrase matches only with
// its exact spacing. Cases are named by index because headlines are not valid test names.
INSTANTIATE_TEST_SUITE_P(
    Table, BreakingHeadlineTest,
    testing::Values(
        HeadlineCase{u"Breaking: markets halt trading", defaults, true},
        HeadlineCase{u"Icebreaking ship reaches the pole", defaults, false},
        HeadlineCase{u"breaking2 tokens", defaults, false},
        HeadlineCase{u"Storm ALERT! Coast evacuated", defaults, true},
        HeadlineCase{u"Price alerts for traders", defaults, false}, HeadlineCase{u"Just In: rates cut", defaults, true},
        HeadlineCase{u"JUST   IN: two spaces are no phrase", defaults, false},
        HeadlineCase{u"Justin Bieber tours again", defaults, false},
        HeadlineCase{u"Developing story (developing)", defaults, true},
        HeadlineCase{u"Story still developing", defaults, true},
        HeadlineCase{u"Urgent_update for users", defaults, true}, // underscore is a boundary
        HeadlineCase{u"\u00C9lan_urgent", defaults, true},
        // Accented letters and other scripts count as letters; marks attach to them.
        HeadlineCase{u"\u00E9breaking news", defaults, false}, HeadlineCase{u"e\u0301breaking news", defaults, false},
        HeadlineCase{u"breaking\u0301 news", defaults, false}, HeadlineCase{u"\u0436alert", defaults, false},
        HeadlineCase{u"\u0661alert", defaults, false}, // Arabic-Indic digit
        HeadlineCase{u"\U0001D400alert", defaults, false}, // mathematical bold letter
        HeadlineCase{u"\U0001F525alert", defaults, true}, // an emoji is a boundary
        // The first occurrence lies inside a word, the second stands alone.
        HeadlineCase{u"Alerts, then alert", defaults, true}, HeadlineCase{u"alertalert alert", defaults, true},
        HeadlineCase{u"alertalert", defaults, false},
        // Keywords are trimmed and compared without case; blank ones are skipped.
        HeadlineCase{u"Is this urgent or not", {u"  Urgent \n"_s}, true},
        HeadlineCase{u"Anything at all", {u""_s}, false}, HeadlineCase{u"Anything at all", {u"   "_s, u"\t"_s}, false},
        HeadlineCase{u"Rate cut", {u" "_s, u"RATE"_s}, true}, HeadlineCase{u"Rate cut", {}, false},
        HeadlineCase{u"", defaults, false}, HeadlineCase{u"   ", {u" "_s}, false}),
    [](const testing::TestParamInfo<HeadlineCase> &param) { return "case" + std::to_string(param.index); });

TEST(BreakingRules, ABreakingSourceMarksEveryHeadline)
{
    // The source flag decides before any text is looked at, so an empty headline without keywords
    // still counts.
    EXPECT_TRUE(BreakingRules::isBreaking(u""_s, true, {}));
    EXPECT_TRUE(BreakingRules::isBreaking(u"Quiet day"_s, true, {u""_s}));
    EXPECT_FALSE(BreakingRules::isBreaking(u"Quiet day"_s, false, defaults));
}

TEST(BreakingRules, DefaultKeywords)
{
    // The order is compared too, not just the set of words.
    EXPECT_EQ(defaults, (QStringList{u"BREAKING"_s, u"ALERT"_s, u"JUST IN"_s, u"URGENT"_s, u"DEVELOPING"_s}));
}

TEST(BreakingRules, WholeWordTestOnPreparedTexts)
{
    // The word comes first, then the text to search. The end of the text serves as the right
    // boundary.
    EXPECT_TRUE(BreakingRules::containsWholeWord(u"in", u"just in"));
    // An empty word matches nothing, not even an empty text; otherwise an empty keyword could mark
    // every headline.
    EXPECT_FALSE(BreakingRules::containsWholeWord(u"", u"anything"));
    EXPECT_FALSE(BreakingRules::containsWholeWord(u"", u""));
    EXPECT_FALSE(BreakingRules::containsWholeWord(u"longer", u"long"));
    // Punctuation inside the word is compared literally; only the characters around the match are
    // tested as boundaries.
    EXPECT_TRUE(BreakingRules::containsWholeWord(u"a.b", u"x a.b y"));
    // Compared exactly: the caller lower-cases both sides.
    EXPECT_FALSE(BreakingRules::containsWholeWord(u"alert", u"ALERT"));
    // Overlapping occurrences are all tried.
    EXPECT_TRUE(BreakingRules::containsWholeWord(u"aa", u"aaa aa"));
    // The word occurs at positions 0 and 1, but each time an "a" adjoins it. In the text above,
    // the occurrence at position 4 stands alone.
    EXPECT_FALSE(BreakingRules::containsWholeWord(u"aa", u"aaa"));
}

} // namespace
