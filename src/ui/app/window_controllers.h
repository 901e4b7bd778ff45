#pragma once

#include "ui/settings/settings_navigator.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QWindow;

// The program's two ordinary windows: settings and the first-run welcome. Each controller
// builds its window on first use, raises it on later requests and forgets it when it closes,
// so the next request builds a fresh one.
class SettingsWindowController
{
public:
    static SettingsWindowController &shared();

    // Opens or raises the settings window; with a tab, asks it to show that tab.
    void present(std::optional<SettingsTab> tab = std::nullopt);
    QWidget *window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
};

class WelcomeWindowController
{
public:
    static WelcomeWindowController &shared();

    void present();
    QWidget *window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
};

// While a modal box holds a window's input, the keyboard belongs to the box. A window of ours
// that becomes active behind its box (a click on it, the window manager's switcher) would take
// the keys and drop them: the box is brought back in front and given the keyboard, as it is when
// the window is asked for. One for the whole program.
class ModalBoxKeyboard : public QObject
{
    Q_OBJECT
public:
    explicit ModalBoxKeyboard(QObject *parent = nullptr);

private:
    void windowActivated(QWindow *window);
};

// How many ordinary windows are open. The program has no activation policy to switch on this
// desktop; the count is kept so the shell knows when none is left.
namespace AuxWindowActivation {
void opened();
void closed();
int count();
} // namespace AuxWindowActivation
