/*
 * Keeps one shared tab request and signals only when its value changes, clearing it included.
 */
#include "ui/settings/settings_navigator.h"

SettingsNavigator &SettingsNavigator::shared()
{
    static SettingsNavigator navigator;
    return navigator;
}

void SettingsNavigator::setRequestedTab(std::optional<SettingsTab> tab)
{
    if (tab == m_requestedTab)
        return;
    m_requestedTab = tab;
    Q_EMIT requestedTabChanged();
}
