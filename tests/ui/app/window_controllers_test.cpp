// The program's ordinary windows brought to the user: a minimized settings or welcome window
// comes back through "Open Settings…" (the way of the strip menu, Ctrl+, the panel's gear, the
// banner, the pin popover and a second launch), and while a modal box of the settings holds
// their input, the box comes to the front and keeps the keyboard.
#include "ui/app/window_controllers.h"

#include "ui/app/app_shortcuts.h"
#include "ui/app/strip_context_menu.h"

#include "qt_printers.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void openSettingsFromTheStripMenu()
{
    const std::unique_ptr<QMenu> menu(stripContextMenu(nullptr));
    for (QAction *item : menu->actions()) {
        if (item->text() == u"Open Settings…"_s) {
            item->trigger();
            return;
        }
    }
    ADD_FAILURE() << "the strip menu has no \"Open Settings…\"";
}

// Whether the window system gives the keys to this window, once it has taken in every request
// so far. (QWindow::isActive() also holds for a box while its owner has the keys.)
bool hasTheKeyboard(const QWidget *window)
{
    QCoreApplication::processEvents();
    return QGuiApplication::focusWindow() == window->windowHandle();
}

bool waitForTheKeyboard(const QWidget *window)
{
    return QTest::qWaitFor([window] { return hasTheKeyboard(window); }, 2000);
}

void closeAll()
{
    for (QWidget *window : {SettingsWindowController::shared().window(), WelcomeWindowController::shared().window()}) {
        if (window)
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Presented
{
    const char *name;
    std::function<void()> present; // as the user asks for the window
    std::function<QWidget *()> window;
};

void PrintTo(const Presented &presented, std::ostream *os)
{
    *os << presented.name;
}

class MinimizedWindow : public testing::TestWithParam<Presented>
{
protected:
    void TearDown() override { closeAll(); }
};

TEST_P(MinimizedWindow, ComesBackActiveWhenAskedForAgain)
{
    GetParam().present();
    const QPointer<QWidget> window = GetParam().window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 2000));

    GetParam().present();
    ASSERT_EQ(GetParam().window(), window.data()) << "the same window, not a second one";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }, 2000));
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(waitForTheKeyboard(window));
}

INSTANTIATE_TEST_SUITE_P(Table, MinimizedWindow,
                         testing::Values(Presented{"Settings", &openSettingsFromTheStripMenu,
                                                   [] { return SettingsWindowController::shared().window(); }},
                                         Presented{"Welcome", [] { WelcomeWindowController::shared().present(); },
                                                   [] { return WelcomeWindowController::shared().window(); }}),
                         [](const auto &param) { return std::string(param.param.name); });

// What a key does in the reset box: Escape and Return answer it (its default button is the
// cancel), Ctrl+Q still quits.
struct BoxKey
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closesTheBox;
    bool quits;
};

void PrintTo(const BoxKey &key, std::ostream *os)
{
    *os << key.name;
}

class ResetBox : public testing::Test
{
protected:
    void TearDown() override { closeAll(); }

    // The About tab's reset confirmation, open over the settings window.
    static QMessageBox *openResetBox()
    {
        SettingsWindowController::shared().present(SettingsTab::About);
        QWidget *settings = SettingsWindowController::shared().window();
        if (!settings || !waitForTheKeyboard(settings))
            return nullptr;
        auto *reset = settings->findChild<QPushButton *>(u"resetButton"_s);
        if (!reset)
            return nullptr;
        QTest::mouseClick(reset, Qt::LeftButton);
        auto *box = settings->findChild<QMessageBox *>(u"resetConfirmation"_s);
        return box && waitForTheKeyboard(box) ? box : nullptr;
    }

    // A key as the window system gives it: to the window that has the keyboard.
    static void pressAtTheFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow *focus = QGuiApplication::focusWindow();
        ASSERT_NE(focus, nullptr) << "no window has the keyboard";
        QTest::keyClick(focus, key, modifiers);
    }
};

class OpenBox : public ResetBox, public testing::WithParamInterface<BoxKey>
{ };

TEST_P(OpenBox, OpenSettingsRaisesTheBoxWhichKeepsTheKeyboard)
{
    int quits = 0;
    AppShortcuts shortcuts({AppCommands::live().openSettings, [&quits] { ++quits; }});
    const QPointer<QMessageBox> box = openResetBox();
    ASSERT_NE(box, nullptr);
    QWidget *settings = SettingsWindowController::shared().window();

    pressAtTheFocus(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(hasTheKeyboard(box));
    EXPECT_EQ(QApplication::activeWindow(), box.data());
    EXPECT_EQ(QApplication::activeModalWidget(), box.data());
    EXPECT_TRUE(settings->isVisible());

    pressAtTheFocus(GetParam().key, GetParam().modifiers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(box.isNull() || !box->isVisible(), GetParam().closesTheBox);
    EXPECT_EQ(quits, GetParam().quits ? 1 : 0);
}

// A click on the settings window behind the box makes the window manager activate that window;
// the keys would go to it and be dropped. The box takes the keyboard back, and each key does
// what it does in the box.
TEST_P(OpenBox, AWindowActivatedBehindTheBoxHandsItTheKeyboard)
{
    int quits = 0;
    AppShortcuts shortcuts({AppCommands::live().openSettings, [&quits] { ++quits; }});
    ModalBoxKeyboard keeper;
    const QPointer<QMessageBox> box = openResetBox();
    ASSERT_NE(box, nullptr);
    QWidget *settings = SettingsWindowController::shared().window();

    bool settingsActivated = false;
    QObject watch;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &watch,
                     [&](const QWindow *window) { settingsActivated |= window == settings->windowHandle(); });
    settings->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settingsActivated; }, 2000))
        << "the window system never activated the settings window";
    EXPECT_TRUE(waitForTheKeyboard(box));
    EXPECT_EQ(QApplication::activeWindow(), box.data());

    pressAtTheFocus(GetParam().key, GetParam().modifiers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(box.isNull() || !box->isVisible(), GetParam().closesTheBox);
    EXPECT_EQ(quits, GetParam().quits ? 1 : 0);
}

TEST_F(ResetBox, ComesBackWithAMinimizedSettingsWindowAndKeepsTheKeyboard)
{
    const QPointer<QMessageBox> box = openResetBox();
    ASSERT_NE(box, nullptr);
    QWidget *settings = SettingsWindowController::shared().window();
    settings->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->isMinimized(); }, 2000));

    openSettingsFromTheStripMenu();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !settings->isMinimized(); }, 2000));
    ASSERT_TRUE(hasTheKeyboard(box));

    pressAtTheFocus(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull() || !box->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, OpenBox,
                         testing::Values(BoxKey{"Escape", Qt::Key_Escape, Qt::NoModifier, true, false},
                                         BoxKey{"Return", Qt::Key_Return, Qt::NoModifier, true, false},
                                         BoxKey{"CtrlQ", Qt::Key_Q, Qt::ControlModifier, false, true}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
