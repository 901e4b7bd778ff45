// Lots, cost basis and position statistics, and the lot's stored form.
#include "core/models/position.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Checks the arithmetic over a list of lots and the JSON form of a single lot. Cost basis sums the
// valid lots, and statistics add a current price and a long or short direction; both give nullopt
// when no valid lot remains. Lot::make and the decoder refuse numbers that are not finite, while
// zero or negative ones may exist in a lot and are left out of the sums through isValid.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The average is weighted by quantity: 2 × 100 + 1 × 130 = 330, and 330 / 3 = 110, not the plain
// mean of 115.
TEST(Position, CostBasisAndStatsOfTwoLots)
{
    const QList<Lot> lots{{2, 100}, {1, 130}};
    const auto basis = Position::costBasis(lots);
    ASSERT_TRUE(basis);
    EXPECT_EQ(*basis, (Position::CostBasis{3, 330, 110}));

    // At a price of 120 the three units are worth 360, so the gain is 360 - 330 = 30, about 9.09
    // percent of the cost.
    const auto longStats = Position::stats(lots, 120, false);
    ASSERT_TRUE(longStats);
    EXPECT_DOUBLE_EQ(longStats->totalAmount, 3);
    EXPECT_DOUBLE_EQ(longStats->totalCost, 330);
    EXPECT_DOUBLE_EQ(longStats->avgCost, 110);
    EXPECT_DOUBLE_EQ(longStats->value, 360);
    EXPECT_DOUBLE_EQ(longStats->pnl, 30);
    EXPECT_DOUBLE_EQ(longStats->pnlPct, 30.0 / 330.0 * 100);

    // A short position flips the sign of the gain and its percentage only; amount, cost and value
    // stay positive.
    const auto shortStats = Position::stats(lots, 120, true);
    ASSERT_TRUE(shortStats);
    EXPECT_DOUBLE_EQ(shortStats->pnl, -30);
    EXPECT_DOUBLE_EQ(shortStats->pnlPct, -30.0 / 330.0 * 100);
    EXPECT_EQ(shortStats->value, longStats->value);
    EXPECT_EQ(shortStats->avgCost, longStats->avgCost);
    EXPECT_EQ(shortStats->totalAmount, longStats->totalAmount);
}

struct LotValidityCase
{
    const char *name;
    Lot lot;
    // True only when quantity and price are both finite and above zero.
    bool valid;
};

class LotValidityTest : public testing::TestWithParam<LotValidityCase>
{ };

TEST_P(LotValidityTest, InvalidLotsAreSkipped)
{
    const Lot lot = GetParam().lot;
    EXPECT_EQ(lot.isValid(), GetParam().valid);
    // Alone, an invalid lot gives no position; beside a valid one it changes nothing.
    EXPECT_EQ(Position::costBasis({lot}).has_value(), GetParam().valid);
    // The price of 10 is itself valid, so only the lot can decide the outcome.
    EXPECT_EQ(Position::stats({lot}, 10, false).has_value(), GetParam().valid);
    if (!GetParam().valid) {
        // The invalid lot comes first here and last in the next check, so skipping must work at
        // either position. A NaN that slipped into the sum would spoil every total.
        EXPECT_EQ(Position::costBasis({lot, Lot{1, 50}}), (Position::CostBasis{1, 50, 50}));
        EXPECT_EQ(Position::stats({Lot{1, 50}, lot}, 60, false)->pnl, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LotValidityTest,
    testing::Values(LotValidityCase{"Plain", {1, 1}, true}, LotValidityCase{"Fractional", {0.0001, 65000}, true},
                    LotValidityCase{"ZeroQty", {0, 100}, false}, LotValidityCase{"NegativeQty", {-1, 100}, false},
                    LotValidityCase{"ZeroPrice", {1, 0}, false}, LotValidityCase{"NegativePrice", {1, -3}, false},
                    LotValidityCase{"NanQty", {nan, 100}, false}, LotValidityCase{"InfQty", {inf, 100}, false},
                    LotValidityCase{"NanPrice", {1, nan}, false}, LotValidityCase{"MinusInfPrice", {1, -inf}, false}),
    [](const testing::TestParamInfo<LotValidityCase> &param) { return param.param.name; });

TEST(Position, NoLotsGiveNoPosition)
{
    EXPECT_EQ(Position::costBasis({}), std::nullopt);
    EXPECT_EQ(Position::stats({}, 100, false), std::nullopt);
}

TEST(Position, PriceThatIsNotFinitePositiveGivesNoStatistics)
{
    // The lot is valid, which leaves the price as the only reason for a missing result.
    const QList<Lot> lots{{2, 100}};
    for (double price : {0.0, -5.0, nan, inf, -inf})
        EXPECT_EQ(Position::stats(lots, price, false), std::nullopt) << price;
    EXPECT_TRUE(Position::costBasis(lots)); // the basis does not depend on a price
}

// make tests finiteness alone; whether a lot counts in a position is left to isValid.
TEST(Lot, MakeRefusesNumbersThatAreNotFinite)
{
    EXPECT_EQ(Lot::make(2, 100), (Lot{2, 100}));
    EXPECT_EQ(Lot::make(0, 100), (Lot{0, 100})); // kept, though invalid
    EXPECT_EQ(Lot::make(nan, 100), std::nullopt);
    EXPECT_EQ(Lot::make(1, inf), std::nullopt);
    EXPECT_EQ(Lot::make(-inf, nan), std::nullopt);
}

TEST(Lot, StoredForm)
{
    // Keys are written in alphabetical order, so price precedes qty although the lot is built the
    // other way round. Unknown keys are ignored on reading.
    EXPECT_EQ(Prefs::Json::encodeText(Lot{2, 100.5}), uR"({"price":100.5,"qty":2})"_s);
    EXPECT_EQ(Prefs::Json::decodeText<Lot>(uR"({"qty":0.25,"price":64000})"_s), (Lot{0.25, 64000}));
    EXPECT_EQ(Prefs::Json::decodeText<Lot>(uR"({"qty":1,"price":2,"note":"x"})"_s), (Lot{1, 2}));
}

// Neither number has a fallback, and a quoted "1" is not converted. The literal 1e999 is too large
// for a double, so it is refused as well.
TEST(Lot, DecodingNeedsBothNumbers)
{
    for (const QString &text :
         {uR"({"price":100})"_s, uR"({"qty":1})"_s, uR"({"qty":"1","price":100})"_s, uR"({"qty":1,"price":null})"_s,
          uR"([1,100])"_s, u"null"_s, uR"({"qty":1e999,"price":1})"_s})
        EXPECT_EQ(Prefs::Json::decodeText<Lot>(text), std::nullopt) << text.toStdString();
}

TEST(Lot, NonFiniteNumberReachingTheEncoderIsWrittenAsZero)
{
    // Built around Lot::make, e.g. by arithmetic: the lot still stores, as an invalid lot.
    const auto text = Prefs::Json::encodeText(Lot{nan, inf});
    ASSERT_TRUE(text);
    // Zero keeps the text decodable; a null in its place would be refused by the decoder and the
    // entry lost.
    EXPECT_EQ(*text, uR"({"price":0,"qty":0})"_s);
    const auto back = Prefs::Json::decodeText<Lot>(*text);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isValid());
}

} // namespace
