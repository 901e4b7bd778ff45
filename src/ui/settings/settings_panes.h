#pragma once

#include "ui/settings/settings_navigator.h"

#include <QWidget>

#include <functional>
#include <memory>

// Where the settings window gets its panes. Every pane is built with no arguments each time
// its tab is selected; the table in settings_panes.cpp names the pane of each tab, one line
// per pane. A tab without a pane shows a plain placeholder.
namespace SettingsPanes {

using Factory = std::function<std::unique_ptr<QWidget>()>;

// A new pane for `tab`: the registered stand-in if there is one, else the table's pane, else
// the placeholder. Never null.
std::unique_ptr<QWidget> make(SettingsTab tab);

// Replaces the pane of `tab` until the returned guard goes (demos and tests); an empty factory
// removes an earlier stand-in.
class Override
{
public:
    Override(SettingsTab tab, Factory factory);
    ~Override();
    Override(const Override &) = delete;
    Override &operator=(const Override &) = delete;

private:
    SettingsTab m_tab;
    Factory m_previous;
};

} // namespace SettingsPanes
