// The holdings editor's texts and its edits of one slot's lots, found by id.
#include "core/settings/holdings_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Exercises HoldingsRules from two sides: the texts made from a list of lots, and the edits that
// turn a watchlist into a changed copy. The text side runs a table in which one lot list feeds
// both label and summary, then probes priceText and amountText directly at the limits of double.
// The edit side starts from a constant two-slot watchlist in a fixture, names the slot by its id
// and the lot by its index, and reads an optional result: the new list, or nullopt when the edit
// does not apply.
constexpr double inf = std::numeric_limits<double>::infinity();
// NaN makes every ordered comparison false, so a range test written as "too large" lets it
// through. That is why it is checked beside infinity.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One lot list with both expected texts. Short or long reaches the label alone, so the long and
// short rows with equal lots expect the same summary.
struct TextCase
{
    const char *name;
    QList<Lot> lots;
    bool isShort;
    QString label;
    QString summary;
};

class HoldingsTextTest : public testing::TestWithParam<TextCase>
{ };

TEST_P(HoldingsTextTest, LabelAndSummary)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(HoldingsRules::label(c.lots, c.isShort), c.label);
    EXPECT_EQ(HoldingsRules::summary(c.lots), c.summary);
}

// The summary falls back to this text when no lot counts, which covers an empty list as well as a
// list holding just the {0, 0} lot.
const QString hint = u"Add your quantity and entry price to show position P&L on the strip instead of the daily %."_s;

// Lots are {quantity, price}. TwoLotsLong: 2 × 100 + 3 × 110 = 530, divided by 5 units gives
// 106.00. InvalidLotIgnored drops the lot priced 0, so the total is 2, not 3. With {2, 1e308} the
// product passes the largest double, about 1.8e308, so average and cost turn into a dash while the
// amount 3 still prints. In CostPastInt64 the cost is 1e20 but the average is 1e10, so only the
// cost is a dash.
INSTANTIATE_TEST_SUITE_P(Examples, HoldingsTextTest,
                         testing::Values(TextCase{"NoLots", {}, false, u"Holdings"_s, hint},
                                         TextCase{"OnlyAnEmptyLot", {{0, 0}}, false, u"Holdings"_s, hint},
                                         TextCase{"TwoUnits",
                                                  {{2, 101.5}},
                                                  false,
                                                  u"Holdings · 2 @ avg 101.50"_s,
                                                  u"Total 2 · avg 101.50 · cost $203.00"_s},
                                         TextCase{"TwoLotsLong",
                                                  {{2, 100}, {3, 110}},
                                                  false,
                                                  u"Holdings · 5 @ avg 106.00"_s,
                                                  u"Total 5 · avg 106.00 · cost $530.00"_s},
                                         TextCase{"TwoLotsShort",
                                                  {{2, 100}, {3, 110}},
                                                  true,
                                                  u"Holdings · Short · 5 @ avg 106.00"_s,
                                                  u"Total 5 · avg 106.00 · cost $530.00"_s},
                                         TextCase{"QuarterShort",
                                                  {{0.25, 60000}},
                                                  true,
                                                  u"Holdings · Short · 0.2500 @ avg 60000"_s,
                                                  u"Total 0.2500 · avg 60000 · cost $15000"_s},
                                         TextCase{"HalfUnit",
                                                  {{0.5, 60000}},
                                                  false,
                                                  u"Holdings · 0.5000 @ avg 60000"_s,
                                                  u"Total 0.5000 · avg 60000 · cost $30000"_s},
                                         TextCase{"InvalidLotIgnored",
                                                  {{2, 100}, {1, 0}},
                                                  false,
                                                  u"Holdings · 2 @ avg 100.00"_s,
                                                  u"Total 2 · avg 100.00 · cost $200.00"_s},
                                         TextCase{"CostOverflowsToInfinity",
                                                  {{2, 1e308}, {1, 1e308}},
                                                  false,
                                                  u"Holdings · 3 @ avg —"_s,
                                                  u"Total 3 · avg — · cost $—"_s},
                                         // A finite total past 2^63 cannot take the whole-number price style.
                                         TextCase{"CostPastInt64",
                                                  {{1e10, 1e10}},
                                                  false,
                                                  u"Holdings · 10000000000.0000 @ avg 10000000000"_s,
                                                  u"Total 10000000000.0000 · avg 10000000000 · cost $—"_s},
                                         TextCase{"AmountOverflows",
                                                  {{1.5e308, 1}, {1.5e308, 1}},
                                                  false,
                                                  u"Holdings · — @ avg —"_s,
                                                  u"Total — · avg — · cost $—"_s}),
                         [](const testing::TestParamInfo<TextCase> &item) { return std::string(item.param.name); });

TEST(HoldingsRulesTest, HugeLotsNeverShowAnOverflowedNumber)
{
    // Two lots of 1e200 at 1e200: the cost overflows to infinity, the amount stays finite.
    const QList<Lot> lots{{1e200, 1e200}, {1e200, 1e200}};
    // The amount in front is finite, 2e200, so just the ending is compared and its long run of
    // digits stays out of the test.
    EXPECT_TRUE(HoldingsRules::label(lots, false).endsWith(u" @ avg —"_s));
    EXPECT_TRUE(HoldingsRules::summary(lots).endsWith(u" · avg — · cost $—"_s));
    // Searches the whole text rather than its end, so an amount printed as "inf" in any letter
    // case would fail too.
    EXPECT_FALSE(HoldingsRules::summary(lots).contains(u"inf"_s, Qt::CaseInsensitive));
}

TEST(HoldingsRulesTest, PriceTextRefusesWhatThePriceRuleCannotTake)
{
    EXPECT_EQ(HoldingsRules::priceText(106), u"106.00"_s);
    // 2^63 is about 9.223e18, so 9.2e18 and 9.3e18 sit on either side of the largest value a
    // signed 64-bit integer can take.
    EXPECT_EQ(HoldingsRules::priceText(9.2e18), u"9200000000000000000"_s);
    EXPECT_EQ(HoldingsRules::priceText(9.3e18), u"—"_s);
    EXPECT_EQ(HoldingsRules::priceText(inf), u"—"_s);
    EXPECT_EQ(HoldingsRules::priceText(nan), u"—"_s);
    EXPECT_EQ(HoldingsRules::amountText(-inf), u"—"_s);
    EXPECT_EQ(HoldingsRules::amountText(3), u"3"_s);
}

// The two slots differ on purpose: btc has no lot list at all, eth has two lots, so an edit can be
// tried on both states.
class HoldingsEditTest : public testing::Test
{
protected:
    const WatchEntry btc{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s};
    const WatchEntry eth{.sym = u"ETH"_s, .source = u"hl"_s, .hl = u"ETH"_s, .lots = QList<Lot>{{1, 2}, {3, 4}}};
    // Must stay below btc and eth: members are initialised in declaration order, and the list
    // copies both.
    const QList<WatchEntry> list{btc, eth};
};

TEST_F(HoldingsEditTest, EditsLandOnTheSlotWithTheId)
{
    const auto added = HoldingsRules::withLotAdded(list, eth.id());
    // An assertion that stops the test, because the lines below dereference the optional.
    ASSERT_TRUE(added);
    // The new lot is appended as {0, 0}, which the texts ignore until it is filled in.
    EXPECT_EQ(added->at(1).lots, (QList<Lot>{{1, 2}, {3, 4}, {0, 0}}));
    EXPECT_EQ(added->at(0), btc);

    // The member pointer picks the field, so one function edits quantity or price. The edit starts
    // from the fixture's list again, hence no {0, 0} lot in the result.
    const auto priced = HoldingsRules::withLotField(list, eth.id(), 1, &Lot::price, 9.5);
    ASSERT_TRUE(priced);
    EXPECT_EQ(priced->at(1).lots, (QList<Lot>{{1, 2}, {3, 9.5}}));

    const auto shorted = HoldingsRules::withShort(list, btc.id(), true);
    ASSERT_TRUE(shorted);
    EXPECT_TRUE(shorted->at(0).isShort);
    EXPECT_FALSE(shorted->at(1).isShort);
}

TEST_F(HoldingsEditTest, RemovingMovesLaterLotsUpAndTheLastLeavesNoList)
{
    const auto first = HoldingsRules::withLotRemoved(list, eth.id(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->at(1).lots, (QList<Lot>{{3, 4}}));
    // Index 0 again, but on the first result: {3, 4} has moved up from index 1.
    const auto last = HoldingsRules::withLotRemoved(*first, eth.id(), 0);
    ASSERT_TRUE(last);
    // An optional holding an empty list is not equal to nullopt, so this tells the two apart. The
    // slot ends as btc begins.
    EXPECT_EQ(last->at(1).lots, std::nullopt) << "absent, not an empty list";
}

TEST_F(HoldingsEditTest, AGoneSlotOrLotChangesNothing)
{
    EXPECT_EQ(HoldingsRules::withShort(list, u"SOL|SOL"_s, true), std::nullopt);
    EXPECT_EQ(HoldingsRules::withLotAdded(list, u"SOL|SOL"_s), std::nullopt);
    // eth has lots 0 and 1, so 2 is the first index past the end; the -1 further down tries the
    // other side.
    EXPECT_EQ(HoldingsRules::withLotField(list, eth.id(), 2, &Lot::qty, 1), std::nullopt);
    EXPECT_EQ(HoldingsRules::withLotField(list, btc.id(), 0, &Lot::qty, 1), std::nullopt) << "no lots at all";
    EXPECT_EQ(HoldingsRules::withLotRemoved(list, eth.id(), -1), std::nullopt);
    EXPECT_EQ(HoldingsRules::withLotRemoved(list, btc.id(), 0), std::nullopt);
}

TEST_F(HoldingsEditTest, ANumberThatIsNotFiniteIsNeverStored)
{
    EXPECT_EQ(HoldingsRules::withLotField(list, eth.id(), 0, &Lot::qty, inf), std::nullopt);
    EXPECT_EQ(HoldingsRules::withLotField(list, eth.id(), 0, &Lot::price, nan), std::nullopt);
    // Zero and negative numbers are kept: the lot stays, flagged as invalid.
    const auto negative = HoldingsRules::withLotField(list, eth.id(), 0, &Lot::qty, -2);
    ASSERT_TRUE(negative);
    // Only the quantity of {1, 2} changes; the price 2 beside it survives.
    EXPECT_EQ(negative->at(1).lots->at(0), (Lot{-2, 2}));
}

} // namespace
