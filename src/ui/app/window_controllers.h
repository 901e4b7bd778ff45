#pragma once

#include "ui/settings/settings_navigator.h"

#include <QPointer>
#include <QWidget>

#include <optional>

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

// How many ordinary windows are open. The program has no activation policy to switch on this
// desktop; the count is kept so the shell knows when none is left.
namespace AuxWindowActivation {
void opened();
void closed();
int count();
} // namespace AuxWindowActivation
