// Where a host panel sits on its screen: width rules, expansion, calibration offsets and the
// limits that keep a damaged setting from making a giant panel.
#include "core/models/panel_frame.h"

#include "core/models/display_calibration.h"
#include "core/models/settings_keys.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Checks the rectangle PanelFrame computes for a panel at the top of a screen, given the stored
// width settings, a calibration and whether the panel is open. Each table case first writes its
// settings and calibration to the standard defaults and only then asks for the frame, since the
// widths are not passed as arguments. A separate test leaves the defaults empty to see the width
// that follows the screen. The last table calls the widening step directly with plain spans, which
// isolates how a narrow row grows to its minimum open width.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A 1512 × 982 laptop panel at 2× with a 32-point camera housing, placed at (100, 50) in the
// desktop so that every rule must use the screen's own edges.
ScreenInfo notchedLaptop()
{
    // The two auxiliary areas leave 1512 - 540 - 540 = 432 points for the notch, centred at 100 +
    // 756 = 856. The asymmetric cases build on these numbers.
    return ScreenInfo{.id = u"eDP-1"_s,
                      .frame = QRectF(100, 50, 1512, 982),
                      .availableFrame = QRectF(100, 87, 1512, 945),
                      .devicePixelRatio = 2,
                      .safeAreaTop = 32,
                      .auxiliaryTopLeft = QSizeF(540, 32),
                      .auxiliaryTopRight = QSizeF(540, 32),
                      .stableKey = u"5A595444-F8BA-5C72-B4C2-1AF90F0B5DAF"_s};
}

// The laptop with its available frame ending `room` points below the strip's 8-point margin.
ScreenInfo roomBelow(double room)
{
    ScreenInfo screen = notchedLaptop();
    // 50 is the screen's top and 32.5 the collapsed row height, so `room` is exactly what an open
    // panel may add. setBottom keeps the top edge and changes only the height.
    screen.availableFrame.setBottom(50 + 32.5 + 8 + room);
    return screen;
}

// The monitor lies left of the desktop origin, so its x values are negative and a rule that
// assumes a screen starts at 0 fails. It has no safe area, and its row is 32 points high.
ScreenInfo plainMonitor(double width)
{
    return ScreenInfo{.id = u"DP-1"_s,
                      .frame = QRectF(-width, 0, width, 1080),
                      .availableFrame = QRectF(-width, 0, width, 1040),
                      .devicePixelRatio = 1,
                      .stableKey = u"D922A50D-D88E-5FB3-9611-DD8B1F15568A"_s};
}

// The width settings of one case. The defaults describe a symmetric row, so a case names only the
// members it changes.
struct Layout
{
    bool asymmetric = false;
    // Share of the screen width for a symmetric row: 0.33 × 1512 = 498.96. A factor of 4 is held
    // to the whole screen, and NaN counts as 0.2, giving 302.4.
    double factor = 0.33;
    // In an asymmetric row each flank is a share of the room on its side of the notch, not of the
    // screen. With 540 points of room, 0.05 gives 27; NaN and -3 also end at 27.
    double left = 0.2;
    double right = 0.2;
};

struct FrameCase
{
    const char *name;
    ScreenInfo screen;
    Layout layout;
    // The values are, in order, added height, shift to the right and shift down, counted in device
    // pixels. At a ratio of 2, {4, -6, 4} makes the row 2 points taller and moves it 3 left and 2
    // down.
    CalibData calibration;
    bool expanded;
    // Height wanted below the row, used only when expanded. It is cut to the room on the screen
    // but not below 280, so 380 becomes 300 with 300 points of room and 280 with 200.
    double extra;
    QRectF frame;
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside
// FrameCase. The table has no name generator, and this text is what identifies a case in the
// output.
void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelFrameTest : public testing::TestWithParam<FrameCase>
{
protected:
    // The settings live in the shared standard defaults, so they are cleared on both sides:
    // before, so that no leftover affects the case, and after, so that this case leaves nothing
    // for other tests.
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

TEST_P(PanelFrameTest, Frame)
{
    using namespace SettingsKeys;
    const FrameCase &c = GetParam();
    // All four settings are written even when they equal the defaults, because a stored 0.33 and a
    // missing factor give different widths on a narrow screen.
    Prefs::setValue(fennerwhiskWidthAsymmetric(), c.layout.asymmetric);
    Prefs::setValue(fennerwhiskIslandFactor(), c.layout.factor);
    Prefs::setValue(fennerwhiskIslandFactorLeft(), c.layout.left);
    Prefs::setValue(fennerwhiskIslandFactorRight(), c.layout.right);
    // Calibration is saved for this screen, so the same ScreenInfo has to be passed to
    // PanelFrame::frame below.
    NotchCalibration::setData(c.calibration, c.screen);

    const QRectF frame = PanelFrame::frame(c.screen, c.expanded, c.extra);
    // The expected numbers come from decimal factors such as 0.33, which doubles cannot hold
    // exactly, so an exact comparison could fail on rounding alone.
    EXPECT_NEAR(frame.x(), c.frame.x(), 1e-9);
    EXPECT_NEAR(frame.y(), c.frame.y(), 1e-9);
    EXPECT_NEAR(frame.width(), c.frame.width(), 1e-9);
    EXPECT_NEAR(frame.height(), c.frame.height(), 1e-9);
}

constexpr Layout symmetric{};

// Damaged input is bounded, not rejected. Extreme calibration values move the row by at most one
// screen width and one screen height and add at most half the screen height, 982 / 2 = 491. On a
// 960-point monitor the collapsed row is 0.33 × 960 = 316.8 wide; opening it widens it to 480, or
// to the whole screen where that is narrower. A row is at least one point wide, even on a screen
// of 0.25.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelFrameTest,
    testing::Values(
        FrameCase{
            "CentredSymmetricRow", notchedLaptop(), symmetric, {}, false, 0, QRectF(100 + 506.52, 50, 498.96, 32.5)},
        FrameCase{
            "CollapsedIgnoresTheExtra", notchedLaptop(), symmetric, {}, false, 380, QRectF(606.52, 50, 498.96, 32.5)},
        FrameCase{"WholeScreenRow", notchedLaptop(), {.factor = 4}, {}, false, 0, QRectF(100, 50, 1512, 32.5)},
        FrameCase{"DamagedFactorCountsAsPointTwo",
                  notchedLaptop(),
                  {.factor = nan},
                  {},
                  false,
                  0,
                  QRectF(100 + 604.8, 50, 302.4, 32.5)},
        FrameCase{"ExpandedWithRoom", roomBelow(1000), symmetric, {}, true, 380, QRectF(606.52, 50, 498.96, 412.5)},
        FrameCase{
            "ExpandedExtraCutToTheRoom", roomBelow(300), symmetric, {}, true, 380, QRectF(606.52, 50, 498.96, 332.5)},
        FrameCase{"ExpandedNeverBelow280", roomBelow(200), symmetric, {}, true, 380, QRectF(606.52, 50, 498.96, 312.5)},
        FrameCase{
            "NegativeExtraCountsAsNone", roomBelow(1000), symmetric, {}, true, -50, QRectF(606.52, 50, 498.96, 32.5)},
        FrameCase{
            "ExtraNotANumberCountsAsNone", roomBelow(1000), symmetric, {}, true, nan, QRectF(606.52, 50, 498.96, 32.5)},
        // Notch 432 centred at 856; 540 points of room on each side.
        FrameCase{"AsymmetricFlanks",
                  notchedLaptop(),
                  {.asymmetric = true, .left = 1, .right = 0.05},
                  {},
                  false,
                  0,
                  QRectF(856 - 216 - 540, 50, 432 + 540 + 27, 32.5)},
        FrameCase{"AsymmetricDamagedFactors",
                  notchedLaptop(),
                  {.asymmetric = true, .left = nan, .right = -3},
                  {},
                  false,
                  0,
                  QRectF(856 - 216 - 27, 50, 432 + 54, 32.5)},
        FrameCase{"CalibratedTallerAndMoved",
                  notchedLaptop(),
                  symmetric,
                  {4, -6, 4},
                  false,
                  0,
                  QRectF(606.52 - 3, 52, 498.96, 34.5)},
        FrameCase{
            "RaisedPastTheTopEdge", notchedLaptop(), symmetric, {0, 0, -4}, false, 0, QRectF(606.52, 48, 498.96, 32.5)},
        FrameCase{
            "CalibratedExpanded", roomBelow(1000), symmetric, {4, 0, 0}, true, 380, QRectF(606.52, 50, 498.96, 414.5)},
        FrameCase{"DamagedCalibrationIsBounded",
                  notchedLaptop(),
                  symmetric,
                  {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                   std::numeric_limits<qint64>::max()},
                  false,
                  0,
                  QRectF(606.52 - 1512, 50 + 982, 498.96, 32.5 + 491)},
        FrameCase{"SimulatedIslandOnAMonitor",
                  plainMonitor(1920),
                  symmetric,
                  {},
                  false,
                  0,
                  QRectF(-1920 + 643.2, 0, 633.6, 32)},
        FrameCase{"MonitorIslandAsymmetric",
                  plainMonitor(1920),
                  {.asymmetric = true, .left = 0.5, .right = 0.5},
                  {},
                  false,
                  0,
                  QRectF(-1920 + 960 - 120 - 420, 0, 240 + 840, 32)},
        FrameCase{
            "ScreenNarrowerThanOnePoint", plainMonitor(0.25), {.factor = 1}, {}, false, 0, QRectF(-0.25, 0, 1, 32)},
        // A 1920 × 1080 display at 200 %: the strips take 316.8 points; open, the panel takes 480.
        FrameCase{
            "NarrowScreenCollapsed", plainMonitor(960), symmetric, {}, false, 380, QRectF(-960 + 321.6, 0, 316.8, 32)},
        FrameCase{
            "NarrowScreenExpandedWidens", plainMonitor(960), symmetric, {}, true, 380, QRectF(-960 + 240, 0, 480, 412)},
        // Notch 153.6; flanks 40.32 and 120.96: the left side gets a quarter of the extra.
        FrameCase{"NarrowScreenAsymmetricWidensAroundTheNotch",
                  plainMonitor(960),
                  {.asymmetric = true, .left = 0.1, .right = 0.3},
                  {},
                  true,
                  380,
                  QRectF(-597.12 - 41.28, 0, 480, 412)},
        FrameCase{"ScreenNarrowerThanTheWidenedPanel",
                  plainMonitor(400),
                  symmetric,
                  {},
                  true,
                  380,
                  QRectF(-400, 0, 400, 412)}));

// Nothing stored: the row is the default width as each screen gets it, centred.
TEST(PanelFrameDefaults, TheDefaultWidthFollowsTheScreen)
{
    // The test has no fixture, so it clears the shared defaults itself, here and at its end.
    Prefs::removeAll(UserDefaults::standard());
    const QRectF small = PanelFrame::frame(plainMonitor(960), false, 0);
    EXPECT_NEAR(small.width(), 473.6, 1e-9); // two 150-point flanks beside a 153.6-point island
    EXPECT_NEAR(small.x(), -960 + (960 - 473.6) / 2, 1e-9);
    // On a wide monitor the share decides: 0.33 × 1920 = 633.6. On the 960-point one the same
    // share would be only 316.8, less than the 473.6 expected above.
    EXPECT_NEAR(PanelFrame::frame(plainMonitor(1920), false, 0).width(), 0.33 * 1920, 1e-9);

    // The user's width, even the default's value, holds on every screen.
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactor(), 0.33);
    // A factor that is stored counts as chosen, although it equals the default; treating it as
    // unset would give 473.6 here and not 316.8.
    EXPECT_NEAR(PanelFrame::frame(plainMonitor(960), false, 0).width(), 0.33 * 960, 1e-9);
    Prefs::removeAll(UserDefaults::standard());
}

struct WidenCase
{
    const char *name;
    PanelFrame::Span row;
    // Part of the added width that goes to the left side, from 0 to 1; the rest goes to the right.
    // NaN counts as an even 0.5.
    double leftShare;
    PanelFrame::Span screen;
    PanelFrame::Span expected;
};

void PrintTo(const WidenCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelFrameWidenTest : public testing::TestWithParam<WidenCase>
{ };

// Growing by the flanks' shares keeps the notch in its place between them. If one side reaches the
// screen edge, the total growth shrinks; the remainder is not pushed to the other side.
TEST_P(PanelFrameWidenTest, GrowsAroundTheNotchWithinTheScreen)
{
    const WidenCase &c = GetParam();
    // 480 is the minimum width asked for, not a target: a row of 600 comes back unchanged.
    const PanelFrame::Span span = PanelFrame::widened(c.row, c.leftShare, 480, c.screen);
    EXPECT_NEAR(span.left, c.expected.left, 1e-9);
    EXPECT_NEAR(span.width, c.expected.width, 1e-9);
}

// In ExtraSharedAsTheFlanks a row of 320 needs 160 more; a quarter, 40, goes left, so the left
// edge moves from 400 to 360. The generator turns the names into test names, so they have to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, PanelFrameWidenTest,
                         testing::Values(WidenCase{"WideEnoughStays", {100, 600}, 0.5, {0, 1000}, {100, 600}},
                                         WidenCase{"CentredRowGrowsEvenly", {321.6, 316.8}, 0.5, {0, 960}, {240, 480}},
                                         WidenCase{"ExtraSharedAsTheFlanks", {400, 320}, 0.25, {0, 1000}, {360, 480}},
                                         WidenCase{"NoLeftFlankGrowsRight", {100, 300}, 0, {0, 1000}, {100, 480}},
                                         // Ten points of room on the left allow 20 of extra at an even share.
                                         WidenCase{"ScreenEdgeLimitsBothSides", {10, 300}, 0.5, {0, 1000}, {0, 320}},
                                         WidenCase{"NeverWiderThanTheScreen", {50, 300}, 0.5, {0, 400}, {0, 400}},
                                         WidenCase{"ShareNotANumberIsEven", {321.6, 316.8}, nan, {0, 960}, {240, 480}}),
                         [](const testing::TestParamInfo<WidenCase> &param) { return std::string(param.param.name); });

} // namespace
