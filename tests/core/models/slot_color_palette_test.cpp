// Strip colours and a slot's palette: the colour table, the spectrum, and the palette's
// lenient stored form.
#include "core/models/slot_color_palette.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

// Stands outside the unnamed namespace, next to the palette type, where GoogleTest finds it
// through argument-dependent lookup. A palette that cannot be encoded prints as a question mark,
// so printing a failure cannot fail itself.
void PrintTo(const SlotColorPalette &palette, std::ostream *os)
{
    *os << Prefs::Json::encodeText(palette).value_or(u"?"_s).toStdString();
}

namespace {

// Fixes the order of the colours as well as their texts, since both lists are compared element by
// element. The raw values are the stored form, so changing one would make colours already saved
// unreadable; the labels are separate, as plain, shown as Default, makes clear.
TEST(StripColor, TableOfLabelsAndComponents)
{
    const auto all = Prefs::allCases<StripColor>();
    ASSERT_EQ(all.size(), 11u);
    QStringList raws;
    QStringList labels;
    for (StripColor color : all) {
        raws.append(Prefs::rawValue(color));
        labels.append(label(color));
    }
    EXPECT_EQ(raws,
              QStringList({u"plain"_s, u"red"_s, u"orange"_s, u"amber"_s, u"yellow"_s, u"green"_s, u"teal"_s, u"cyan"_s,
                           u"blue"_s, u"purple"_s, u"pink"_s}));
    EXPECT_EQ(labels,
              QStringList({u"Default"_s, u"Red"_s, u"Orange"_s, u"Amber"_s, u"Yellow"_s, u"Green"_s, u"Teal"_s,
                           u"Cyan"_s, u"Blue"_s, u"Purple"_s, u"Pink"_s}));
    EXPECT_EQ(rgb(StripColor::Plain), (StripRgb{0.92, 0.92, 0.92}));
    EXPECT_EQ(rgb(StripColor::Amber), (StripRgb{1.00, 0.72, 0.11}));
    EXPECT_EQ(rgb(StripColor::Teal), (StripRgb{0.19, 0.84, 0.71}));
    EXPECT_EQ(rgb(StripColor::Pink), (StripRgb{1.00, 0.42, 0.71}));
    // Four colours are compared exactly above; this loop holds all eleven to the range 0 to 1,
    // which also covers a new table row with a component on the 0 to 255 scale.
    for (StripColor color : all) {
        const StripRgb c = rgb(color);
        for (double component : {c.r, c.g, c.b}) {
            EXPECT_GE(component, 0.0);
            EXPECT_LE(component, 1.0);
        }
    }
}

// Eleven colours less Plain leave ten, from Red to Pink. The count of Plain is checked separately,
// because a list of ten could still contain it in place of another colour.
TEST(StripColor, SpectrumIsEveryColourButPlain)
{
    const auto spectrum = stripColorSpectrum();
    EXPECT_EQ(spectrum.size(), 10u);
    EXPECT_EQ(spectrum.front(), StripColor::Red);
    EXPECT_EQ(spectrum.back(), StripColor::Pink);
    EXPECT_EQ(std::count(spectrum.begin(), spectrum.end(), StripColor::Plain), 0);
}

// Only the exact lower-case text matches. Anything else gives no value instead of a nearby colour
// and leaves the fallback to the caller, which the palette decoding further down depends on.
TEST(StripColor, RawValueMatchIsCaseSensitive)
{
    EXPECT_EQ(Prefs::fromRawValue<StripColor>(u"red"), StripColor::Red);
    EXPECT_EQ(Prefs::fromRawValue<StripColor>(u"Red"), std::nullopt);
    EXPECT_EQ(Prefs::fromRawValue<StripColor>(u"crimson"), std::nullopt);
}

// The positional initialiser runs label, normal, elevated, high, low, so the default has a plain
// label and normal value, amber for elevated, red for high and cyan for low. Reordering the
// members would silently change what the five-colour initialisers in these tests mean.
TEST(SlotColorPalette, DefaultPaletteAndLevels)
{
    SlotColorPalette palette;
    EXPECT_EQ(
        palette,
        (SlotColorPalette{StripColor::Plain, StripColor::Plain, StripColor::Amber, StripColor::Red, StripColor::Cyan}));
    EXPECT_EQ(palette.color(SlotTintLevel::Normal), StripColor::Plain);
    EXPECT_EQ(palette.color(SlotTintLevel::Elevated), StripColor::Amber);
    EXPECT_EQ(palette.color(SlotTintLevel::High), StripColor::Red);
    EXPECT_EQ(palette.color(SlotTintLevel::Low), StripColor::Cyan);

    palette.set(StripColor::Green, SlotTintLevel::Low);
    palette.set(StripColor::Blue, SlotTintLevel::Normal);
    EXPECT_EQ(palette.low, StripColor::Green);
    EXPECT_EQ(palette.normal, StripColor::Blue);
    EXPECT_EQ(palette.label, StripColor::Plain); // set() never touches the label
}

// The default palette is not entirely plain, as its elevated, high and low colours are set. With
// all five plain, a red label alone is enough to turn the answer to false.
TEST(SlotColorPalette, EntirelyPlainCountsTheLabel)
{
    EXPECT_FALSE(SlotColorPalette().isEntirelyPlain());
    SlotColorPalette plain{StripColor::Plain, StripColor::Plain, StripColor::Plain, StripColor::Plain,
                           StripColor::Plain};
    EXPECT_TRUE(plain.isEntirelyPlain());
    plain.label = StripColor::Red;
    EXPECT_FALSE(plain.isEntirelyPlain());
}

// A hash set finds duplicates only if equal palettes also hash alike: the two defaults collapse
// into one, and the changed palette makes two.
TEST(SlotColorPalette, HashAgreesWithEquality)
{
    SlotColorPalette changed;
    changed.set(StripColor::Pink, SlotTintLevel::High);
    const QSet<SlotColorPalette> set{SlotColorPalette(), SlotColorPalette(), changed};
    EXPECT_EQ(set.size(), 2);
}

// Members equal to their defaults are written too, so a saved palette does not depend on what the
// defaults are later.
TEST(SlotColorPalette, StoredFormHasAllFiveMembersSorted)
{
    EXPECT_EQ(Prefs::Json::encodeText(SlotColorPalette()),
              uR"({"elevated":"amber","high":"red","label":"plain","low":"cyan","normal":"plain"})"_s);
    // Five different colours, so two members swapped in encoding or decoding would show up; with
    // repeated colours such a mix-up could go unseen.
    const SlotColorPalette custom{StripColor::Teal, StripColor::Blue, StripColor::Orange, StripColor::Pink,
                                  StripColor::Purple};
    const auto text = Prefs::Json::encodeText(custom);
    ASSERT_TRUE(text);
    EXPECT_EQ(Prefs::Json::decodeText<SlotColorPalette>(*text), custom);
}

struct PaletteCase
{
    const char16_t *name;
    const char16_t *json;
    // No value means that the text is refused as a whole; a palette means that it is read, with
    // defaults where a member could not be used.
    std::optional<SlotColorPalette> expected;
};

void PrintTo(const PaletteCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.name).toStdString();
}

class PaletteDecodeTest : public testing::TestWithParam<PaletteCase>
{ };

// One unusable member must not cost the user the other four colours. Only text that is not an
// object at all gives no palette.
TEST_P(PaletteDecodeTest, EachMemberFallsBackOnItsOwn)
{
    EXPECT_EQ(Prefs::Json::decodeText<SlotColorPalette>(QString::fromUtf16(GetParam().json)), GetParam().expected);
}

constexpr auto P = StripColor::Plain;

// In UnknownHigh the colour scarlet does not exist, so high stays red while low becomes green and
// label teal as written. NullAndCapitalised puts a null, a wrongly capitalised name and an array
// into three members, and since none of them is usable the result equals the default palette. The
// last three rows are valid JSON but no objects.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteDecodeTest,
    testing::Values(
        PaletteCase{u"EmptyObject", u"{}", SlotColorPalette()},
        PaletteCase{u"UnknownHigh", uR"({"high":"scarlet","low":"green","label":"teal"})",
                    SlotColorPalette{StripColor::Teal, P, StripColor::Amber, StripColor::Red, StripColor::Green}},
        PaletteCase{u"NumberLow", uR"({"low":3,"normal":"blue"})",
                    SlotColorPalette{P, StripColor::Blue, StripColor::Amber, StripColor::Red, StripColor::Cyan}},
        PaletteCase{u"NullAndCapitalised", uR"({"label":null,"elevated":"Pink","high":["red"]})", SlotColorPalette()},
        PaletteCase{u"ExtraMembersIgnored", uR"({"accent":"red","normal":"green"})",
                    SlotColorPalette{P, StripColor::Green, StripColor::Amber, StripColor::Red, StripColor::Cyan}},
        PaletteCase{u"StringInsteadOfObject", uR"("plain")", std::nullopt},
        PaletteCase{u"ArrayInsteadOfObject", uR"(["plain"])", std::nullopt},
        PaletteCase{u"Null", u"null", std::nullopt}),
    [](const testing::TestParamInfo<PaletteCase> &param) {
        return QString::fromUtf16(param.param.name).toStdString();
    });

} // namespace
