// What the reading-colour editor offers each kind of slot, and what its swatch shows.
#include "core/settings/slot_color_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Level = SlotTintLevel;

// Checks what SlotColorRules derives from a slot: the levels that can be coloured, the label row's
// name, the threshold sentence and the foot caption built on it, and, from a palette alone, the
// colours of the swatch. The helpers here build entries for the first table, including ones whose
// weather or system part was removed, to pin down the fallbacks. This one varies just the metric;
// place and coordinates are fixed and must stay values that WeatherSlot::make accepts, because its
// result is dereferenced at once.
WatchEntry weather(WeatherMetric metric)
{
    return WatchEntry::weatherSlot(*WeatherSlot::make(37.98, 23.73, u"Athens"_s, metric));
}

// Starts from a complete weather slot and clears the part afterwards, so the entry is still set up
// as a weather slot but has no metric to look up.
WatchEntry weatherWithoutPart()
{
    WatchEntry entry = weather(WeatherMetric::TempNow);
    entry.weather.reset();
    return entry;
}

// The system counterpart: made as a CPU and memory slot, so a fallback that still answered with
// that metric's three levels would show up.
WatchEntry systemWithoutPart()
{
    WatchEntry entry = WatchEntry::systemSlot(SystemMetric::CpuRam);
    entry.system.reset();
    return entry;
}

// What the editor shows for one entry. The foot caption has no field of its own, because the test
// derives it from the threshold.
struct EditorCase
{
    const char *name;
    WatchEntry entry;
    QList<SlotTintLevel> levels;
    QString labelName;
    QString threshold;
};

class SlotColorEditorTest : public testing::TestWithParam<EditorCase>
{ };

TEST_P(SlotColorEditorTest, RowsCaptionAndSentence)
{
    const EditorCase &c = GetParam();
    EXPECT_EQ(SlotColorRules::levels(c.entry), c.levels);
    EXPECT_EQ(SlotColorRules::metricLabelName(c.entry), c.labelName);
    EXPECT_EQ(SlotColorRules::thresholdText(c.entry), c.threshold);
    const QString tail = u"Set a state to Default to leave it uncoloured."_s;
    // The caption is the threshold, a space and the fixed sentence. With an empty threshold the
    // space must go too, or the caption would begin with a blank.
    EXPECT_EQ(SlotColorRules::footCaption(c.entry), c.threshold.isEmpty() ? tail : c.threshold + u' ' + tail);
}

// Shared by the three temperature rows, which have the same limits and differ in their label.
const QString temperatures = u"Cold below 5°C, elevated from 30°C, high from 35°C."_s;

// The temperature rows alone offer Low, as theirs is the only sentence with a lower limit; the
// other banded metrics start at Normal. Both rain metrics share the label RAIN but have different
// limits, a chance and a depth. The two entries without a part fall back to Normal alone, yet
// their sentences differ: the weather one is empty, while the system one reads like Network's.
INSTANTIATE_TEST_SUITE_P(
    Slots, SlotColorEditorTest,
    testing::Values(EditorCase{"TempNow",
                               weather(WeatherMetric::TempNow),
                               {Level::Low, Level::Normal, Level::Elevated, Level::High},
                               u"TEMP"_s,
                               temperatures},
                    EditorCase{"TempMinMax",
                               weather(WeatherMetric::TempMinMax),
                               {Level::Low, Level::Normal, Level::Elevated, Level::High},
                               u"HIGH / LOW"_s,
                               temperatures},
                    EditorCase{"FeelsLike",
                               weather(WeatherMetric::FeelsLike),
                               {Level::Low, Level::Normal, Level::Elevated, Level::High},
                               u"FEELS"_s,
                               temperatures},
                    EditorCase{"PrecipChance",
                               weather(WeatherMetric::PrecipChance),
                               {Level::Normal, Level::Elevated, Level::High},
                               u"RAIN"_s,
                               u"Elevated from a 40% chance, high from 70%."_s},
                    EditorCase{"PrecipDepth",
                               weather(WeatherMetric::PrecipDepth),
                               {Level::Normal, Level::Elevated, Level::High},
                               u"RAIN"_s,
                               u"Elevated from 10mm of rain today, high from 30mm."_s},
                    EditorCase{"Uv",
                               weather(WeatherMetric::Uv),
                               {Level::Normal, Level::Elevated, Level::High},
                               u"UV"_s,
                               u"Elevated from UV 3, high from UV 8."_s},
                    EditorCase{"Wind",
                               weather(WeatherMetric::Wind),
                               {Level::Normal, Level::Elevated, Level::High},
                               u"WIND"_s,
                               u"Elevated from 39 km/h (strong breeze), high from 62 km/h (gale)."_s},
                    EditorCase{"WeatherWithoutPart", weatherWithoutPart(), {Level::Normal}, u"Label"_s, QString()},
                    EditorCase{"CpuRam",
                               WatchEntry::systemSlot(SystemMetric::CpuRam),
                               {Level::Normal, Level::Elevated, Level::High},
                               u"Label"_s,
                               u"Elevated from 60%, high from 85%."_s},
                    EditorCase{"Network",
                               WatchEntry::systemSlot(SystemMetric::Network),
                               {Level::Normal},
                               u"Label"_s,
                               u"Throughput has no high or low band, so it uses one colour."_s},
                    EditorCase{"SystemWithoutPart",
                               systemWithoutPart(),
                               {Level::Normal},
                               u"Label"_s,
                               u"Throughput has no high or low band, so it uses one colour."_s}),
    [](const testing::TestParamInfo<EditorCase> &item) { return std::string(item.param.name); });

TEST(SlotColorRulesTest, LevelNamesAndTheLabelRow)
{
    // Low is worded as "Cold", which fits because temperatures are what offers this level.
    EXPECT_EQ(SlotColorRules::levelName(Level::Low), u"Cold"_s);
    EXPECT_EQ(SlotColorRules::levelName(Level::Normal), u"Normal"_s);
    EXPECT_EQ(SlotColorRules::levelName(Level::Elevated), u"Elevated"_s);
    EXPECT_EQ(SlotColorRules::levelName(Level::High), u"High"_s);
    EXPECT_TRUE(SlotColorRules::hasMetricLabel(weather(WeatherMetric::Uv)));
    EXPECT_TRUE(SlotColorRules::hasMetricLabel(WatchEntry::socialSlot({SocialPlatform::Github, u"a/b"_s, u"GH"_s})));
    // System slots have no label row, although metricLabelName still answers "Label" for them in
    // the table above.
    EXPECT_FALSE(SlotColorRules::hasMetricLabel(WatchEntry::systemSlot(SystemMetric::CpuRam)));
    EXPECT_EQ(SlotColorRules::title(u"ATH"_s), u"ATH colours"_s);
}

// The palette's colours are listed as label, normal, elevated, high, low. The shown list has
// another order, so the two cannot be compared place by place.
struct SwatchCase
{
    const char *name;
    SlotColorPalette palette;
    QList<StripColor> shown;
};

class SlotSwatchTest : public testing::TestWithParam<SwatchCase>
{ };

TEST_P(SlotSwatchTest, LabelLowElevatedHighWhenNotPlain)
{
    EXPECT_EQ(SlotColorRules::swatchShown(GetParam().palette), GetParam().shown);
}

using C = StripColor;

// LabelFirst shows the reordering: low is last in the palette, so Purple moves from the fifth
// place to the second, ahead of Teal and Blue. Plain colours are skipped and leave no gap, and a
// coloured normal level is left out, which makes the Green row come out empty. An untouched
// palette shows three colours, so one of the four shown places is plain by default.
INSTANTIATE_TEST_SUITE_P(
    Palettes, SlotSwatchTest,
    testing::Values(SwatchCase{"NewSlot", {}, {C::Cyan, C::Amber, C::Red}},
                    SwatchCase{"OnlyLowLeft", {C::Plain, C::Plain, C::Plain, C::Plain, C::Cyan}, {C::Cyan}},
                    SwatchCase{"NormalIsNeverShown", {C::Plain, C::Green, C::Plain, C::Plain, C::Plain}, {}},
                    SwatchCase{"LabelFirst",
                               {C::Pink, C::Plain, C::Teal, C::Blue, C::Purple},
                               {C::Pink, C::Purple, C::Teal, C::Blue}}),
    [](const testing::TestParamInfo<SwatchCase> &item) { return std::string(item.param.name); });

} // namespace
