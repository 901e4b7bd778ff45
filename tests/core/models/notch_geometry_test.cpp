// Notch width, simulated islands, the split of the flanks and the geometry a panel publishes,
// on fake screens: notched laptop panels (which Linux never reports) and plain monitors.
#include "core/models/notch_geometry.h"

#include "core/models/display_calibration.h"
#include "core/models/settings_keys.h"

#include "log_capture.h"
#include "qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A 1512-point laptop panel at 2× with a 32-point camera housing between two 540-point areas.
ScreenInfo notchedLaptop()
{
    // The areas leave 1512 − 540 − 540 = 432 points for the notch, the width several tests below
    // expect.
    return ScreenInfo{.id = u"eDP-1"_s,
                      .frame = QRectF(0, 0, 1512, 982),
                      .availableFrame = QRectF(0, 37, 1512, 945),
                      .devicePixelRatio = 2,
                      .safeAreaTop = 32,
                      .auxiliaryTopLeft = QSizeF(540, 32),
                      .auxiliaryTopRight = QSizeF(540, 32),
                      .stableKey = u"5A595444-F8BA-5C72-B4C2-1AF90F0B5DAF"_s};
}

// Sets neither a safe area nor auxiliary areas, which is what makes it a screen without a housing.
// The frame starts away from the origin, so code that assumed a screen at 0, 0 would be noticed.
ScreenInfo plainMonitor(double width, double scale = 1)
{
    return ScreenInfo{.id = u"DP-1"_s,
                      .frame = QRectF(1512, -200, width, 1080),
                      .availableFrame = QRectF(1512, -200, width, 1080),
                      .devicePixelRatio = scale,
                      .stableKey = u"D922A50D-D88E-5FB3-9611-DD8B1F15568A"_s};
}

// The measurements read their settings from the standard defaults, so these are cleared around
// each test. A test that sets nothing therefore checks the default settings.
class NotchSettings : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }

    // The second switch has an effect only together with the first: it extends the islands to
    // screens that have a real housing.
    static void islands(bool enabled, bool onNotched)
    {
        Prefs::setValue(SettingsKeys::fennerwhiskFullNotchEnabled(), enabled);
        Prefs::setValue(SettingsKeys::fennerwhiskFullNotchOnNotched(), onNotched);
    }
    static void asymmetric(bool on, double left, double right)
    {
        Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), on);
        Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), left);
        Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), right);
    }
};

struct WidthCase
{
    const char *name;
    ScreenInfo screen;
    bool islandsEnabled = true;
    bool onNotched = false;
    // Expected notch width in points, real or simulated.
    double width;
    bool simulated;
};

// GoogleTest finds this overload through the argument's type and prints the case name on failure
// instead of a dump of bytes. The PrintTo functions below do the same for their types.
void PrintTo(const WidthCase &c, std::ostream *os)
{
    *os << c.name;
}

// The screen is taken by value, so the caller's stays as it was.
ScreenInfo withAreas(ScreenInfo screen, std::optional<QSizeF> left, std::optional<QSizeF> right)
{
    screen.auxiliaryTopLeft = left;
    screen.auxiliaryTopRight = right;
    return screen;
}

class NotchWidth : public NotchSettings, public testing::WithParamInterface<WidthCase>
{ };

TEST_P(NotchWidth, FromAreasHousingOrIsland)
{
    const WidthCase &c = GetParam();
    // Stored before either call, since both read the switches when they are called.
    islands(c.islandsEnabled, c.onNotched);
    EXPECT_EQ(SimulatedNotch::isActive(c.screen), c.simulated);
    EXPECT_DOUBLE_EQ(NotchGeometry::notchWidthPt(c.screen), c.width);
}

// Two areas of 800 exceed the 1512 points, and the width becomes 0 rather than −88. With one area
// the rest counts as notch: 1512 − 600 = 912. An area without width is treated like a missing one,
// so those two cases agree. An island takes 16 percent of the screen, kept between 140 and 240:
// 1200 gives 192, 800 gives 128 and is raised to 140, 1920 gives 307.2 and is cut to 240.
INSTANTIATE_TEST_SUITE_P(
    Table, NotchWidth,
    testing::Values(WidthCase{"RoomBetweenTheAreas", notchedLaptop(), true, false, 432, false},
                    WidthCase{"AreasWiderThanTheScreen", withAreas(notchedLaptop(), QSizeF(800, 32), QSizeF(800, 32)),
                              true, false, 0, false},
                    WidthCase{"OneAreaOnly", withAreas(notchedLaptop(), QSizeF(600, 32), std::nullopt), true, false,
                              912, false},
                    WidthCase{"HousingWithoutAreas", withAreas(notchedLaptop(), std::nullopt, std::nullopt), true,
                              false, 281, false},
                    WidthCase{"EmptyAreasCountAsNone", withAreas(notchedLaptop(), QSizeF(), QSizeF(0, 32)), true, false,
                              281, false},
                    WidthCase{"PlainScreenWithoutIslands", plainMonitor(1920), false, false, 0, false},
                    WidthCase{"IslandCappedAt240", plainMonitor(1920), true, false, 240, true},
                    WidthCase{"IslandRaisedTo140", plainMonitor(800), true, false, 140, true},
                    WidthCase{"IslandSixteenPercent", plainMonitor(1200), true, false, 192, true},
                    WidthCase{"IslandOverTheHousingWhenAsked", notchedLaptop(), true, true, 240, true},
                    WidthCase{"NotchedScreenWithoutIslands", notchedLaptop(), false, true, 432, false},
                    WidthCase{"OnNotchedAloneSimulatesNothing", plainMonitor(1920), false, true, 0, false}));

struct HeightCase
{
    const char *name;
    ScreenInfo screen;
    double setting;
    double height;
};

void PrintTo(const HeightCase &c, std::ostream *os)
{
    *os << c.name;
}

// The laptop with another housing height and scale; the rest stays the same.
ScreenInfo housing(double top, double scale)
{
    ScreenInfo screen = notchedLaptop();
    screen.safeAreaTop = top;
    screen.devicePixelRatio = scale;
    return screen;
}

class SimulatedHeight : public NotchSettings, public testing::WithParamInterface<HeightCase>
{ };

// On a notched screen the island must cover the housing, so the setting counts only where it is
// taller than the housing plus one device pixel.
TEST_P(SimulatedHeight, NeverBelowTheHousing)
{
    Prefs::setValue(SettingsKeys::fennerwhiskSimulatedIslandHeight(), GetParam().setting);
    EXPECT_DOUBLE_EQ(SimulatedNotch::heightPt(GetParam().screen), GetParam().height);
}

// The housing is rounded to device pixels, one pixel is added, and the sum is turned back into
// points: 32 points at 2× are 64 pixels, and 65 / 2 = 32.5. At 1×, 24.5 rounds to 25 and gives 26.
// A scale of 0.5 is taken as 1, so 24.25 gives 24 + 1 = 25. A setting of NaN becomes 32, which
// still loses to a 40-point housing: 81 / 2 = 40.5.
INSTANTIATE_TEST_SUITE_P(Table, SimulatedHeight,
                         testing::Values(HeightCase{"OnePixelOverTheHousing", housing(32, 2), 32, 32.5},
                                         HeightCase{"TallerSetting", housing(32, 2), 40, 40},
                                         HeightCase{"LowerSettingOnNotched", housing(32, 2), 26, 32.5},
                                         HeightCase{"HousingRoundedHalfUp", housing(24.5, 1), 20, 26},
                                         HeightCase{"ScaleBelowOneCountsAsOne", housing(24.25, 0.5), 20, 25},
                                         HeightCase{"PlainScreenTakesTheSetting", plainMonitor(1920), 26, 26},
                                         HeightCase{"DamagedSettingIsTheDefault", plainMonitor(1920), nan, 32},
                                         HeightCase{"DamagedSettingOnNotched", housing(40, 2), nan, 40.5}));

struct FlankCase
{
    const char *name;
    double screenWidth, notchWidth, factor;
    double equivalent;
};

void PrintTo(const FlankCase &c, std::ostream *os)
{
    *os << c.name;
}

class FlankEquivalent : public testing::TestWithParam<FlankCase>
{ };

// The equivalent is the share of the room beside the notch that the symmetric row fills, so
// turning on separate widths keeps each flank as wide as it was.
TEST_P(FlankEquivalent, MatchesTheSymmetricRow)
{
    const FlankCase &c = GetParam();
    EXPECT_NEAR(IslandLayout::flankEquivalent(c.screenWidth, c.notchWidth, c.factor), c.equivalent, 1e-12);
}

// In Example the row is 0.33 × 1512 = 498.96 points. Less the notch and halved, that is 149.48 a
// flank, out of (1512 − 200) / 2 = 656. In RowNarrowerThanNotch the row has 302.4 points against a
// notch of 400, so the result rests at the least value, 0.05, as it does when the notch leaves no
// room at all. A factor of 3 is cut to 1, and a screen width of 0 counts as one point, which
// avoids a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Table, FlankEquivalent,
    testing::Values(FlankCase{"Example", 1512, 200, 0.33, 149.48 / 656},
                    FlankCase{"RowNarrowerThanNotch", 1512, 400, 0.2, 0.05},
                    FlankCase{"NotchAsWideAsScreen", 1512, 1512, 0.5, 0.05},
                    FlankCase{"NotchWiderThanScreen", 1512, 4000, 0.5, 0.05},
                    FlankCase{"FactorBelowRangeCountsAsPointTwo", 1512, 200, 0.1, (0.2 * 1512 - 200) / 1312},
                    FlankCase{"FactorNotANumberCountsAsPointTwo", 1512, 200, nan, (0.2 * 1512 - 200) / 1312},
                    FlankCase{"WholeScreen", 1512, 200, 3, 1},
                    FlankCase{"NegativeNotchCountsAsNone", 1000, -50, 0.5, 0.5},
                    FlankCase{"ScreenNarrowerThanOnePoint", 0, 0, 0.2, 0.2}));

// The default island width: the key's 0.33 where its flanks are at least 150 points wide,
// otherwise as wide as it takes, up to the whole screen.
struct DefaultWidthCase
{
    const char *name;
    double screenWidth, notchWidth;
    bool simulated;
    double factor;
};

void PrintTo(const DefaultWidthCase &c, std::ostream *os)
{
    *os << c.name;
}

class DefaultWidth : public testing::TestWithParam<DefaultWidthCase>
{ };

// Beyond the expected factor, this feeds the result back into symmetricFlank to see that the
// flanks really reach the minimum.
TEST_P(DefaultWidth, LeavesFlanksWideEnoughForAPrice)
{
    const DefaultWidthCase &c = GetParam();
    const double factor = IslandLayout::defaultWidthFactor(c.screenWidth, c.notchWidth, c.simulated);
    EXPECT_NEAR(factor, c.factor, 1e-12);
    const double notch = std::isnan(c.notchWidth) ? 0 : c.notchWidth; // as the rule counts it
    // A factor of 1 means the screen ran out, and then the minimum need not hold: 400 points with
    // a notch of 140 leave (400 − 20 − 140) / 2 = 120 a flank.
    if (factor < 1) {
        // Multiplying the factor by the width again can land a hair below the minimum, which the
        // small allowance absorbs.
        EXPECT_GE(IslandLayout::symmetricFlank(factor * c.screenWidth, notch, c.simulated) + 1e-9,
                  IslandLayout::minimumDefaultFlank);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DefaultWidth,
                         testing::Values(
                             // 1920 points: (633.6 − 20 − 240) / 2 = 186.8 points a flank.
                             DefaultWidthCase{"FullHdKeepsTheDefault", 1920, 240, true, 0.33},
                             // 1920 × 1080 at 200 %: the island 153.6, its 20 points and two flanks of 150.
                             DefaultWidthCase{"FullHdAtTwiceScale", 960, 153.6, true, 473.6 / 960},
                             // 1366 × 768 at 125 %.
                             DefaultWidthCase{"LaptopAtAQuarterMore", 1092.8, 174.848, true, (174.848 + 320) / 1092.8},
                             DefaultWidthCase{"JustBelowTheLimit", 1600, 240, true, 560.0 / 1600},
                             // A real notch: each flank reaches 8 points into it.
                             DefaultWidthCase{"NotchedLaptop", 1512, 432, false, (432 + 2 * 142.0) / 1512},
                             // No screen is too narrow for a width: the whole of it.
                             DefaultWidthCase{"NarrowerThanTheRule", 400, 140, true, 1},
                             DefaultWidthCase{"NotchNotANumber", 960, nan, true, 320.0 / 960},
                             DefaultWidthCase{"ScreenNarrowerThanOnePoint", 0, 0, true, 1}));

TEST(SymmetricFlank, IsTheRowLessTheNotchAndTheIslandsRoomHalved)
{
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFlank(633.6, 240, true), 186.8);
    // The row is 0.33 × 1512 = 498.96, and (498.96 − 432) / 2 = 33.48 lies beside the notch, with
    // 8 more over it.
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFlank(498.96, 432, false), 8 + 33.48);
    // A row narrower than the notch leaves a real notch's flanks only what covers it.
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFlank(100, 432, false), 8);
    // 100 − 20 − 140 is negative, and a simulated island has no overlap to fall back on, so the
    // flank ends at 0.
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFlank(100, 140, true), 0);
}

// The width in effect: the user's, once chosen, whatever the screen; until then the default as
// the screen gets it.
TEST_F(NotchSettings, AChosenWidthIsKeptAndOnlyTheDefaultFollowsTheScreen)
{
    using SettingsKeys::fennerwhiskIslandFactor;
    // 960 points is narrow enough for the default to be widened, while 1920 keeps 0.33, so the two
    // screens show which rule is in effect.
    const ScreenInfo small = plainMonitor(960, 2);
    const ScreenInfo wide = plainMonitor(1920);
    // Nothing is stored yet. The island is 16 percent of 960, or 153.6, and with 20 points and two
    // flanks of 150 the row needs 473.6.
    EXPECT_NEAR(IslandLayout::symmetricFactor(small), 473.6 / 960, 1e-12);
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFactor(wide), 0.33);

    // Chosen, even at the default's own value.
    Prefs::setValue(fennerwhiskIslandFactor(), 0.33);
    // What counts is that a value is stored, not that it differs from the default. The flanks are
    // now (316.8 − 20 − 153.6) / 2 = 71.6 points, below the minimum, and the choice is still
    // respected.
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFactor(small), 0.33);
    Prefs::setValue(fennerwhiskIslandFactor(), 0.25);
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFactor(small), 0.25);
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFactor(wide), 0.25);
    // A stored number is limited as ever; one that is not a number counts as the least.
    Prefs::setValue(fennerwhiskIslandFactor(), 7.0);
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFactor(small), 1);
    Prefs::setValue(fennerwhiskIslandFactor(), nan);
    EXPECT_DOUBLE_EQ(IslandLayout::symmetricFactor(small), 0.2);

    // A stored value that is no number of any kind is no choice: the key reads its default.
    UserDefaults suite = UserDefaults::standard();
    // The text goes in directly under the key's name, past the typed setter used above, replacing
    // the stored NaN.
    suite.set(u"wide"_s, fennerwhiskIslandFactor().name());
    EXPECT_NEAR(IslandLayout::symmetricFactor(small), 473.6 / 960, 1e-12);

    // Back to the defaults: the screen decides again.
    fennerwhiskIslandFactor().reset();
    EXPECT_NEAR(IslandLayout::symmetricFactor(small), 473.6 / 960, 1e-12);
}

struct ShareCase
{
    const char *name;
    bool asymmetric;
    double left, right;
    // Expected part of the flanks' total width that falls to the left side.
    double share;
};

void PrintTo(const ShareCase &c, std::ostream *os)
{
    *os << c.name;
}

class LeftShare : public NotchSettings, public testing::WithParamInterface<ShareCase>
{ };

// The share is the left factor divided by the sum of both, after each has been limited to its
// range; without separate widths it is one half.
TEST_P(LeftShare, SplitsTheFlanks)
{
    const ShareCase &c = GetParam();
    asymmetric(c.asymmetric, c.left, c.right);
    EXPECT_DOUBLE_EQ(NotchGeometry::measure(notchedLaptop()).leftShare, c.share);
}

// OneToThree is 0.2 / 0.8 = 0.25. Zeros are raised to the least factor, 0.05, before dividing, so
// the sum can't be 0 and the result is one half. 5 is cut to 1, giving 1 / 1.25 = 0.8, and NaN
// becomes 0.05, giving 0.05 / 0.5 = 0.1.
INSTANTIATE_TEST_SUITE_P(Table, LeftShare,
                         testing::Values(ShareCase{"SymmetricIgnoresTheFactors", false, 0.2, 0.6, 0.5},
                                         ShareCase{"OneToThree", true, 0.2, 0.6, 0.25},
                                         ShareCase{"BothZeroCountAsEqual", true, 0, 0, 0.5},
                                         ShareCase{"AboveOneCountsAsOne", true, 5, 0.25, 0.8},
                                         ShareCase{"NotANumberCountsAsTheLeast", true, nan, 0.45, 0.1}));

TEST_F(NotchSettings, MeasuresANotchedLaptop)
{
    // Set to a value that would be visible in islandHeight if the setting were used on this
    // screen.
    Prefs::setValue(SettingsKeys::fennerwhiskSimulatedIslandHeight(), 40.0);
    const NotchGeometry::Values values = NotchGeometry::measure(notchedLaptop());
    EXPECT_TRUE(values.hasNotch);
    EXPECT_FALSE(values.isSimulated);
    EXPECT_EQ(values.notchWidth, 432);
    EXPECT_EQ(values.notchHeight, 32);
    EXPECT_EQ(values.screenFrame, QRectF(0, 0, 1512, 982));
    EXPECT_EQ(values.auxiliaryLeftWidth, 540);
    EXPECT_EQ(values.auxiliaryRightWidth, 540);
    EXPECT_EQ(values.backingScale, 2);
    EXPECT_EQ(values.islandHeight, 32.5); // the housing's height: no island is drawn here
    EXPECT_EQ(values.leftShare, 0.5);
}

TEST_F(NotchSettings, MeasuresAMonitorWithAnIsland)
{
    const ScreenInfo screen = plainMonitor(2560, 1.5);
    // The first field is the height, in device pixels. It is stored for this display, and measure
    // reads it back for the same screen.
    NotchCalibration::setData({3, 0, 0}, screen);
    const NotchGeometry::Values values = NotchGeometry::measure(screen);
    EXPECT_FALSE(values.hasNotch);
    EXPECT_TRUE(values.isSimulated);
    EXPECT_EQ(values.notchWidth, 240);
    // Stays 0 although an island is drawn: this is the height of a real housing, and the island's
    // own height is in islandHeight.
    EXPECT_EQ(values.notchHeight, 0);
    EXPECT_EQ(values.screenFrame, screen.frame);
    EXPECT_EQ(values.auxiliaryLeftWidth, 0);
    EXPECT_EQ(values.backingScale, 1.5);
    EXPECT_DOUBLE_EQ(values.islandHeight, 34); // 32 and three pixels at 1.5×
}

TEST_F(NotchSettings, UpdateSignalsOnlyWhatChanged)
{
    NotchGeometry geometry;
    EXPECT_EQ(geometry.values(), NotchGeometry::Values());
    // Attached before the first update, so the count covers each signal from here on.
    QSignalSpy changed(&geometry, &NotchGeometry::changed);

    geometry.update(plainMonitor(1920));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(geometry.isSimulated());
    EXPECT_EQ(geometry.notchWidth(), 240);
    EXPECT_EQ(geometry.islandHeight(), 32);

    geometry.update(plainMonitor(1920));
    // The second update measured the same values, so the count stays at 1.
    EXPECT_EQ(changed.count(), 1);

    // A setting is read again on every relayout.
    Prefs::setValue(SettingsKeys::fennerwhiskFullNotchEnabled(), false);
    geometry.update(plainMonitor(1920));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(geometry.isSimulated());
    EXPECT_EQ(geometry.notchWidth(), 0);
    // With the island switched off on a screen without a housing, the height goes to 1 and not to
    // 0.
    EXPECT_EQ(geometry.islandHeight(), 1);
}

// Every panel that opens measures its screen: the measure is for debugging, never in the
// default log.
TEST_F(NotchSettings, TheMeasureIsLoggedAtDebugOnly)
{
    NotchGeometry geometry;
    {
        // The inner braces end this capture before the second one starts on the same category, so
        // the two don't see each other's lines.
        const LogCapture log("com.caldrumwerk.fennerwhisk.notch-geom", LogCapture::PrefixLevel);
        geometry.update(plainMonitor(1920));
        EXPECT_EQ(log.lines(), QStringList());
    }
    const LogCapture log("com.caldrumwerk.fennerwhisk.notch-geom", LogCapture::EnableDebug | LogCapture::PrefixLevel);
    // The screen and the values are the same as in the first update, yet a line is expected: the
    // measure is logged on each update, whether or not anything changed.
    geometry.update(plainMonitor(1920));
    // The next line takes the first entry, which needs a list that isn't empty.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().constFirst().startsWith(u"debug: screen frame="_s))
        << log.lines().constFirst().toStdString();
}

} // namespace
