// Ctrl+Alt+T against a real X server: key presses sent through the XTEST extension, and
// another client holding the combination.
#include "ui/input/global_hotkey.h"

#include "../../../support/log_capture.h"
#include "qt_printers.h"
#include "x11_client.h"
#include "xdotool.h"

#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

class GlobalHotkeyX11 : public X11Test
{
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        if (IsSkipped())
            return;
        if (!Xdotool::installed())
            GTEST_SKIP() << "xdotool is not installed";
    }

    int toggles = 0;
    std::unique_ptr<GlobalHotkey> hotkey = GlobalHotkey::create([this] { ++toggles; });
};

TEST_F(GlobalHotkeyX11, PressReachesOnToggle)
{
    hotkey->enable();
    ASSERT_EQ(hotkey->status(), GlobalHotkey::Status::Registered);
    Xdotool::run({u"key"_s, u"ctrl+alt+t"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles == 1; }));
    Xdotool::run({u"key"_s, u"ctrl+alt+t"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles == 2; }));
}

// The server matches modifiers exactly; a lock that is on must not disable the hotkey.
TEST_F(GlobalHotkeyX11, WorksWithCapsLockAndNumLockOn)
{
    hotkey->enable();
    ASSERT_EQ(hotkey->status(), GlobalHotkey::Status::Registered);
    for (const QString &lock : {u"Caps_Lock"_s, u"Num_Lock"_s}) {
        SCOPED_TRACE(lock.toStdString());
        const int before = toggles;
        Xdotool::run({u"key"_s, lock, u"ctrl+alt+t"_s, lock});
        EXPECT_TRUE(QTest::qWaitFor([&] { return toggles == before + 1; }));
    }
    Xdotool::run({u"key"_s, u"Caps_Lock"_s, u"Num_Lock"_s, u"ctrl+alt+t"_s, u"Num_Lock"_s, u"Caps_Lock"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles == 3; }));
}

// Other combinations with T are not the hotkey. The events arrive in order, so once the real
// press has toggled, the others have been handled too.
TEST_F(GlobalHotkeyX11, OtherCombinationsPassBy)
{
    hotkey->enable();
    Xdotool::run({u"key"_s, u"ctrl+t"_s, u"alt+t"_s, u"t"_s, u"ctrl+alt+shift+t"_s, u"ctrl+alt+t"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(toggles, 1);
}

// Holding the keys makes the server repeat T; the panel must not flicker open and shut.
TEST_F(GlobalHotkeyX11, HoldingDoesNotRepeat)
{
    hotkey->enable();
    Xdotool::run({u"keydown"_s, u"ctrl+alt+t"_s});
    QTest::qWait(1500); // past the server's auto-repeat delay
    Xdotool::run({u"keyup"_s, u"t"_s, u"alt"_s, u"ctrl"_s});
    Xdotool::run({u"key"_s, u"ctrl+alt+t"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(toggles, 2) << "one for the held press, one for the next";
}

// A window that counts the T keys it receives.
class KeyCountingWindow : public QWindow
{
public:
    int presses = 0;
    int releases = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override { presses += event->key() == Qt::Key_T; }
    void keyReleaseEvent(QKeyEvent *event) override { releases += event->key() == Qt::Key_T; }
};

// Typing T into one of our own windows is none of the hotkey's business: the window gets the
// press and the release.
TEST_F(GlobalHotkeyX11, OwnWindowsStillGetTheirKeys)
{
    KeyCountingWindow window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    hotkey->enable();

    Xdotool::run({u"key"_s, u"t"_s, u"ctrl+alt+t"_s, u"t"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.releases == 2 && toggles == 1; }))
        << window.presses << " presses, " << window.releases << " releases, " << toggles << " toggles";
    EXPECT_EQ(window.presses, 2) << "the hotkey's press went to the hotkey alone";
}

TEST_F(GlobalHotkeyX11, TakenByAnotherProgram)
{
    X11Client terminalShortcut;
    ASSERT_TRUE(terminalShortcut.grabHotkey());
    LogCapture log("com.caldrumwerk.fennerwhisk.launch");
    QSignalSpy statuses(hotkey.get(), &GlobalHotkey::statusChanged);

    hotkey->enable();
    EXPECT_EQ(hotkey->status(), GlobalHotkey::Status::Taken);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(u"taken by another program"_s)) << log.lines().first().toStdString();
    hotkey->enable(); // retried on the next activation: still taken, said once
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(statuses.size(), 1);

    // What did succeed was given back: the other program can grab the lock variants too.
    X11Client other;
    const X11::Keymap keymap(other.connection());
    const auto cookie = xcb_grab_key_checked(other.connection(), 1, other.root(),
                                             XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK,
                                             keymap.keycodes(0x74).value(0), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t *const error = xcb_request_check(other.connection(), cookie);
    EXPECT_EQ(error, nullptr);
    std::free(error);
    other.ungrabHotkey();

    terminalShortcut.ungrabHotkey();
    hotkey->enable();
    EXPECT_EQ(hotkey->status(), GlobalHotkey::Status::Registered);
    Xdotool::run({u"key"_s, u"ctrl+alt+t"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles == 1; }));
}

TEST_F(GlobalHotkeyX11, DisablingGivesTheKeysBack)
{
    hotkey->enable();
    ASSERT_EQ(hotkey->status(), GlobalHotkey::Status::Registered);
    hotkey->enable();
    EXPECT_EQ(hotkey->status(), GlobalHotkey::Status::Registered) << "enabling twice grabs once";
    hotkey->disable();
    EXPECT_EQ(hotkey->status(), GlobalHotkey::Status::Off);

    X11Client other;
    EXPECT_TRUE(other.grabHotkey());
    other.ungrabHotkey();
    hotkey->enable();
    EXPECT_EQ(hotkey->status(), GlobalHotkey::Status::Registered);
    hotkey.reset(); // going away gives them back too
    EXPECT_TRUE(other.grabHotkey());
    other.ungrabHotkey();
    EXPECT_EQ(toggles, 0);
}

} // namespace
