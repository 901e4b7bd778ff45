// The Controls pane: the hotkey and tap switches, the warning rows that say when either cannot
// work, and the access request when the tap is turned on without a readable touchpad.
#include "ui/settings/controls/controls_pane.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "ui/settings/kit/form_section.h"

#include "pane_test_support.h"
#include "qt_printers.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// A hotkey whose status the test sets.
class FakeHotkey final : public GlobalHotkey
{
public:
    FakeHotkey() : GlobalHotkey([] {}, nullptr) { }
    // Turning the hotkey on or off does nothing here, so its status changes just when a test calls
    // report(), and no real shortcut is registered.
    void enable() override { }
    void disable() override { }
    void report(Status status) { setStatus(status); }
};

// Tests drive the model or the pane through two inputs, the stored switches and this fake
// platform, and read back the warnings and the number of access requests.
class ControlsPaneTest : public PaneTest
{
protected:
    // The functions read the fixture's members when they are called, so a test can change
    // touchpadReadable after the model exists. Requests are merely counted; nobody is asked for
    // access.
    ControlsPaneModel::Platform platform()
    {
        return {&hotkey, [this] { return touchpadReadable; }, [this] { ++requests; }};
    }

    // Members of the fixture outlive the models and panes, which are locals of the test bodies and
    // keep using them.
    FakeHotkey hotkey;
    bool touchpadReadable = false;
    int requests = 0;
};

// Works for any case type with a name member. GoogleTest puts the result in the test's name, so it
// has to be unique and free of spaces and punctuation.
template<class Case>
std::string caseName(const testing::TestParamInfo<Case> &param)
{
    return param.param.name;
}

// isVisibleTo() tells whether the row would show if the pane did, so this also works on a pane
// that was never shown. The name must match the row's objectName; a name that is not found gives
// false as well.
bool shown(const QWidget *pane, const char *name)
{
    const auto *row = pane->findChild<QWidget *>(QString::fromLatin1(name));
    return row && row->isVisibleTo(pane);
}

// ---- the model

TEST_F(ControlsPaneTest, Defaults)
{
    // No key has been written, so these are the values a new user sees.
    const ControlsPaneModel model(platform());
    EXPECT_FALSE(model.hotkeyEnabled());
    EXPECT_FALSE(model.fourFingerEnabled());
    EXPECT_FALSE(model.showsTapWarning());
    EXPECT_EQ(model.hotkeyProblem(), QString());
    EXPECT_EQ(requests, 0);
}

TEST_F(ControlsPaneTest, Texts)
{
    EXPECT_EQ(ControlsPaneModel::keyboardHeader(), u"Keyboard"_s);
    EXPECT_EQ(ControlsPaneModel::hotkeyTitle(), u"Global hotkey (Ctrl+Alt+T)"_s);
    EXPECT_EQ(ControlsPaneModel::hotkeyCaption(),
              u"Press it anywhere to show or hide the expanded panel. It stays open until you toggle it again."_s);
    EXPECT_EQ(ControlsPaneModel::keyboardFooter(), u"A system-wide shortcut — no permission required."_s);
    EXPECT_EQ(ControlsPaneModel::trackpadHeader(), u"Touchpad"_s);
    EXPECT_EQ(ControlsPaneModel::tapTitle(), u"4-finger tap"_s);
    EXPECT_EQ(ControlsPaneModel::tapCaption(),
              u"Tap (don't swipe) four fingers on the touchpad to show or hide the expanded panel."_s);
    // The long texts are checked just for the group the user has to join, so the rest can be
    // reworded freely.
    EXPECT_TRUE(ControlsPaneModel::tapWarning().contains(u"\"input\" group"_s));
    EXPECT_TRUE(ControlsPaneModel::trackpadFooter().contains(u"\"input\" group"_s));
}

// One turn of the tap switch: where it starts, where it goes, whether a touchpad can be read.
struct TapCase
{
    const char *name;
    // Stored before the model exists, so it is a starting state and not a turn of the switch.
    bool from;
    bool to;
    bool readable;
    int requests; // access requests
    bool warning; // the warning row afterwards
};

class ControlsTapTurns : public ControlsPaneTest, public testing::WithParamInterface<TapCase>
{ };

TEST_P(ControlsTapTurns, RequestAndWarning)
{
    const TapCase &c = GetParam();
    touchpadReadable = c.readable;
    fennerwhiskFourFingerTapEnabled().setValue(c.from);
    const ControlsPaneModel model(platform());
    EXPECT_EQ(requests, 0) << "opening the pane never asks";
    // The model is const because the setter writes the preference; the model then learns of the
    // change by observing the key.
    model.setFourFingerEnabled(c.to);
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(model.showsTapWarning(), c.warning);
    EXPECT_EQ(fennerwhiskFourFingerTapEnabled().value(), c.to);
}

// A request needs a real turn from off to on and no readable touchpad. The warning needs just the
// switch on and no readable touchpad, so on to on gives 0 requests but still the warning.
INSTANTIATE_TEST_SUITE_P(Turns, ControlsTapTurns,
                         testing::Values(TapCase{"OnWithoutTouchpad", false, true, false, 1, true},
                                         TapCase{"OnWithTouchpad", false, true, true, 0, false},
                                         TapCase{"OffWithoutTouchpad", true, false, false, 0, false},
                                         TapCase{"OffWithTouchpad", true, false, true, 0, false},
                                         TapCase{"OnAgainIsNoChange", true, true, false, 0, true}),
                         caseName<TapCase>);

TEST_F(ControlsPaneTest, OpeningWithTheTapOnShowsTheWarningWithoutAsking)
{
    fennerwhiskFourFingerTapEnabled().setValue(true);
    const ControlsPaneModel model(platform());
    EXPECT_TRUE(model.showsTapWarning());
    EXPECT_EQ(requests, 0);
}

TEST_F(ControlsPaneTest, EveryTurnOnAsksOnceAndAChangeFromElsewhereCounts)
{
    const ControlsPaneModel model(platform());
    model.setFourFingerEnabled(true);
    model.setFourFingerEnabled(false);
    // Writes the key directly, past the model's setter. The count goes 1, 1, 2: the request hangs
    // on the key's change, not on the setter, and turning off adds nothing.
    fennerwhiskFourFingerTapEnabled().setValue(true); // e.g. another window
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(model.showsTapWarning());

    // Access granted meanwhile: the warning goes the next time the content is built.
    touchpadReadable = true;
    EXPECT_TRUE(model.showsTapWarning()) << "nothing watches the touchpads";
    // Any change of a setting builds the content again, and that is when the touchpad is checked
    // anew; the hotkey switch is enough.
    model.setHotkeyEnabled(true);
    EXPECT_FALSE(model.showsTapWarning());
    EXPECT_EQ(requests, 2);
}

TEST_F(ControlsPaneTest, TheHotkeySwitchOnlyWritesItsKey)
{
    const ControlsPaneModel model(platform());
    model.setHotkeyEnabled(true);
    EXPECT_TRUE(fennerwhiskHotkeyEnabled().value());
    // The two switches are independent: turning one on neither turns on the other nor asks for
    // touchpad access.
    EXPECT_FALSE(fennerwhiskFourFingerTapEnabled().value());
    EXPECT_EQ(requests, 0);
}

struct HotkeyCase
{
    const char *name;
    bool enabled;
    GlobalHotkey::Status status;
    // The expected text; empty means that no problem is reported.
    QString problem;
};

class ControlsHotkeyStatus : public ControlsPaneTest, public testing::WithParamInterface<HotkeyCase>
{ };

TEST_P(ControlsHotkeyStatus, ProblemLine)
{
    const HotkeyCase &c = GetParam();
    fennerwhiskHotkeyEnabled().setValue(c.enabled);
    // Both inputs are set before the model is built, so this covers the first reading; later
    // changes of the status have their own test below.
    hotkey.report(c.status);
    const ControlsPaneModel model(platform());
    EXPECT_EQ(model.hotkeyProblem(), c.problem);
}

// A problem needs the switch on and a status of Taken or Unavailable. A taken shortcut does not
// matter while the switch is off, and Off with the switch on just means that the setting has not
// been applied yet.
INSTANTIATE_TEST_SUITE_P(Statuses, ControlsHotkeyStatus,
                         testing::Values(HotkeyCase{"Registered", true, GlobalHotkey::Status::Registered, {}},
                                         HotkeyCase{"Taken", true, GlobalHotkey::Status::Taken,
                                                    ControlsPaneModel::hotkeyTakenText()},
                                         HotkeyCase{"Unavailable", true, GlobalHotkey::Status::Unavailable,
                                                    ControlsPaneModel::hotkeyUnavailableText()},
                                         HotkeyCase{"TakenButSwitchedOff", false, GlobalHotkey::Status::Taken, {}},
                                         HotkeyCase{"NotYetApplied", true, GlobalHotkey::Status::Off, {}}),
                         caseName<HotkeyCase>);

TEST_F(ControlsPaneTest, FollowsTheHotkeyStatus)
{
    fennerwhiskHotkeyEnabled().setValue(true);
    const ControlsPaneModel model(platform());
    EXPECT_EQ(model.hotkeyProblem(), QString());
    hotkey.report(GlobalHotkey::Status::Taken); // the shell applied the setting after the pane
    EXPECT_EQ(model.hotkeyProblem(), ControlsPaneModel::hotkeyTakenText());
    // No setting changes here, so the model must listen to the hotkey itself for the message to go
    // away.
    hotkey.report(GlobalHotkey::Status::Registered);
    EXPECT_EQ(model.hotkeyProblem(), QString());
}

TEST_F(ControlsPaneTest, WithoutAHotkeyNoConflictIsReported)
{
    fennerwhiskHotkeyEnabled().setValue(true);
    // The platform may come without a hotkey. The request function is left empty too; the tap
    // stays off, so there is no occasion to call it.
    const ControlsPaneModel model({nullptr, [] { return true; }, {}});
    EXPECT_EQ(model.hotkeyProblem(), QString());
}

TEST_F(ControlsPaneTest, NoTouchpadInAFolderOfPlainFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Named like a Linux input device, so the name alone must not pass for a touchpad.
    QFile file(folder.filePath(u"event0"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a device");
    // Closing writes out the buffer, so the content is on disk before the folder is examined.
    file.close();
    EXPECT_FALSE(ControlsPaneModel::canReadTouchpad(folder.path()));
    // A folder that does not exist gives the same plain "no" as one without devices.
    EXPECT_FALSE(ControlsPaneModel::canReadTouchpad(folder.filePath(u"missing"_s)));
}

// ---- the pane

TEST_F(ControlsPaneTest, PaneShowsTwoSwitchesOffAndNoWarnings)
{
    ControlsPane pane(platform());
    auto *hotkeyToggle = pane.findChild<QCheckBox *>(u"hotkeyToggle"_s);
    auto *tapToggle = pane.findChild<QCheckBox *>(u"fourFingerToggle"_s);
    // Stops here if a switch is missing; the lines below dereference both pointers.
    ASSERT_TRUE(hotkeyToggle && tapToggle);
    EXPECT_FALSE(hotkeyToggle->isChecked());
    EXPECT_FALSE(tapToggle->isChecked());
    EXPECT_EQ(hotkeyToggle->accessibleName(), u"Global hotkey (Ctrl+Alt+T)"_s);
    EXPECT_EQ(tapToggle->accessibleName(), u"4-finger tap"_s);
    EXPECT_FALSE(shown(&pane, "tapWarning"));
    EXPECT_FALSE(shown(&pane, "hotkeyProblem"));
    QStringList headers, captions;
    // The sections come in the order of the pane's child objects, so this also fixes Keyboard
    // above Touchpad.
    for (const FormSection *section : pane.findChildren<FormSection *>()) {
        headers << section->header();
        captions << section->caption();
    }
    EXPECT_EQ(headers, (QStringList{u"Keyboard"_s, u"Touchpad"_s}));
    EXPECT_EQ(captions, (QStringList{ControlsPaneModel::keyboardFooter(), ControlsPaneModel::trackpadFooter()}));
}

TEST_F(ControlsPaneTest, ClickingTheTapSwitchAsksOnceAndShowsTheWarning)
{
    ControlsPane pane(platform());
    pane.resize(600, 500);
    pane.show();
    auto *tapToggle = pane.findChild<QCheckBox *>(u"fourFingerToggle"_s);
    ASSERT_NE(tapToggle, nullptr);

    // The fixture starts without a readable touchpad, so this first turn must both ask and warn.
    QTest::mouseClick(tapToggle, Qt::LeftButton);
    EXPECT_TRUE(fennerwhiskFourFingerTapEnabled().value());
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(shown(&pane, "tapWarning"));

    QTest::mouseClick(tapToggle, Qt::LeftButton);
    EXPECT_FALSE(fennerwhiskFourFingerTapEnabled().value());
    // Still 1: turning off hides the warning but does not ask again.
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(shown(&pane, "tapWarning"));
}

TEST_F(ControlsPaneTest, TheConflictRowFollowsTheSwitchAndTheStatus)
{
    // The conflict exists before the pane does, yet the row stays hidden until the switch is on.
    hotkey.report(GlobalHotkey::Status::Taken);
    ControlsPane pane(platform());
    pane.show();
    auto *hotkeyToggle = pane.findChild<QCheckBox *>(u"hotkeyToggle"_s);
    ASSERT_NE(hotkeyToggle, nullptr);
    EXPECT_FALSE(shown(&pane, "hotkeyProblem"));

    hotkeyToggle->setFocus();
    // Space toggles a focused check box, which covers the keyboard path next to the mouse clicks
    // above.
    QTest::keyClick(hotkeyToggle, Qt::Key_Space);
    EXPECT_TRUE(fennerwhiskHotkeyEnabled().value());
    ASSERT_TRUE(shown(&pane, "hotkeyProblem"));
    // The accessible name carries the message, so a screen reader gets the same text as the row
    // shows.
    EXPECT_EQ(pane.findChild<QWidget *>(u"hotkeyProblem"_s)->accessibleName(), ControlsPaneModel::hotkeyTakenText());

    // The row stays and changes its text when one problem replaces another.
    hotkey.report(GlobalHotkey::Status::Unavailable);
    EXPECT_EQ(pane.findChild<QWidget *>(u"hotkeyProblem"_s)->accessibleName(),
              ControlsPaneModel::hotkeyUnavailableText());
    hotkey.report(GlobalHotkey::Status::Registered);
    EXPECT_FALSE(shown(&pane, "hotkeyProblem"));
}

TEST_F(ControlsPaneTest, PaneFollowsChangesMadeElsewhere)
{
    ControlsPane pane(platform());
    fennerwhiskHotkeyEnabled().setValue(true);
    fennerwhiskFourFingerTapEnabled().setValue(true);
    EXPECT_TRUE(pane.findChild<QCheckBox *>(u"hotkeyToggle"_s)->isChecked());
    EXPECT_TRUE(pane.findChild<QCheckBox *>(u"fourFingerToggle"_s)->isChecked());
    EXPECT_TRUE(shown(&pane, "tapWarning"));
    // The tap was turned on through the key, without a click, and still counts as one request.
    EXPECT_EQ(requests, 1);

    // Removing the keys brings back the defaults, which are off, and the pane must notice removal
    // just like a written value.
    Prefs::removeAll(UserDefaults::standard()); // e.g. a reset
    EXPECT_FALSE(pane.findChild<QCheckBox *>(u"fourFingerToggle"_s)->isChecked());
    EXPECT_FALSE(shown(&pane, "tapWarning"));
}

TEST_F(ControlsPaneTest, AGoneHotkeyLeavesThePaneAlone)
{
    fennerwhiskHotkeyEnabled().setValue(true);
    // Owned by the test and not by the fixture, so it can be destroyed while the pane is still
    // alive.
    auto gone = std::make_unique<FakeHotkey>();
    gone->report(GlobalHotkey::Status::Taken);
    ControlsPane pane({gone.get(), [] { return true; }, {}});
    EXPECT_TRUE(shown(&pane, "hotkeyProblem"));
    gone.reset();
    // Each write makes the pane look at the hotkey again after it is gone; a plain pointer would
    // be read after its object was freed. With the switch back on, the pane behaves as if there
    // were no hotkey and reports no conflict.
    fennerwhiskHotkeyEnabled().setValue(false);
    fennerwhiskHotkeyEnabled().setValue(true);
    EXPECT_FALSE(shown(&pane, "hotkeyProblem"));
}

} // namespace
