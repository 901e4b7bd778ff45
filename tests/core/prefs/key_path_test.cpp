/*
 * A table of names is run through Prefs::isValidKeyPath, one parameterized test per row, to fix
 * which names can be observed.
 */
#include "core/prefs/key_path.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct KeyPathCase
{
    QString name;
    bool valid;
};

void PrintTo(const KeyPathCase &c, std::ostream *os)
{
    PrintTo(c.name, os);
}

class KeyPathTest : public testing::TestWithParam<KeyPathCase>
{ };

TEST_P(KeyPathTest, DecidesWhetherANameCanBeObserved)
{
    EXPECT_EQ(Prefs::isValidKeyPath(GetParam().name), GetParam().valid);
}

// The rejected names contain a dot, begin with @ or hold a non-ASCII character. Position matters
// for @: "a@b" passes while "@count" fails. The empty name and line breaks are accepted too.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPathTest,
    testing::Values(KeyPathCase{u"fennerwhiskWatchlist"_s, true}, KeyPathCase{u"fennerwhiskHiddenNewsSources"_s, true},
                    KeyPathCase{u"snake_case-and digits 42"_s, true}, KeyPathCase{u""_s, true},
                    KeyPathCase{u"a\r\nb"_s, true}, KeyPathCase{u"a@b"_s, true}, KeyPathCase{u"a.b"_s, false},
                    KeyPathCase{u"trailing."_s, false}, KeyPathCase{u"@count"_s, false}, KeyPathCase{u"@"_s, false},
                    KeyPathCase{u"café"_s, false}, KeyPathCase{u"naïve"_s, false}, KeyPathCase{u"emoji😀"_s, false}));
