// The News pane's model: the strip count, the refresh interval and the bridge rewrite, the
// breaking keywords, and the sections that follow the side modes and the mirror flag.
#include "ui/settings/news/news_pane_model.h"

#include "core/data/breaking_rules.h"
#include "core/models/display_options.h"
#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"

#include "qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// The settings keys live in the test process's own suite (a private folder per process);
// every test starts from and leaves it empty.
class NewsPaneModelTest : public testing::Test
{
protected:
    // Tests that write no setting rely on this clearing: with no keys stored, each setting reads
    // as its default, such as a strip count of 12 and a refresh interval of 300 seconds.
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }

    // Counts calls of the bridge callback. GoogleTest builds a fresh fixture for each test and
    // each table row, so the count starts at 0 without being reset in SetUp.
    int bridgeWrites = 0;
    // The callback captures the fixture, not a copy of the counter, so the fixture has to outlive
    // the model that holds it. Models are locals of the test bodies, so they are gone before the
    // fixture is.
    NewsPaneModel::BridgeWriter countingWriter()
    {
        return [this] { ++bridgeWrites; };
    }
};

// ---- sections by side modes

struct SidesCase
{
    // The two modes and the mirror flag are inputs, written to the settings before the model is
    // built. The remaining fields are the answers expected from the model.
    SideMode a;
    SideMode b;
    bool mirrors;
    const char16_t *firstTitle;
    bool secondSide;
    bool laneB;
    bool warning;
};

// Joins the settings-clearing fixture with a table parameter, so SetUp and TearDown run around
// every row and no row sees the modes stored by the one before.
class NewsPaneSides : public NewsPaneModelTest, public testing::WithParamInterface<SidesCase>
{ };

// The settings are written before the model is constructed, so this checks what a new model reads.
// Changes made while a model is alive are covered by SideChangesElsewhereAreReported.
TEST_P(NewsPaneSides, TitlesSectionsAndTheWarning)
{
    const SidesCase &c = GetParam();
    fennerwhiskSideAMode().setValue(c.a);
    fennerwhiskSideBMode().setValue(c.b);
    fennerwhiskNewsFeedsBMirrorsA().setValue(c.mirrors);
    const NewsPaneModel model(countingWriter());
    EXPECT_EQ(model.firstLaneTitle(), QString::fromUtf16(c.firstTitle));
    EXPECT_EQ(model.showsSecondSide(), c.secondSide);
    EXPECT_EQ(model.showsLaneB(), c.laneB);
    EXPECT_EQ(model.showsBreakingWarning(), c.warning);
    // The warning is the exact opposite of having a breaking side, so the one column checks both
    // getters.
    EXPECT_EQ(model.anyBreakingSide(), !c.warning);
}

constexpr auto News = SideMode::News;
constexpr auto Breaking = SideMode::BreakingNews;
constexpr auto Strip = SideMode::Strip;
constexpr auto Sources = u"News sources";
constexpr auto FirstSide = u"Channels — first news side";

// The rows spell out three rules. The second side shows when neither side is the strip; lane B
// needs that and a mirror flag of false; the warning shows when neither side is BreakingNews. So
// {Strip, Breaking, false} has one news side, hence no lane B although the flag is false, and no
// warning because of side B.
INSTANTIATE_TEST_SUITE_P(Table, NewsPaneSides,
                         testing::Values(
                             // the defaults: news on the first side, the strip on the other
                             SidesCase{News, Strip, true, Sources, false, false, true},
                             SidesCase{Strip, News, false, Sources, false, false, true},
                             SidesCase{Strip, Breaking, false, Sources, false, false, false},
                             SidesCase{Strip, Strip, true, Sources, false, false, true},
                             SidesCase{News, Breaking, true, FirstSide, true, false, false},
                             SidesCase{Breaking, News, false, FirstSide, true, true, false},
                             SidesCase{News, News, true, FirstSide, true, false, true},
                             SidesCase{Breaking, Breaking, false, FirstSide, true, true, false}));

// Nothing is stored here, so these are the defaults of the settings themselves. Refresh index 2 is
// the third option, "5 min", which is 300 seconds.
TEST_F(NewsPaneModelTest, DefaultsShowOneLaneAndTheWarning)
{
    const NewsPaneModel model(countingWriter());
    EXPECT_EQ(model.firstLaneTitle(), u"News sources"_s);
    EXPECT_FALSE(model.showsSecondSide());
    EXPECT_TRUE(model.showsBreakingWarning());
    EXPECT_TRUE(model.mirrorsA());
    EXPECT_EQ(model.stripCount(), 12);
    EXPECT_EQ(model.refreshIndex(), 2);
    EXPECT_EQ(model.keywords(), BreakingRules::defaultKeywords());
    EXPECT_FALSE(model.showsKeywordReset());
}

// Side A is on its default, News, so switching side B to BreakingNews gives two news sides. The
// mirror flag still defaults to true, which is why lane B appears only after setMirrorsA(false).
TEST_F(NewsPaneModelTest, SideChangesElsewhereAreReported)
{
    NewsPaneModel model(countingWriter());
    QSignalSpy sides(&model, &NewsPaneModel::sidesChanged);
    fennerwhiskSideBMode().setValue(SideMode::BreakingNews); // the Layout pane
    // At least one signal is required rather than exactly one, so a change may be reported more
    // than once without failing the test.
    EXPECT_GE(sides.count(), 1);
    EXPECT_TRUE(model.showsSecondSide());
    EXPECT_FALSE(model.showsBreakingWarning());
    // Clearing the spy makes the next count belong to the mirror change alone; otherwise the
    // signals from the side mode would satisfy it.
    sides.clear();
    model.setMirrorsA(false);
    EXPECT_GE(sides.count(), 1);
    EXPECT_TRUE(model.showsLaneB());
}

// The flag is switched off and on again with a list already stored for the second side. Both lists
// must come through unchanged, because the flag selects which list is read and does not move data
// between them.
TEST_F(NewsPaneModelTest, MirrorToggleLeavesTheSecondListAlone)
{
    const QList<NewsFeed> own{{u"Own"_s, u"https://own.example.org/feed"_s, true}};
    fennerwhiskNewsFeedsB().setValue(own);
    NewsPaneModel model(countingWriter());
    model.setMirrorsA(false);
    EXPECT_FALSE(fennerwhiskNewsFeedsBMirrorsA().value());
    EXPECT_EQ(fennerwhiskNewsFeedsB().value(), own);
    model.setMirrorsA(true);
    EXPECT_TRUE(fennerwhiskNewsFeedsBMirrorsA().value());
    EXPECT_EQ(fennerwhiskNewsFeedsB().value(), own) << "mirroring neither copies nor clears";
    EXPECT_EQ(fennerwhiskNewsFeeds().value(), DEFAULT_NEWS_FEEDS());
    EXPECT_EQ(bridgeWrites, 0);
}

TEST_F(NewsPaneModelTest, SecondSideFooterFollowsTheMirrorFlag)
{
    NewsPaneModel model(countingWriter());
    // Only the opening words are compared while mirroring, whereas the text for a separate list is
    // compared in full.
    EXPECT_TRUE(model.secondSideFooter().startsWith(u"Both sides read the channels above"_s));
    model.setMirrorsA(false);
    EXPECT_EQ(model.secondSideFooter(),
              u"This side has its own channel list below — tick the box to make it follow the first side instead."_s);
}

// ---- keywords

struct KeywordCase
{
    // Typed text is held as a null-terminated UTF-16 pointer, as QString::fromUtf16 needs when it
    // is given no length. A row can therefore not contain an embedded null character.
    const char16_t *typed;
    QStringList stored; // afterwards
    // Differs from row to row: the field is emptied when a word was added or was already listed,
    // but blank input stays in the field as typed.
    const char16_t *fieldAfter;
};

class NewsPaneKeywords : public NewsPaneModelTest, public testing::WithParamInterface<KeywordCase>
{ };

TEST_P(NewsPaneKeywords, AddKeyword)
{
    NewsPaneModel model(countingWriter());
    model.setNewKeyword(QString::fromUtf16(GetParam().typed));
    model.addKeyword();
    EXPECT_EQ(model.keywords(), GetParam().stored);
    EXPECT_EQ(model.newKeyword(), QString::fromUtf16(GetParam().fieldAfter));
}

// Initialised before main runs, and so before any SetUp. The table below and the reset test both
// compare against this one copy.
const QStringList defaults = BreakingRules::defaultKeywords();

// Duplicates are judged on the trimmed, whole entry without regard to case: " Alert " becomes
// "Alert" and matches "ALERT", while "JUST" does not match "JUST IN" and is appended as the sixth
// keyword.
INSTANTIATE_TEST_SUITE_P(Table, NewsPaneKeywords,
                         testing::Values(
                             // trimmed of spaces and tabs, kept in its typed case, appended; the field empties
                             KeywordCase{u"  \tFlash Update \t ", defaults + QStringList{u"Flash Update"_s}, u""},
                             // a listed word in another case: nothing stored, the field empties
                             KeywordCase{u"just in", defaults, u""}, KeywordCase{u" Alert ", defaults, u""},
                             // only part of a listed keyword is a new word
                             KeywordCase{u"JUST", defaults + QStringList{u"JUST"_s}, u""},
                             // blank: nothing changes, the field keeps its text
                             KeywordCase{u"   \t ", defaults, u"   \t "}, KeywordCase{u"", defaults, u""},
                             // line breaks are not trimmed
                             KeywordCase{u"\nWAR ", defaults + QStringList{u"\nWAR"_s}, u""},
                             // what a settings file cannot hold is dropped; with nothing else, it is blank
                             KeywordCase{u" RAID\uFFFF\x07 ", defaults + QStringList{u"RAID"_s}, u""},
                             KeywordCase{u"\uFFFF\x01", defaults, u"\uFFFF\x01"}));

// The button follows the same notion of blank as addKeyword: spaces and tabs do not count, and a
// single other character is enough.
TEST_F(NewsPaneModelTest, AddButtonNeedsMoreThanSpaces)
{
    NewsPaneModel model(countingWriter());
    EXPECT_FALSE(model.canAddKeyword());
    model.setNewKeyword(u" \t "_s);
    EXPECT_FALSE(model.canAddKeyword());
    model.setNewKeyword(u" x"_s);
    EXPECT_TRUE(model.canAddKeyword());
}

// Comparison with the defaults is exact. The lists below differ from them by order, by the case of
// one word, by a missing word, by an extra word and by being empty, and each one must offer the
// reset.
TEST_F(NewsPaneModelTest, ResetButtonShowsWhileTheListDiffersAndRestoresTheDefaults)
{
    NewsPaneModel model(countingWriter());
    EXPECT_FALSE(model.showsKeywordReset());
    for (const QStringList &changed :
         {QStringList{u"ALERT"_s, u"BREAKING"_s, u"JUST IN"_s, u"URGENT"_s, u"DEVELOPING"_s},
          QStringList{u"Breaking"_s, u"ALERT"_s, u"JUST IN"_s, u"URGENT"_s, u"DEVELOPING"_s},
          QStringList{u"BREAKING"_s, u"ALERT"_s, u"JUST IN"_s, u"URGENT"_s}, defaults + QStringList{u"WAR"_s},
          QStringList{}}) {
        // Written straight to the setting while the model is alive, so the model has to answer
        // from the current value and not from the list it started with.
        fennerwhiskBreakingKeywords().setValue(changed);
        EXPECT_TRUE(model.showsKeywordReset()) << changed.join(u',').toStdString();
    }
    // The last list of the loop was the empty one, so the reset starts from no keywords at all.
    model.resetKeywords();
    EXPECT_EQ(fennerwhiskBreakingKeywords().value(), defaults);
    EXPECT_FALSE(model.showsKeywordReset());
    EXPECT_EQ(bridgeWrites, 0) << "keywords are not in the bridge file";
}

// Starts from the five default keywords. Removing position 1 leaves four, with valid positions 0
// to 3, so 4 is just past the end and must be ignored like -1.
TEST_F(NewsPaneModelTest, RemoveByPositionIgnoresStalePositions)
{
    NewsPaneModel model(countingWriter());
    model.removeKeyword(1); // "ALERT"
    EXPECT_EQ(model.keywords(), (QStringList{u"BREAKING"_s, u"JUST IN"_s, u"URGENT"_s, u"DEVELOPING"_s}));
    EXPECT_TRUE(model.showsKeywordReset());
    model.removeKeyword(4); // the row of a list that was longer
    model.removeKeyword(-1);
    EXPECT_EQ(model.keywords().size(), 4);
    // Position 0 is removed each time because the remaining entries move up; counting the position
    // upwards would skip every other keyword.
    for (int i = 0; i < 4; ++i)
        model.removeKeyword(0);
    // A stored empty list has to read back as empty and not as the defaults, or removing the last
    // keyword would bring all five back.
    EXPECT_TRUE(fennerwhiskBreakingKeywords().value().isEmpty()) << "an empty list is stored";
    EXPECT_TRUE(model.showsKeywordReset());
}

// Editing the text field raises the same signal as changing the list, so one connection is enough
// to refresh the rows and the Add button. The exact counts, 1 and then 2, show that each change is
// reported once.
TEST_F(NewsPaneModelTest, KeywordEditsAreReported)
{
    NewsPaneModel model(countingWriter());
    QSignalSpy spy(&model, &NewsPaneModel::keywordsChanged);
    model.setNewKeyword(u"x"_s);
    EXPECT_EQ(spy.count(), 1);
    fennerwhiskBreakingKeywords().setValue({u"ONLY"_s}); // a settings reset, say
    EXPECT_EQ(spy.count(), 2);
}

// ---- refresh interval

TEST_F(NewsPaneModelTest, RefreshOptions)
{
    // Order matters as well as content, since chooseRefreshOption and refreshIndex work with
    // positions in this list: position 3 is "10 min", stored as 600.
    QStringList labels;
    QList<qint64> seconds;
    for (const auto &option : NewsPaneModel::refreshOptions()) {
        labels << option.label;
        seconds << option.seconds;
    }
    EXPECT_EQ(labels, (QStringList{u"1 min"_s, u"2 min"_s, u"5 min"_s, u"10 min"_s, u"30 min"_s}));
    EXPECT_EQ(seconds, (QList<qint64>{60, 120, 300, 600, 1800}));
}

// The expected count goes 0, 0, 1, 1, 1, 2. Choosing the selected option or a position past the
// five options does not change the setting and so writes nothing.
TEST_F(NewsPaneModelTest, RefreshChangeWritesTheBridgeOnlyOnChange)
{
    NewsPaneModel model(countingWriter());
    EXPECT_EQ(bridgeWrites, 0) << "opening the pane writes nothing";
    model.chooseRefreshOption(2); // "5 min", already selected
    EXPECT_EQ(bridgeWrites, 0);
    model.chooseRefreshOption(3); // "10 min"
    EXPECT_EQ(fennerwhiskRssRefreshSec().value(), 600);
    EXPECT_EQ(bridgeWrites, 1);
    model.chooseRefreshOption(3);
    EXPECT_EQ(bridgeWrites, 1);
    model.chooseRefreshOption(7); // no such option
    EXPECT_EQ(bridgeWrites, 1);
    // The write follows from the setting changing and not from chooseRefreshOption being called,
    // so a change made outside the model must reach the bridge too.
    fennerwhiskRssRefreshSec().setValue(60); // changed elsewhere while the pane shows
    EXPECT_EQ(bridgeWrites, 2);
    EXPECT_EQ(model.refreshIndex(), 0);
}

// 45 seconds matches none of the options, so there is no selected index. Opening the pane must not
// round the value to a neighbouring option, as that would change the setting and write the bridge.
TEST_F(NewsPaneModelTest, StoredIntervalOutsideTheOptionsIsLeftAlone)
{
    fennerwhiskRssRefreshSec().setValue(45);
    const NewsPaneModel model(countingWriter());
    EXPECT_EQ(model.refreshIndex(), std::nullopt);
    EXPECT_EQ(fennerwhiskRssRefreshSec().value(), 45);
    EXPECT_EQ(bridgeWrites, 0);
}

TEST_F(NewsPaneModelTest, NoBridgeWriteAfterTheModelIsGone)
{
    {
        // The inner scope destroys the model before the setting changes. 1800 differs from the
        // default of 300, so a callback still connected would raise the count to 1.
        NewsPaneModel model(countingWriter());
    }
    fennerwhiskRssRefreshSec().setValue(1800);
    EXPECT_EQ(bridgeWrites, 0);
}

// ---- strip count

struct StepCase
{
    qint64 stored;
    qint64 delta;
    // The value expected in the setting after the step, which may equal the stored one when the
    // step is refused.
    qint64 after;
    bool canDecrease; // before the step
    bool canIncrease;
};

class NewsPaneStepper : public NewsPaneModelTest, public testing::WithParamInterface<StepCase>
{ };

TEST_P(NewsPaneStepper, StaysWithinThreeToForty)
{
    const StepCase &c = GetParam();
    fennerwhiskNewsStripCount().setValue(c.stored);
    NewsPaneModel model(countingWriter());
    EXPECT_EQ(model.canDecreaseStripCount(), c.canDecrease);
    EXPECT_EQ(model.canIncreaseStripCount(), c.canIncrease);
    model.stepStripCount(c.delta);
    EXPECT_EQ(fennerwhiskNewsStripCount().value(), c.after);
}

// A step is refused when its direction is disabled, and otherwise the result is limited to 3 to
// 40. From 50, a step of -1 gives 49 and is stored as 40, while +1 is refused and leaves 50. From
// 0, a step of +1 gives 1 and is stored as 3. The last two rows start from the extremes of qint64
// and step inwards.
INSTANTIATE_TEST_SUITE_P(Table, NewsPaneStepper,
                         testing::Values(StepCase{12, 1, 13, true, true}, StepCase{12, -1, 11, true, true},
                                         StepCase{3, -1, 3, false, true}, StepCase{4, -1, 3, true, true},
                                         StepCase{40, 1, 40, true, false}, StepCase{39, 1, 40, true, true},
                                         // written elsewhere, outside the range: left as it is until
                                         // stepped, then brought to the nearest end
                                         StepCase{50, -1, 40, true, false}, StepCase{50, 1, 50, true, false},
                                         StepCase{0, 1, 3, false, true}, StepCase{0, -1, 0, false, true},
                                         StepCase{std::numeric_limits<qint64>::max(), -1, 40, true, false},
                                         StepCase{std::numeric_limits<qint64>::min(), 1, 3, false, true}));

// The texts come from static functions, so no model is needed. In the long strings the u prefix of
// the first piece and the _s suffix of the last apply to the whole joined literal.
TEST_F(NewsPaneModelTest, Texts)
{
    EXPECT_EQ(NewsPaneModel::stripCountText(12), u"Items on the strip: 12"_s);
    EXPECT_EQ(NewsPaneModel::firstLaneFooter(),
              u"RSS/Atom feeds fetched on your computer — no server. For publishers without RSS (Reuters, AP, "
              "Bloomberg), use a Google News feed, e.g. https://news.google.com/rss/search?q=source:Bloomberg"_s);
    EXPECT_EQ(NewsPaneModel::laneBFooter(),
              u"This side’s own channels. Lane B is app-native only, so these are not "
              "written to the quorvel bridge."_s);
    EXPECT_EQ(NewsPaneModel::breakingWarning(),
              u"Nothing shows these yet — set one side to “Breaking news” in Layout."_s);
}

} // namespace
