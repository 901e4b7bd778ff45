// The ticker line's initialiser rules and its two derived properties.
#include "core/models/ticker_line.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Fills the inputs but leaves id, valuePrefix, secondaryText and colorSemantic out, so the tests
// see what the line derives for them. A test that needs one of these sets it on the returned copy.
TickerLine::Fields fields(SlotKind kind)
{
    return TickerLine::Fields{.symbol = u"BTC"_s,
                              .priceText = u"64,000"_s,
                              .pctText = u"+1.25"_s,
                              .isUp = true,
                              .spark = {1, 2, 3},
                              .candles = {{1, 3, 0.5, 2}},
                              .kind = kind,
                              .valueSuffix = u"k"_s};
}

// The missing id becomes the symbol, and a ticker gets a dollar prefix: $ + 64,000 + k makes
// $64,000k. The secondary text is the change with a percent sign added, +1.25 to +1.25%.
TEST(TickerLine, TickerDefaults)
{
    const TickerLine line(fields(SlotKind::Ticker));
    EXPECT_EQ(line.id(), u"BTC"_s);
    EXPECT_EQ(line.valuePrefix(), u"$"_s);
    EXPECT_EQ(line.valueText(), u"$64,000k"_s);
    EXPECT_EQ(line.secondaryText(), u"+1.25%"_s);
    EXPECT_EQ(line.colorSemantic(), ColorSemantic::UpGood);
    EXPECT_EQ(line.candles(), (QList<CandleRow>{{1, 3, 0.5, 2}}));
}

// The profit text takes the place of the change and is shown as given, so +$120 gets no percent
// sign. The directions are set against each other, isUp true and pnlIsUp false, because equal ones
// would not show which of them effectiveUp() follows.
TEST(TickerLine, TickerWithProfitShowsItWithoutPercentSign)
{
    auto f = fields(SlotKind::Ticker);
    f.pnlText = u"+$120"_s;
    f.pnlIsUp = false;
    f.stats = Position::stats({{1, 100}}, 120, false);
    const TickerLine line(f);
    EXPECT_EQ(line.secondaryText(), u"+$120"_s);
    EXPECT_FALSE(line.effectiveUp()); // the profit's direction wins over the change's
    EXPECT_TRUE(line.isUp());
    // Without a profit the change's own direction is used.
    EXPECT_TRUE(TickerLine(fields(SlotKind::Ticker)).effectiveUp());
}

class OtherKindTest : public testing::TestWithParam<SlotKind>
{ };

// The fields still contain a change text and, here, a profit text, and neither may appear for
// these kinds. The suffix is kept, so the value reads 64,000k without the dollar.
TEST_P(OtherKindTest, NoDollarNoSecondaryNeutralColour)
{
    auto f = fields(GetParam());
    f.pnlText = u"ignored"_s; // only a ticker falls back to its profit or change
    const TickerLine line(f);
    EXPECT_EQ(line.valuePrefix(), QString());
    EXPECT_EQ(line.valueText(), u"64,000k"_s);
    EXPECT_EQ(line.secondaryText(), std::nullopt);
    EXPECT_EQ(line.colorSemantic(), ColorSemantic::Neutral);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherKindTest, testing::Values(SlotKind::Weather, SlotKind::Social, SlotKind::System));

// Values given by the caller replace the derived ones, even for a kind that would derive nothing:
// a weather line keeps its own prefix and secondary text.
TEST(TickerLine, GivenValuesAreKept)
{
    auto f = fields(SlotKind::Weather);
    f.id = u"wx|51.0,-5e-05|uv"_s;
    f.valuePrefix = u"UV "_s;
    f.secondaryText = u"max 7"_s;
    f.colorSemantic = ColorSemantic::UpBad;
    f.valueLevel = SlotTintLevel::High;
    f.secondaryLevel = SlotTintLevel::Low;
    const TickerLine line(f);
    EXPECT_EQ(line.id(), u"wx|51.0,-5e-05|uv"_s);
    EXPECT_EQ(line.valueText(), u"UV 64,000k"_s);
    EXPECT_EQ(line.secondaryText(), u"max 7"_s);
    EXPECT_EQ(line.colorSemantic(), ColorSemantic::UpBad);
    EXPECT_EQ(line.valueLevel(), SlotTintLevel::High);
    EXPECT_EQ(line.secondaryLevel(), SlotTintLevel::Low);

    // An empty prefix is a given value too, not an absent one.
    auto bare = fields(SlotKind::Ticker);
    bare.valuePrefix = QString();
    EXPECT_EQ(TickerLine(bare).valueText(), u"64,000k"_s);
}

// Varies a plain flag and a member nested in the palette. Four lines go into the set and one
// repeats the first, so three remain; a hash that differed for equal lines could leave four.
TEST(TickerLine, EqualityAndHashCoverEveryField)
{
    auto stale = fields(SlotKind::Ticker);
    stale.isStale = true;
    auto recoloured = fields(SlotKind::Ticker);
    recoloured.palette.label = StripColor::Pink;
    const TickerLine a(fields(SlotKind::Ticker));
    EXPECT_EQ(a, TickerLine(fields(SlotKind::Ticker)));
    EXPECT_NE(a, TickerLine(stale));
    EXPECT_NE(a, TickerLine(recoloured));
    const QSet<TickerLine> set{a, TickerLine(fields(SlotKind::Ticker)), TickerLine(stale), TickerLine(recoloured)};
    EXPECT_EQ(set.size(), 3);
}

} // namespace
