#include "ui/app/strip_context_menu.h"

#include "ui/app/window_controllers.h"

#include <QApplication>
#include <QMenu>

using namespace Qt::StringLiterals;

QMenu *stripContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(u"Open Settings…"_s, QKeySequence(Qt::CTRL | Qt::Key_Comma),
                    [] { SettingsWindowController::shared().present(); });
    menu->addSeparator();
    menu->addAction(u"About Fennerwhisk"_s, [] { SettingsWindowController::shared().present(SettingsTab::About); });
    menu->addSeparator();
    menu->addAction(u"Quit Fennerwhisk"_s, QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QApplication::quit(); });
    return menu;
}
