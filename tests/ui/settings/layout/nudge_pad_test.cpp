// The Layout pane's nudge pad: its focus switches the calibration guide, and the arrow keys and
// buttons nudge the calibration of the measured display.
#include "ui/settings/layout/notch_pane.h"
#include "ui/settings/layout/nudge_pad.h"

#include "core/models/display_calibration.h"
#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"

#include "qt_printers.h"
#include "test_screens.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;
using LayoutOperations::CalibAxis;

namespace {

// The pad is exercised in a real, active window, since everything it does hangs on keyboard focus:
// gaining focus turns on the shared guide preference, and losing it or destroying the pane turns
// that off. Key presses and button clicks change a per-display calibration of height, horizontal
// offset and vertical offset, kept in the preferences under the display's key. The tests read the
// result both from that store and from the pane's labels. Each test begins with cleared
// preferences and a pane for one notched laptop, and some then reopen the pane for another set of
// screens.
NotchPaneModel::ScreenSource laptopOnly()
{
    return [] {
        const ScreenInfo laptop = TestScreens::notchedLaptop();
        return NotchPaneModel::Screens{{laptop}, laptop, [](const ScreenInfo &) { return u"Built-in panel"_s; }};
    };
}

// A default-made description: an empty screen list and no main screen.
NotchPaneModel::ScreenSource noScreens()
{
    return [] { return NotchPaneModel::Screens{}; };
}

// The fixture owns a live pane and clears the preferences on both sides of each test, because
// calibration and guide are shared state that would otherwise leak from one test into the next.
class NudgePadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the pane opens, so that it starts from the defaults.
        Prefs::removeAll(UserDefaults::standard());
        open(laptopOnly());
    }
    void TearDown() override
    {
        // The pane goes first: destroying it can still write the guide preference, and the
        // clearing after it removes that too.
        pane.reset();
        Prefs::removeAll(UserDefaults::standard());
    }

    void open(NotchPaneModel::ScreenSource screens)
    {
        // The old pane is destroyed before the new one is built. Assigning over it would let the
        // two overlap, and the old one would switch the guide off while its successor already
        // exists.
        pane.reset();
        pane = std::make_unique<NotchPane>(std::move(screens));
        pane->resize(700, 900);
        pane->show();
        pane->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
        // The pad belongs to the pane, so the pointer has to be fetched again each time a pane is
        // opened.
        pad = pane->nudgePad();
        ASSERT_NE(pad, nullptr);
    }

    void focusPad()
    {
        pad->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pad->hasFocus());
    }

    // Reads through the calibration's own accessor, which gives zeros when the display has no
    // entry. Tests that care whether an entry exists look into the preference itself.
    static CalibData stored() { return NotchCalibration::data(TestScreens::notchedLaptop()); }
    QString readout(const QString &name) const { return pane->findChild<QLabel *>(name)->text(); }
    QPushButton *button(const QString &name) const { return pane->findChild<QPushButton *>(name); }

    std::unique_ptr<NotchPane> pane;
    // Not owned: it dangles once the pane is reset.
    NudgePad *pad = nullptr;
};

TEST_F(NudgePadTest, FocusSwitchesTheGuideAndTheStatus)
{
    EXPECT_FALSE(fennerwhiskCalibGuideVisible().value());
    EXPECT_EQ(pad->statusLabel()->text(), u"Click to focus, then use the arrow keys"_s);

    // The click goes to the pad itself near its left edge, not to one of its arrow buttons.
    QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(10, pad->height() / 2));
    EXPECT_TRUE(pad->hasFocus()) << "a click anywhere on the pad focuses it";
    EXPECT_TRUE(fennerwhiskCalibGuideVisible().value());
    EXPECT_TRUE(pane->model().padFocused());
    EXPECT_EQ(pad->statusLabel()->text(), u"Arrow keys active — Shift = 10 px"_s);

    // The focus moves to another control of the same pane, so the guide depends on the pad alone
    // and not on the window.
    pane->findChild<QSlider *>(u"newsRowsSlider"_s)->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(fennerwhiskCalibGuideVisible().value()) << "focus moved on";
    EXPECT_FALSE(pane->model().padFocused());
    EXPECT_EQ(pad->statusLabel()->text(), u"Click to focus, then use the arrow keys"_s);
}

// One row of the key table. The name becomes the suffix of the test's name, so it must be unique
// and made of letters and digits. The result holds height, horizontal and vertical offset in this
// order, so a key that disturbs a second axis fails as well.
struct KeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    CalibData result;
    QString heightText;
};

class NudgePadKeys : public NudgePadTest, public testing::WithParamInterface<KeyCase>
{ };

TEST_P(NudgePadKeys, ArrowKeysNudgeByOneAndShiftByTen)
{
    // The store is empty at this point, so the stored result equals the single nudge.
    const KeyCase &c = GetParam();
    focusPad();
    QTest::keyClick(pad, c.key, c.modifiers);
    EXPECT_EQ(stored(), c.result);
    EXPECT_EQ(readout(u"heightPx"_s), c.heightText);
}

// Up gives a negative height, because raising the strip's bottom edge makes it shorter. The
// sideways rows expect the height label to stay at "+0 px". The last two rows add other modifiers:
// Control beside Shift still means ten, and Alt alone still means one.
INSTANTIATE_TEST_SUITE_P(
    Keys, NudgePadKeys,
    testing::Values(
        KeyCase{"up", Qt::Key_Up, {}, {-1, 0, 0}, u"-1 px"_s},
        KeyCase{"shiftUp", Qt::Key_Up, Qt::ShiftModifier, {-10, 0, 0}, u"-10 px"_s},
        KeyCase{"down", Qt::Key_Down, {}, {1, 0, 0}, u"+1 px"_s},
        KeyCase{"shiftDown", Qt::Key_Down, Qt::ShiftModifier, {10, 0, 0}, u"+10 px"_s},
        KeyCase{"left", Qt::Key_Left, {}, {0, -1, 0}, u"+0 px"_s},
        KeyCase{"right", Qt::Key_Right, {}, {0, 1, 0}, u"+0 px"_s},
        KeyCase{"controlShiftRight", Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, {0, 10, 0}, u"+0 px"_s},
        KeyCase{"altLeft", Qt::Key_Left, Qt::AltModifier, {0, -1, 0}, u"+0 px"_s}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(NudgePadTest, ArrowKeysAreUsedUpByThePad)
{
    focusPad();
    // The event is sent by hand because its accepted flag is read afterwards, which keyClick()
    // does not make available.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(pad, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(stored(), (CalibData{0, -1, 0}));
    EXPECT_EQ(readout(u"horizontalPx"_s), u"-1 px"_s);
    EXPECT_EQ(readout(u"horizontalPt"_s), u"(-0.50 pt)"_s);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QApplication::sendEvent(pad, &other);
    // An unaccepted key travels on to the parent widgets, so shortcuts and other handlers still
    // get their chance.
    EXPECT_FALSE(other.isAccepted()) << "other keys go on";
}

TEST_F(NudgePadTest, ArrowKeysElsewhereGoToTheFocusedControl)
{
    auto *slider = pane->findChild<QSlider *>(u"newsRowsSlider"_s);
    slider->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // The slider took the key and went from its default of 8 to 9.
    EXPECT_EQ(fennerwhiskNewsListCount().value(), 9);
    EXPECT_EQ(stored(), CalibData{});
    // Zeros from the accessor could also come from a stored entry of zeros, so this makes sure
    // that no entry was made.
    EXPECT_FALSE(fennerwhiskCalibByDisplay().value().contains(TestScreens::notchedLaptop().stableKey));
}

TEST_F(NudgePadTest, KeysStopAtTheBounds)
{
    // Five below the ceiling: a step of ten would give 405 and is cut to 400 instead of being
    // refused.
    NotchCalibration::setData({395, 0, 0}, TestScreens::notchedLaptop());
    focusPad();
    QTest::keyClick(pad, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(stored().heightPx, 400);
    QTest::keyClick(pad, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(stored().heightPx, 400);

    // This panel's strip is 65 device pixels tall: it can rise by 64 and keep one.
    NotchCalibration::setData({-60, 0, 0}, TestScreens::notchedLaptop());
    // -60 - 10 would be -70, which the strip cannot give, so the nudge ends at -64. The raw entry
    // is read to show that the limit applies to what is stored, not just to what is displayed.
    QTest::keyClick(pad, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(fennerwhiskCalibByDisplay().value().value(TestScreens::notchedLaptop().stableKey).heightPx, -64);
    QTest::keyClick(pad, Qt::Key_Up);
    EXPECT_EQ(fennerwhiskCalibByDisplay().value().value(TestScreens::notchedLaptop().stableKey).heightPx, -64);
    EXPECT_EQ(readout(u"heightPx"_s), u"-64 px"_s);
    EXPECT_EQ(readout(u"heightPt"_s), u"(-32.00 pt)"_s);

    // A taller housing leaves the pane's own floor of -200.
    ScreenInfo tall = TestScreens::notchedLaptop();
    // This makes the strip more than 200 device pixels tall, so the limit of keeping one pixel no
    // longer comes first: -195 - 10 = -205 stops at -200.
    tall.safeAreaTop = 120;
    open([tall] { return NotchPaneModel::Screens{{tall}, tall, {}}; });
    // The copy keeps the laptop's key, so this replaces the -64 left by the steps above.
    NotchCalibration::setData({-195, 0, 0}, tall);
    focusPad();
    QTest::keyClick(pad, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(NotchCalibration::data(tall).heightPx, -200);
    QTest::keyClick(pad, Qt::Key_Up);
    EXPECT_EQ(NotchCalibration::data(tall).heightPx, -200);
    EXPECT_EQ(readout(u"heightPx"_s), u"-200 px"_s);
    EXPECT_EQ(readout(u"heightPt"_s), u"(-100.00 pt)"_s);
}

TEST_F(NudgePadTest, TenRightsAndAShiftLeftRemoveTheEntry)
{
    focusPad();
    // Ten single steps and one Shift step in the opposite direction cancel exactly. A calibration
    // back at zero is removed, not stored as zeros, and the reset button follows that.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(pad, Qt::Key_Right);
    EXPECT_EQ(stored(), (CalibData{0, 10, 0}));
    EXPECT_TRUE(button(u"resetToAuto"_s)->isEnabled());
    QTest::keyClick(pad, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(fennerwhiskCalibByDisplay().value().isEmpty());
    EXPECT_FALSE(button(u"resetToAuto"_s)->isEnabled());
}

TEST_F(NudgePadTest, ArrowButtonsMoveByOneAndFocusThePad)
{
    QPushButton *right = pad->arrowButton(CalibAxis::OffsetX, 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->accessibleName(), u"Move island right"_s);
    QTest::mouseClick(right, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(stored(), (CalibData{0, 1, 0})) << "exactly one pixel, Shift or not";
    // The click passes the focus to the pad, so the user can go on with the arrow keys straight
    // away.
    EXPECT_TRUE(pad->hasFocus());
    EXPECT_TRUE(fennerwhiskCalibGuideVisible().value());

    // From {0, 1, 0} the height goes to -1, 0 and 1, and the offset returns to 0.
    QTest::mouseClick(pad->arrowButton(CalibAxis::Height, -1), Qt::LeftButton);
    QTest::mouseClick(pad->arrowButton(CalibAxis::Height, 1), Qt::LeftButton);
    QTest::mouseClick(pad->arrowButton(CalibAxis::Height, 1), Qt::LeftButton);
    QTest::mouseClick(pad->arrowButton(CalibAxis::OffsetX, -1), Qt::LeftButton);
    EXPECT_EQ(stored(), (CalibData{1, 0, 0}));
    EXPECT_EQ(pad->arrowButton(CalibAxis::Height, -1)->accessibleName(), u"Raise strip bottom"_s);
    EXPECT_EQ(pad->arrowButton(CalibAxis::Height, 1)->accessibleName(), u"Lower strip bottom"_s);
    EXPECT_EQ(pad->arrowButton(CalibAxis::OffsetX, -1)->accessibleName(), u"Move island left"_s);
}

TEST_F(NudgePadTest, VerticalButtonsMoveTheIslandWithinBoundsAndLeaveFocusAlone)
{
    QPushButton *up = button(u"moveIslandUp"_s);
    QPushButton *down = button(u"moveIslandDown"_s);
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->accessibleName(), u"Move island up"_s);
    EXPECT_EQ(down->accessibleName(), u"Move island down"_s);
    // Vertical movement has buttons but no keys, since Up and Down already change the height.
    // These buttons leave the focus where it was, so the guide stays off.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(stored(), (CalibData{0, 0, 1}));
    EXPECT_FALSE(pad->hasFocus());
    EXPECT_FALSE(fennerwhiskCalibGuideVisible().value());

    // Starting exactly on a limit, one more click must change nothing: 800 downwards here and -400
    // upwards below.
    NotchCalibration::setData({0, 0, 800}, TestScreens::notchedLaptop());
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(stored().offsetYPx, 800);
    NotchCalibration::setData({0, 0, -400}, TestScreens::notchedLaptop());
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(stored().offsetYPx, -400);
    EXPECT_EQ(readout(u"verticalPx"_s), u"-400 px"_s);
}

TEST_F(NudgePadTest, ResetToAutoClearsTheDisplay)
{
    // Written while the pane is open, so the labels have to pick it up by themselves: -3 and 3
    // pixels at 0.50 give -1.50 and 1.50 points.
    NotchCalibration::setData({-3, 12, 3}, TestScreens::notchedLaptop());
    EXPECT_EQ(readout(u"heightPx"_s), u"-3 px"_s);
    EXPECT_EQ(readout(u"heightPt"_s), u"(-1.50 pt)"_s);
    EXPECT_EQ(readout(u"verticalPt"_s), u"(1.50 pt)"_s);
    QTest::mouseClick(button(u"resetToAuto"_s), Qt::LeftButton);
    EXPECT_TRUE(fennerwhiskCalibByDisplay().value().isEmpty());
    for (const QString &name : {u"heightPx"_s, u"horizontalPx"_s, u"verticalPx"_s})
        EXPECT_EQ(readout(name), u"+0 px"_s);
    EXPECT_FALSE(button(u"resetToAuto"_s)->isEnabled());
}

TEST_F(NudgePadTest, LeavingThePaneSwitchesTheGuideOff)
{
    focusPad();
    EXPECT_TRUE(fennerwhiskCalibGuideVisible().value());
    // The pad still has the focus when the pane is destroyed, so no move to another control can
    // have ended the guide.
    pane.reset();
    EXPECT_FALSE(fennerwhiskCalibGuideVisible().value());
}

TEST_F(NudgePadTest, WithoutAScreenKeysAreUsedUpAndChangeNothing)
{
    open(noScreens());
    EXPECT_EQ(readout(u"displayName"_s), u"Display"_s);
    EXPECT_EQ(readout(u"pixelScale"_s), u"1 px = 0.50 pt"_s);
    EXPECT_EQ(readout(u"heightPx"_s), u"+0 px"_s);
    EXPECT_EQ(readout(u"heightPt"_s), u"(0.00 pt)"_s);
    EXPECT_FALSE(button(u"resetToAuto"_s)->isEnabled());
    focusPad();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(pad, &press);
    // The key is used up even with no display to adjust, so it does not wander off to another
    // widget while the pad has the focus.
    EXPECT_TRUE(press.isAccepted());
    QTest::mouseClick(pad->arrowButton(CalibAxis::OffsetX, 1), Qt::LeftButton);
    QTest::mouseClick(button(u"moveIslandDown"_s), Qt::LeftButton);
    // None of the three inputs may leave an entry behind, not even one under an empty key.
    EXPECT_TRUE(fennerwhiskCalibByDisplay().value().isEmpty());
}

} // namespace
