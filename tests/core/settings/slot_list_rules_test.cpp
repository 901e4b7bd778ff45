// How the slot list names slots in the hidden and pinned lists, and how it removes and
// reorders slots.
#include "core/settings/slot_list_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the list operations of SlotListRules: moving slots, the key under which a slot appears in
// a list of names, membership and toggling in such a list, and removal by id. Moves run as a table
// over the same five letters. Both the offsets and the destination count positions in the list
// before the move, and the destination names the gap in front of that position, so 5 means the
// end.
struct MoveCase
{
    const char *name;
    QList<int> from;
    int to;
    QStringList expected;
};

class SlotMoveTest : public testing::TestWithParam<MoveCase>
{ };

TEST_P(SlotMoveTest, MovesBeforeTheOriginalDestination)
{
    const QStringList list{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    const MoveCase &c = GetParam();
    EXPECT_EQ(SlotListRules::moved(list, c.from, c.to), c.expected);
}

// SeveralKeepTheirOrder, {3, 0} to 2: A and D are taken out in list order, leaving B, C, E. One of
// them stood before position 2, so the gap becomes 2 - 1 = 1 and the result is B, A, D, C, E. The
// same shift explains why moving item 2 to 2 or to 3 changes nothing. Offsets outside the list are
// dropped, while a destination outside it is clamped.
INSTANTIATE_TEST_SUITE_P(
    Offsets, SlotMoveTest,
    testing::Values(MoveCase{"LastToTop", {4}, 0, {u"E"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s}},
                    MoveCase{"FirstToEnd", {0}, 5, {u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"A"_s}},
                    MoveCase{"FirstBeforeThird", {0}, 2, {u"B"_s, u"A"_s, u"C"_s, u"D"_s, u"E"_s}},
                    MoveCase{"OntoItselfChangesNothing", {2}, 2, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}},
                    MoveCase{"JustAfterItselfChangesNothing", {2}, 3, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}},
                    MoveCase{"DownByOne", {1}, 3, {u"A"_s, u"C"_s, u"B"_s, u"D"_s, u"E"_s}},
                    MoveCase{"SeveralKeepTheirOrder", {3, 0}, 2, {u"B"_s, u"A"_s, u"D"_s, u"C"_s, u"E"_s}},
                    MoveCase{"SeveralToEnd", {1, 2}, 5, {u"A"_s, u"D"_s, u"E"_s, u"B"_s, u"C"_s}},
                    MoveCase{"DuplicateOffsetsCountOnce", {4, 4}, 0, {u"E"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s}},
                    MoveCase{"OffsetsOutsideAreIgnored", {-1, 9}, 0, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}},
                    MoveCase{"DestinationBeyondMeansEnd", {0}, 42, {u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"A"_s}},
                    MoveCase{"NegativeDestinationMeansTop", {2}, -3, {u"C"_s, u"A"_s, u"B"_s, u"D"_s, u"E"_s}},
                    MoveCase{"NothingToMove", {}, 1, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}}),
    [](const testing::TestParamInfo<MoveCase> &item) { return std::string(item.param.name); });

TEST(SlotListRulesTest, MovingInAnEmptyListGivesAnEmptyList)
{
    // Offset 0 is already outside an empty list, so it is ignored like the others out of range.
    EXPECT_TRUE(SlotListRules::moved(QStringList{}, {0}, 0).isEmpty());
}

TEST(SlotListRulesTest, KeysAreTheSymbolForTickersAndTheIdOtherwise)
{
    EXPECT_EQ(SlotListRules::slotKey(WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}), u"BTC"_s);
    EXPECT_EQ(SlotListRules::slotKey(WatchEntry::systemSlot(SystemMetric::Network)), u"sys|network"_s);
    const WatchEntry weather =
        WatchEntry::weatherSlot(*WeatherSlot::make(37.98, 23.73, u"Athens"_s, WeatherMetric::Uv));
    EXPECT_EQ(SlotListRules::slotKey(weather), weather.id());
}

TEST(SlotListRulesTest, MembershipIgnoresLetterCaseWithFullFolding)
{
    EXPECT_TRUE(SlotListRules::contains({u"btc"_s}, u"BTC"_s));
    // Comparing letter by letter would fail here, as one ß stands against two letters.
    EXPECT_TRUE(SlotListRules::contains({u"STRASSE"_s}, u"straße"_s)) << "ß folds to SS";
    // Whole names are compared, so a name that merely starts with the key is no member.
    EXPECT_FALSE(SlotListRules::contains({u"BTCUSD"_s}, u"BTC"_s));
    EXPECT_FALSE(SlotListRules::contains({}, u"BTC"_s));
}

TEST(SlotListRulesTest, ToggleRemovesEveryVariantOrAppendsAsWritten)
{
    // Both spellings go in one call; if one stayed, the key would still count as a member after
    // being switched off.
    EXPECT_EQ(SlotListRules::toggled({u"btc"_s, u"ETH"_s, u"Btc"_s}, u"BTC"_s), QStringList{u"ETH"_s});
    // The key of a slot that is not a ticker is its id, whose letter case matters elsewhere, so it
    // is stored as given.
    EXPECT_EQ(SlotListRules::toggled({u"ETH"_s}, u"sys|cpuRam"_s), (QStringList{u"ETH"_s, u"sys|cpuRam"_s}))
        << "never upper-cased on write";
}

TEST(SlotListRulesTest, RemovingASlotTakesEveryEntryWithItsIdExactly)
{
    const WatchEntry hl{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s};
    const WatchEntry yahoo{.sym = u"BTC"_s, .source = u"yahoo"_s, .yahoo = u"BTC-USD"_s};
    const WatchEntry lower{.sym = u"btc"_s, .source = u"hl"_s, .hl = u"btc"_s};
    const QList<WatchEntry> list{hl, yahoo, hl, lower};
    // Both copies of the first slot go. The quote-service slot shares its symbol but has another
    // id, and the lower-case one stays because ids, unlike the name lists above, are compared
    // exactly.
    EXPECT_EQ(SlotListRules::removingSlot(list, hl.id()), (QList<WatchEntry>{yahoo, lower}));
    EXPECT_EQ(SlotListRules::removingSlot(list, u"nothing"_s), list);
    EXPECT_EQ(SlotListRules::indexOf(list, yahoo.id()), 1);
    EXPECT_EQ(SlotListRules::indexOf(list, u"nothing"_s), std::nullopt);
}

} // namespace
