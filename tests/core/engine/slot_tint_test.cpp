// The threshold rules that tint weather and system readings.
#include "core/engine/slot_tint.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// NaN compares false with every limit, so the tables expect an unreadable number to come out as
// Normal rather than as a warning.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using enum SlotTintLevel;

// Turns a level into a word so that a failed comparison prints "high" rather than a number.
// EXPECT_EQ on two const char pointers compares addresses, which works because both sides take
// their literals from this one function; text from elsewhere would need EXPECT_STREQ.
const char *levelName(SlotTintLevel level)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a level is added.
    switch (level) {
    case Normal:
        return "normal";
    case Elevated:
        return "elevated";
    case High:
        return "high";
    case Low:
        return "low";
    }
    // Reached just by a value outside the four enumerators.
    return "?";
}

// --- One rule, one reading -------------------------------------------------------------------

struct RuleCase
{
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores;
    // hence Cpu84_9 for 84.9. Names must also be unique within a table.
    const char *name;
    // The rules share one signature, so a single table can hold cases for all of them.
    SlotTintLevel (*rule)(double);
    double reading;
    SlotTintLevel expected;
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name << " → " << levelName(c.expected);
}

class LevelRules : public testing::TestWithParam<RuleCase>
{ };

// A high reading meets the lower limit as well: a load of 100 is above both 60 and 85 and must
// come out High, so the top limit has to win.
TEST_P(LevelRules, TestLimitsFromTheTopDown)
{
    EXPECT_EQ(levelName(GetParam().rule(GetParam().reading)), levelName(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, LevelRules,
                         testing::Values(RuleCase{"CpuFull", SlotTint::utilisationLevel, 100, High},
                                         RuleCase{"Cpu85", SlotTint::utilisationLevel, 85, High},
                                         RuleCase{"Cpu84_9", SlotTint::utilisationLevel, 84.9, Elevated},
                                         RuleCase{"Cpu84_6ShownAs85", SlotTint::utilisationLevel, 84.6, Elevated},
                                         RuleCase{"Cpu60", SlotTint::utilisationLevel, 60, Elevated},
                                         RuleCase{"Cpu59_99", SlotTint::utilisationLevel, 59.99, Normal},
                                         RuleCase{"CpuIdle", SlotTint::utilisationLevel, 0, Normal},
                                         RuleCase{"CpuNaN", SlotTint::utilisationLevel, nan, Normal},
                                         RuleCase{"Temp35", SlotTint::temperatureLevel, 35, High},
                                         RuleCase{"Temp34_9", SlotTint::temperatureLevel, 34.9, Elevated},
                                         RuleCase{"Temp30", SlotTint::temperatureLevel, 30, Elevated},
                                         RuleCase{"Temp29_9", SlotTint::temperatureLevel, 29.9, Normal},
                                         RuleCase{"Temp5", SlotTint::temperatureLevel, 5, Normal},
                                         RuleCase{"Temp4_9", SlotTint::temperatureLevel, 4.9, Low},
                                         RuleCase{"TempMinus20", SlotTint::temperatureLevel, -20, Low},
                                         RuleCase{"TempMinusInfinity", SlotTint::temperatureLevel, -inf, Low},
                                         RuleCase{"TempNaN", SlotTint::temperatureLevel, nan, Normal},
                                         RuleCase{"Chance70", SlotTint::precipitationChanceLevel, 70, High},
                                         RuleCase{"Chance69_9", SlotTint::precipitationChanceLevel, 69.9, Elevated},
                                         RuleCase{"Chance40", SlotTint::precipitationChanceLevel, 40, Elevated},
                                         RuleCase{"Chance39_9", SlotTint::precipitationChanceLevel, 39.9, Normal},
                                         RuleCase{"Wind62", SlotTint::windLevel, 62, High},
                                         RuleCase{"Wind61_9", SlotTint::windLevel, 61.9, Elevated},
                                         RuleCase{"Wind39", SlotTint::windLevel, 39, Elevated},
                                         RuleCase{"Wind38_9", SlotTint::windLevel, 38.9, Normal},
                                         RuleCase{"Rain30", SlotTint::rainfallTodayLevel, 30, High},
                                         RuleCase{"Rain10", SlotTint::rainfallTodayLevel, 10, Elevated},
                                         RuleCase{"Rain9_9", SlotTint::rainfallTodayLevel, 9.9, Normal},
                                         RuleCase{"RainNaN", SlotTint::rainfallTodayLevel, nan, Normal},
                                         RuleCase{"Uv8", SlotTint::uvLevel, 8, High},
                                         RuleCase{"Uv7_9", SlotTint::uvLevel, 7.9, Elevated},
                                         RuleCase{"Uv3", SlotTint::uvLevel, 3, Elevated},
                                         RuleCase{"Uv2_9", SlotTint::uvLevel, 2.9, Normal},
                                         RuleCase{"UvInfinity", SlotTint::uvLevel, inf, High}),
                         [](const testing::TestParamInfo<RuleCase> &param) { return std::string(param.param.name); });

// --- Weather slots ---------------------------------------------------------------------------

// A mild day in every field a rule reads; the fields no rule reads hold readings that would
// stand out if they were read.
constexpr WeatherClient::Reading mild{.tempNow = 20,
                                      .feelsLike = 20,
                                      .windKmh = 10,
                                      .precipChance = 10,
                                      .tempMax = 20,
                                      .tempMin = -5,
                                      .precipNowMm = 50,
                                      .precipTodayMm = 1,
                                      .uvNow = 9,
                                      .uvTodayMax = 1};

struct WeatherCase
{
    const char *name;
    WeatherMetric metric;
    // A full copy of the reading, so each case stands alone and can differ from mild in one field.
    WeatherClient::Reading reading;
    SlotTintLevel expected;
};

// Without this, GoogleTest would print the struct as raw bytes in a failure message.
void PrintTo(const WeatherCase &c, std::ostream *os)
{
    *os << c.name;
}

class WeatherLevel : public testing::TestWithParam<WeatherCase>
{ };

// Checks which field each metric picks; the limits themselves are covered by the table above.
TEST_P(WeatherLevel, ReadsTheMetricsOwnField)
{
    const WeatherCase &c = GetParam();
    EXPECT_EQ(levelName(SlotTint::weatherLevel(c.metric, c.reading)), levelName(c.expected));
}

// Returns a changed copy and leaves mild as it is, because the reading is taken by value. The
// pointer to member names the field, so with(mild, &R::tempNow, 36) is the mild day at 36 degrees.
constexpr WeatherClient::Reading with(WeatherClient::Reading reading, double WeatherClient::Reading::*field,
                                      double value)
{
    reading.*field = value;
    return reading;
}

using R = WeatherClient::Reading;
using enum WeatherMetric;

// A case built with with() changes one field, and the level can move just if the rule reads that
// field: a maximum of 31 passes 30 and is Elevated, a feel of 2 is under 5 and is Low, 12 mm
// passes 10 and is Elevated. The plain mild cases show the reverse, that a striking value in a
// neighbouring field is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, WeatherLevel,
    testing::Values(WeatherCase{"MildDayTempNow", TempNow, mild, Normal},
                    WeatherCase{"HotNow", TempNow, with(mild, &R::tempNow, 36), High},
                    // The day's maximum, not its minimum (-5 would be low).
                    WeatherCase{"MildDayHighLow", TempMinMax, mild, Normal},
                    WeatherCase{"WarmMaximum", TempMinMax, with(mild, &R::tempMax, 31), Elevated},
                    WeatherCase{"ColdFeel", FeelsLike, with(mild, &R::feelsLike, 2), Low},
                    WeatherCase{"LikelyRain", PrecipChance, with(mild, &R::precipChance, 70), High},
                    // The day's total, not the current rate (50 mm would be high).
                    WeatherCase{"MildDayRainDepth", PrecipDepth, mild, Normal},
                    WeatherCase{"WetDay", PrecipDepth, with(mild, &R::precipTodayMm, 12), Elevated},
                    // The day's maximum UV, not the current index (9 would be high).
                    WeatherCase{"MildDayUv", Uv, mild, Normal},
                    WeatherCase{"StrongSun", Uv, with(mild, &R::uvTodayMax, 8), High},
                    WeatherCase{"Gale", Wind, with(mild, &R::windKmh, 62), High},
                    WeatherCase{"UnreadableWind", Wind, with(mild, &R::windKmh, nan), Normal}),
    [](const testing::TestParamInfo<WeatherCase> &param) { return std::string(param.param.name); });

// --- System slots ----------------------------------------------------------------------------

struct CpuRamCase
{
    const char *name;
    // Empty is a reading that doesn't exist yet, as opposed to NaN, which is one that can't be
    // used; both are expected to give Normal.
    std::optional<double> cpu;
    double ram;
    // The level for the CPU text; the one for the memory text is secondary. They are judged apart,
    // so a busy CPU doesn't tint the memory.
    SlotTintLevel value;
    SlotTintLevel secondary;
};

void PrintTo(const CpuRamCase &c, std::ostream *os)
{
    *os << c.name;
}

// Shares its name with the result struct in SlotTint, which is why the test below writes
// SlotTint::CpuRamLevels in full.
class CpuRamLevels : public testing::TestWithParam<CpuRamCase>
{ };

TEST_P(CpuRamLevels, OneUtilisationLevelPerText)
{
    const CpuRamCase &c = GetParam();
    const SlotTint::CpuRamLevels levels = SlotTint::systemCPURAMLevels(c.cpu, c.ram);
    EXPECT_EQ(levelName(levels.value), levelName(c.value));
    EXPECT_EQ(levelName(levels.secondary), levelName(c.secondary));
}

// Two cases guard against rounding first: 84.6 would become 85 and turn High, and 59.9 would
// become 60 and turn Elevated. BusyCpuFullishMemory puts 85 and 84.9 side by side, so swapping the
// two results would show at once.
INSTANTIATE_TEST_SUITE_P(Table, CpuRamLevels,
                         testing::Values(CpuRamCase{"BusyCpuFullishMemory", 85, 84.9, High, Elevated},
                                         // The first sample has no CPU load yet; the memory is still levelled.
                                         CpuRamCase{"NoCpuReading", std::nullopt, 90, Normal, High},
                                         CpuRamCase{"JustBelowAndAtElevated", 59.99, 60, Normal, Elevated},
                                         CpuRamCase{"UnroundedPercents", 84.6, 59.9, Elevated, Normal},
                                         CpuRamCase{"Unreadable", nan, nan, Normal, Normal}),
                         [](const testing::TestParamInfo<CpuRamCase> &param) { return std::string(param.param.name); });

} // namespace
