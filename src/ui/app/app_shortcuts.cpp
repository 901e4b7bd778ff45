#include "ui/app/app_shortcuts.h"

#include "ui/app/window_controllers.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

// The key of a press as a shortcut reads it: a key of the number pad counts as the same key,
// and a comma typed with Shift is the comma. On a layout whose comma sits on a shifted key (the
// Russian one has it over the full stop) Ctrl+, arrives as Ctrl+Shift and the key that gives
// the comma, as a shortcut of Qt's own would accept it.
QKeySequence pressed(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool shiftedComma =
        (modifiers & Qt::ShiftModifier) && (event.key() == Qt::Key_Comma || event.text() == QStringLiteral(","));
    if (shiftedComma)
        return QKeySequence(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key_Comma));
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(event.key())));
}

// The item of the open menu that shows this key, if a menu is open and one does.
QAction *menuItemFor(const QKeySequence &key)
{
    const auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return nullptr;
    const QList<QAction *> items = menu->actions();
    const auto found = std::find_if(items.cbegin(), items.cend(), [&key](const QAction *item) {
        return item->isEnabled() && item->isVisible() && !item->isSeparator() && item->shortcut() == key;
    });
    return found != items.cend() ? *found : nullptr;
}

// A command reached by a key closes what is open in front of it first, as a click on a menu
// item would: the window it opens must not come up under a popup that still holds the input.
void closePopups()
{
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break; // it would not close
    }
}

} // namespace

AppCommands AppCommands::live()
{
    return {[] { SettingsWindowController::shared().present(); }, [] { QApplication::quit(); }};
}

QKeySequence AppCommands::openSettingsKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Comma);
}

QKeySequence AppCommands::quitKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

AppShortcuts::AppShortcuts(AppCommands commands, QObject *parent) : QObject(parent), m_commands(std::move(commands))
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

AppShortcuts::~AppShortcuts()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool AppShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto &keyEvent = static_cast<const QKeyEvent &>(*event);
    if (keyEvent.isAutoRepeat() || !(keyEvent.modifiers() & Qt::ControlModifier))
        return false;
    const QKeySequence key = pressed(keyEvent);
    if (QPointer<QAction> item = menuItemFor(key)) {
        closePopups();
        if (item)
            item->trigger();
        return true;
    }
    std::function<void()> command; // a copy: the command may end this filter's owner
    if (key == AppCommands::openSettingsKey())
        command = m_commands.openSettings;
    else if (key == AppCommands::quitKey())
        command = m_commands.quit;
    if (!command)
        return false;
    closePopups();
    command();
    return true;
}
