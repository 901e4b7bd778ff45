// The keys the program's menus show: each works while its menu is open, and Ctrl+, and Ctrl+Q
// work in the program's own windows, a text field's included, Ctrl+, on layouts whose comma
// needs Shift too; other keys pass through.
#include "ui/app/app_shortcuts.h"

#include "ui/app/strip_context_menu.h"
#include "ui/app/window_controllers.h"

#include "qt_printers.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Ran
{
    int openSettings = 0;
    int quit = 0;
    bool operator==(const Ran &) const = default;
};

void PrintTo(const Ran &ran, std::ostream *os)
{
    *os << "{openSettings " << ran.openSettings << ", quit " << ran.quit << "}";
}

AppCommands counting(Ran &ran)
{
    return {[&ran] { ++ran.openSettings; }, [&ran] { ++ran.quit; }};
}

// The strip's menu, open and holding the keyboard, its commands counted in `byMenu`.
std::unique_ptr<QMenu> openStripMenu(Ran &byMenu)
{
    std::unique_ptr<QMenu> menu(stripContextMenu(nullptr, counting(byMenu)));
    menu->popup(QPoint(200, 10));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    EXPECT_EQ(QApplication::activePopupWidget(), menu.get());
    return menu;
}

// Presses a key as the user would: through the window system, at the window that has it.
void press(QWidget *window, const QKeySequence &key)
{
    const QKeyCombination combination = key[0];
    QTest::keyClick(window->windowHandle(), combination.key(), combination.keyboardModifiers());
}

struct ShownKey
{
    const char *item;
    QKeySequence key;
    Ran ran; // what the key must do
};

void PrintTo(const ShownKey &shown, std::ostream *os)
{
    *os << shown.item;
}

const ShownKey shownKeys[] = {
    {"Open Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma), {1, 0}},
    {"Quit Fennerwhisk", QKeySequence(Qt::CTRL | Qt::Key_Q), {0, 1}},
};

class StripMenuKey : public testing::TestWithParam<ShownKey>
{ };

TEST(StripMenuKeys, TheMenuShowsExactlyTheKeysTestedHere)
{
    const std::unique_ptr<QMenu> menu(stripContextMenu(nullptr));
    QList<std::pair<QString, QKeySequence>> shown;
    for (const QAction *item : menu->actions()) {
        if (!item->shortcut().isEmpty())
            shown.append({item->text(), item->shortcut()});
    }
    QList<std::pair<QString, QKeySequence>> tested;
    for (const ShownKey &key : shownKeys)
        tested.append({QString::fromUtf8(key.item), key.key});
    EXPECT_EQ(shown, tested);
}

// The menu's own item runs, as a click on it would, and the menu closes; the application-wide
// command of the same key stays unused.
TEST_P(StripMenuKey, WorksWhileTheMenuIsOpen)
{
    Ran byMenu;
    Ran byWindow;
    AppShortcuts shortcuts(counting(byWindow));
    const std::unique_ptr<QMenu> menu = openStripMenu(byMenu);
    ASSERT_FALSE(testing::Test::HasFailure());

    press(menu.get(), GetParam().key);
    EXPECT_EQ(byMenu, GetParam().ran);
    EXPECT_EQ(byWindow, Ran{});
    EXPECT_FALSE(menu->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, StripMenuKey, testing::ValuesIn(shownKeys));

class WindowKey : public testing::TestWithParam<ShownKey>
{
protected:
    void TearDown() override
    {
        if (QWidget *settings = SettingsWindowController::shared().window())
            settings->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_P(WindowKey, WorksInTheSettingsWindow)
{
    Ran ran;
    AppShortcuts shortcuts(counting(ran));
    SettingsWindowController::shared().present();
    QWidget *settings = SettingsWindowController::shared().window();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));

    press(settings, GetParam().key);
    EXPECT_EQ(ran, GetParam().ran);
}

TEST_P(WindowKey, WorksWhileATextFieldHasTheFocusWhichStillTakesOtherKeys)
{
    Ran ran;
    AppShortcuts shortcuts(counting(ran));
    QWidget window;
    auto *field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    field->setFocus();

    press(&window, GetParam().key);
    EXPECT_EQ(ran, GetParam().ran);
    EXPECT_TRUE(field->text().isEmpty());

    QTest::keyClick(window.windowHandle(), Qt::Key_Q);
    QTest::keyClick(window.windowHandle(), Qt::Key_Comma);
    EXPECT_EQ(field->text(), u"q,"_s);
    EXPECT_EQ(ran, GetParam().ran) << "a plain key ran a command";
}

INSTANTIATE_TEST_SUITE_P(Table, WindowKey, testing::ValuesIn(shownKeys));

// A press as the keyboard layout delivers it: the key, its modifiers and the text it types.
struct LayoutPress
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *text;
    bool opensSettings;
};

void PrintTo(const LayoutPress &press, std::ostream *os)
{
    *os << press.name;
}

class CommaKey : public testing::TestWithParam<LayoutPress>
{ };

// Where the comma needs Shift (a Russian layout has it over the full stop), Ctrl+, arrives as
// Ctrl+Shift and the key that gives the comma; it opens the settings as the plain press does.
// A shifted key that gives something else is another key.
TEST_P(CommaKey, OpensTheSettingsWhenThePressGivesTheComma)
{
    const LayoutPress &press = GetParam();
    Ran ran;
    AppShortcuts shortcuts(counting(ran));
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::sendKeyEvent(QTest::Click, window.windowHandle(), press.key, QString::fromUtf8(press.text), press.modifiers);
    EXPECT_EQ(ran, (Ran{press.opensSettings ? 1 : 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommaKey,
    testing::Values(
        LayoutPress{"Plain", Qt::Key_Comma, Qt::ControlModifier, ",", true},
        LayoutPress{"ShiftedComma", Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier, ",", true},
        LayoutPress{"ShiftedSlashGivingComma", Qt::Key_Slash, Qt::ControlModifier | Qt::ShiftModifier, ",", true},
        LayoutPress{"ShiftedQuestionGivingComma", Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, ",", true},
        LayoutPress{"ShiftedCommaKeyGivingLess", Qt::Key_Less, Qt::ControlModifier | Qt::ShiftModifier, "<", false},
        LayoutPress{"FullStop", Qt::Key_Period, Qt::ControlModifier, ".", false},
        LayoutPress{"ShiftedWithoutControl", Qt::Key_Comma, Qt::ShiftModifier, ",", false},
        LayoutPress{"ShiftedWithAlt", Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, ",",
                    false}),
    [](const auto &param) { return std::string(param.param.name); });

// The strip menu's item takes the same press while the menu is open.
TEST(StripMenuKeys, TheShiftedCommaChoosesOpenSettings)
{
    Ran byMenu;
    Ran byWindow;
    AppShortcuts shortcuts(counting(byWindow));
    const std::unique_ptr<QMenu> menu = openStripMenu(byMenu);
    ASSERT_FALSE(testing::Test::HasFailure());

    QTest::sendKeyEvent(QTest::Click, menu->windowHandle(), Qt::Key_Comma, u","_s,
                        Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(byMenu, (Ran{1, 0}));
    EXPECT_EQ(byWindow, Ran{});
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
