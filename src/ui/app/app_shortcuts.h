#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>

// The two commands that the strip's and the tray's menus offer with a key: "Open Settings…"
// (Ctrl+,) and "Quit Fennerwhisk" (Ctrl+Q).
struct AppCommands
{
    std::function<void()> openSettings;
    std::function<void()> quit;

    // The shared settings window, and the application's orderly quit.
    static AppCommands live();

    static QKeySequence openSettingsKey();
    static QKeySequence quitKey();
};

// Makes the keys the menus show work: while a menu of the program is open, a Ctrl key shown on
// one of its items chooses that item; in any window of the program, Ctrl+, opens the settings and
// Ctrl+Q quits. Qt matches a menu item's key only through a menu bar, and this program has
// neither a menu bar nor a main window to hold the keys, so a filter on the application object
// takes them as they arrive, before any widget. Installed on the application while it lives.
class AppShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit AppShortcuts(AppCommands commands = AppCommands::live(), QObject *parent = nullptr);
    ~AppShortcuts() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppCommands m_commands;
};
