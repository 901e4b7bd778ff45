/*
 * Checks which colour a ticker line gets for its value and for its secondary text. One table pins
 * the strip colours channel by channel, and the later tests compare against those colours by name,
 * so a wrong channel shows up in that table and a wrong choice shows up in the others. The choice
 * tests build a line from a table row, give it a palette with a different colour in every place,
 * and ask for one colour. A wrong answer therefore tells which palette place or level was read by
 * mistake.
 */
#include "ui/components/ticker_colors.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Expected channels from 0 to 1. It stays an aggregate so that table rows can write a colour as
// four bare numbers in braces.
struct Rgba
{
    double r, g, b, a;
};

void expectColor(const QColor &actual, const Rgba &expected)
{
    // QColor equality also compares the colour spec, so a colour held as HSV or extended RGB fails
    // here even when its channels would round to the expected numbers.
    EXPECT_EQ(actual, actual.convertTo(QColor::Rgb)) << "not an sRGB colour";
    // QColor keeps 16 bits a channel, which rounds far below this tolerance. A channel cut to 8
    // bits can miss it: 0.52 becomes 133/255, about 0.5216, which is off by 0.0016.
    EXPECT_NEAR(actual.redF(), expected.r, 1e-3);
    EXPECT_NEAR(actual.greenF(), expected.g, 1e-3);
    EXPECT_NEAR(actual.blueF(), expected.b, 1e-3);
    EXPECT_NEAR(actual.alphaF(), expected.a, 1e-3);
}

// The one expected colour that is not opaque. Both tables and the plain palette test share it, so
// a change of the value white is made here once.
constexpr Rgba plainWhite{1.0, 1.0, 1.0, 0.85};

struct StripColorCase
{
    // The input; the row's other field is what TickerColors::color() must give for it.
    StripColor color;
    Rgba expected;
};

class StripColors : public testing::TestWithParam<StripColorCase>
{ };

TEST_P(StripColors, AreFixedOpaqueSrgbColoursAndPlainIsTheValueWhite)
{
    expectColor(TickerColors::color(GetParam().color), GetParam().expected);
}

// Plain has alpha 0.85 and the other ten rows have alpha 1. A new StripColor is not checked until
// it gets a row here.
INSTANTIATE_TEST_SUITE_P(EveryCase, StripColors,
                         testing::Values(StripColorCase{StripColor::Plain, plainWhite},
                                         StripColorCase{StripColor::Red, {1.00, 0.27, 0.23, 1}},
                                         StripColorCase{StripColor::Orange, {1.00, 0.52, 0.11, 1}},
                                         StripColorCase{StripColor::Amber, {1.00, 0.72, 0.11, 1}},
                                         StripColorCase{StripColor::Yellow, {0.98, 0.90, 0.20, 1}},
                                         StripColorCase{StripColor::Green, {0.30, 0.85, 0.39, 1}},
                                         StripColorCase{StripColor::Teal, {0.19, 0.84, 0.71, 1}},
                                         StripColorCase{StripColor::Cyan, {0.35, 0.83, 0.98, 1}},
                                         StripColorCase{StripColor::Blue, {0.39, 0.60, 1.00, 1}},
                                         StripColorCase{StripColor::Purple, {0.75, 0.52, 1.00, 1}},
                                         StripColorCase{StripColor::Pink, {1.00, 0.42, 0.71, 1}}));

TEST(TickerColors, SystemColoursAreTheDesktopGreenAndRed)
{
    // Compared exactly, since both sides come from 8-bit values. This green is not
    // StripColor::Green: its red channel is 0x30, or 48/255, about 0.19, against 0.30 there. The
    // secondary colour tests rely on that difference to tell a direction from a palette entry.
    EXPECT_EQ(TickerColors::systemGreen(), QColor(u"#30D158"_s));
    EXPECT_EQ(TickerColors::systemRed(), QColor(u"#FF453A"_s));
    expectColor(TickerColors::plainValueColor(), plainWhite);
}

// A palette with a different colour in every place, so each answer names its source.
SlotColorPalette distinctPalette()
{
    // Plain is left out on purpose of these five places: when a test expects plain white, no
    // palette entry can have supplied it.
    SlotColorPalette palette;
    palette.label = StripColor::Purple;
    palette.normal = StripColor::Teal;
    palette.elevated = StripColor::Amber;
    palette.high = StripColor::Red;
    palette.low = StripColor::Blue;
    return palette;
}

struct ValueCase
{
    // Becomes the test's name through the generator at the end of the table, so it must be unique
    // there and hold only letters, digits and underscores.
    const char *name;
    SlotKind kind;
    SlotColorMode mode;
    SlotTintLevel valueLevel;
    // Named as a strip colour rather than as channels; with distinctPalette() the name also says
    // which place it came from, for example Teal for normal and Purple for label.
    StripColor expected;
};

class ValueColor : public testing::TestWithParam<ValueCase>
{ };

TEST_P(ValueColor, FollowsKindModeAndLevel)
{
    const ValueCase &c = GetParam();
    // The secondary level is fixed at Low, so code that read it in place of the value level would
    // answer Blue, which only the SystemLow row accepts. Designated initialisers must keep the
    // order in which TickerLine declares its members, or this does not compile.
    const TickerLine line({.symbol = u"X"_s,
                           .kind = c.kind,
                           .valueLevel = c.valueLevel,
                           .secondaryLevel = SlotTintLevel::Low,
                           .colorMode = c.mode,
                           .palette = distinctPalette()});
    EXPECT_EQ(TickerColors::valueColor(line), TickerColors::color(c.expected));
}

// A ticker's value stays plain in either mode. Weather and social lines use the label colour and
// ignore the level: High gives Purple, not the Red of the high place. System lines go by level, so
// High gives Red. With the mode off, the weather and system rows fall back to plain.
INSTANTIATE_TEST_SUITE_P(
    Lines, ValueColor,
    testing::Values(
        ValueCase{"TickerIsPlainEvenWhenColoured", SlotKind::Ticker, SlotColorMode::On, SlotTintLevel::High,
                  StripColor::Plain},
        ValueCase{"TickerOff", SlotKind::Ticker, SlotColorMode::Off, SlotTintLevel::Normal, StripColor::Plain},
        ValueCase{"WeatherTakesTheLabelColour", SlotKind::Weather, SlotColorMode::On, SlotTintLevel::High,
                  StripColor::Purple},
        ValueCase{"SocialTakesTheLabelColourWhateverItsLevel", SlotKind::Social, SlotColorMode::On,
                  SlotTintLevel::Elevated, StripColor::Purple},
        ValueCase{"WeatherOffIsPlain", SlotKind::Weather, SlotColorMode::Off, SlotTintLevel::High, StripColor::Plain},
        ValueCase{"SystemNormal", SlotKind::System, SlotColorMode::On, SlotTintLevel::Normal, StripColor::Teal},
        ValueCase{"SystemElevated", SlotKind::System, SlotColorMode::On, SlotTintLevel::Elevated, StripColor::Amber},
        ValueCase{"SystemHigh", SlotKind::System, SlotColorMode::On, SlotTintLevel::High, StripColor::Red},
        ValueCase{"SystemLow", SlotKind::System, SlotColorMode::On, SlotTintLevel::Low, StripColor::Blue},
        ValueCase{"SystemOffIsPlain", SlotKind::System, SlotColorMode::Off, SlotTintLevel::High, StripColor::Plain}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ValueColor, PlainPaletteEntryDrawsTheValueWhite)
{
    SlotColorPalette palette = distinctPalette();
    // Replaces the Red that High would pick, so the answer has to pass through the palette's Plain
    // entry and come out as the translucent white, not as opaque white.
    palette.high = StripColor::Plain;
    const TickerLine line(
        {.symbol = u"SYS"_s, .kind = SlotKind::System, .valueLevel = SlotTintLevel::High, .palette = palette});
    expectColor(TickerColors::valueColor(line), plainWhite);
}

// The possible sources of a secondary colour. Green and Red are the system colours, not the strip
// colours of the same names.
enum class Expect { Green, Red, Palette, Plain };

struct SecondaryCase
{
    const char *name;
    SlotKind kind;
    ColorSemantic semantic;
    bool isUp;
    // Empty means the line has no position. Once it is set, pnlIsUp decides the direction and isUp
    // no longer counts.
    std::optional<QString> pnlText;
    // Must have no effect while pnlText is empty: UpGoodRising passes false here and still expects
    // Green.
    bool pnlIsUp;
    SlotColorMode mode;
    Expect expected;
    // Kept last with a default, so that only the rows about a missing or unusual change need to
    // spell it out.
    QString pctText = u"1.00"_s; // the change as the engine writes it; its sign is not what colours it
};

class SecondaryColor : public testing::TestWithParam<SecondaryCase>
{ };

TEST_P(SecondaryColor, FollowsSemanticDirectionAndLevel)
{
    const SecondaryCase &c = GetParam();
    // The two levels differ so that they cannot be confused: Low would give Blue, Elevated gives
    // Amber, and the Palette case accepts only Amber.
    const TickerLine line({.symbol = u"X"_s,
                           .pctText = c.pctText,
                           .isUp = c.isUp,
                           .pnlText = c.pnlText,
                           .pnlIsUp = c.pnlIsUp,
                           .kind = c.kind,
                           .colorSemantic = c.semantic,
                           .valueLevel = SlotTintLevel::Low,
                           .secondaryLevel = SlotTintLevel::Elevated,
                           .colorMode = c.mode,
                           .palette = distinctPalette()});
    const QColor actual = TickerColors::secondaryColor(line);
    switch (c.expected) {
    case Expect::Green:
        EXPECT_EQ(actual, TickerColors::systemGreen());
        break;
    case Expect::Red:
        EXPECT_EQ(actual, TickerColors::systemRed());
        break;
    case Expect::Palette: // the secondary level's colour, never the value level's
        EXPECT_EQ(actual, TickerColors::color(StripColor::Amber));
        break;
    case Expect::Plain:
        // Compared by channels within the tolerance, where the other cases compare whole colours
        // exactly.
        expectColor(actual, plainWhite);
        break;
    }
}

// Direction and semantic combine: rising is Green under UpGood and Red under UpBad, and falling
// swaps them. Neutral lines ignore isUp and go by mode, giving the palette colour when on and
// plain when off. The two rows without a usable change set pnlIsUp to true with no pnlText, so
// reading that flag alone would wrongly give Green.
INSTANTIATE_TEST_SUITE_P(
    Lines, SecondaryColor,
    testing::Values(
        SecondaryCase{
            "UpGoodRising", SlotKind::Ticker, ColorSemantic::UpGood, true, {}, false, SlotColorMode::On, Expect::Green},
        SecondaryCase{
            "UpGoodFalling", SlotKind::Ticker, ColorSemantic::UpGood, false, {}, false, SlotColorMode::On, Expect::Red},
        SecondaryCase{
            "UpBadRising", SlotKind::Ticker, ColorSemantic::UpBad, true, {}, false, SlotColorMode::On, Expect::Red},
        SecondaryCase{
            "UpBadFalling", SlotKind::Ticker, ColorSemantic::UpBad, false, {}, false, SlotColorMode::On, Expect::Green},
        // A position's profit decides, even against the day's change.
        SecondaryCase{"ProfitWhileTheDayFalls", SlotKind::Ticker, ColorSemantic::UpGood, false, u"+$120.00"_s, true,
                      SlotColorMode::On, Expect::Green},
        SecondaryCase{"LossWhileTheDayRises", SlotKind::Ticker, ColorSemantic::UpGood, true, u"-$80.00"_s, false,
                      SlotColorMode::On, Expect::Red},
        // Direction colours do not depend on the colour mode.
        SecondaryCase{"UpGoodWithColouringOff",
                      SlotKind::Ticker,
                      ColorSemantic::UpGood,
                      true,
                      {},
                      false,
                      SlotColorMode::Off,
                      Expect::Green},
        SecondaryCase{"NeutralColoured",
                      SlotKind::System,
                      ColorSemantic::Neutral,
                      true,
                      {},
                      false,
                      SlotColorMode::On,
                      Expect::Palette},
        SecondaryCase{"NeutralWeatherColoured",
                      SlotKind::Weather,
                      ColorSemantic::Neutral,
                      false,
                      {},
                      false,
                      SlotColorMode::On,
                      Expect::Palette},
        SecondaryCase{
            "NeutralOff", SlotKind::System, ColorSemantic::Neutral, true, {}, false, SlotColorMode::Off, Expect::Plain},
        // A ticker before its first price has no change: no direction to colour.
        SecondaryCase{"TickerWithoutAChange",
                      SlotKind::Ticker,
                      ColorSemantic::UpGood,
                      true,
                      {},
                      true,
                      SlotColorMode::On,
                      Expect::Plain,
                      QString()},
        SecondaryCase{"TickerWhoseChangeIsNoNumber",
                      SlotKind::Ticker,
                      ColorSemantic::UpGood,
                      false,
                      {},
                      true,
                      SlotColorMode::On,
                      Expect::Plain,
                      u"\u2014"_s},
        // A position's profit is a number of its own.
        SecondaryCase{"ProfitWithoutAChange", SlotKind::Ticker, ColorSemantic::UpGood, true, u"+$5.00"_s, true,
                      SlotColorMode::On, Expect::Green, QString()}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
