#pragma once

class QMenu;
class QWidget;

// The right-click menu of the strips: the way to settings and to quit for a program that has
// no window of its own. The caller owns the menu.
QMenu *stripContextMenu(QWidget *parent);
