/*
 * Builds a fresh right-click menu at each call; settings and quit run the callbacks in `commands`,
 * while the About entry goes straight to the shared settings window controller.
 */
#include "ui/app/strip_context_menu.h"

#include "ui/app/window_controllers.h"

#include <QMenu>

using namespace Qt::StringLiterals;

QMenu *stripContextMenu(QWidget *parent, const AppCommands &commands)
{
    auto *menu = new QMenu(parent);
    menu->addAction(u"Open Settings…"_s, AppCommands::openSettingsKey(), menu, commands.openSettings);
    menu->addSeparator();
    menu->addAction(u"About Fennerwhisk"_s, [] { SettingsWindowController::shared().present(SettingsTab::About); });
    menu->addSeparator();
    menu->addAction(u"Quit Fennerwhisk"_s, AppCommands::quitKey(), menu, commands.quit);
    return menu;
}
