#pragma once

#include "ui/app/app_shortcuts.h"

class QMenu;
class QWidget;

// The right-click menu of the strips: the way to settings and to quit for a program that has
// no window of its own. The caller owns the menu. Its keys work through AppShortcuts.
QMenu *stripContextMenu(QWidget *parent, const AppCommands &commands = AppCommands::live());
