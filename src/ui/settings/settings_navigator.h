#pragma once

#include "core/prefs/raw_enum.h"

#include <QObject>

#include <array>
#include <optional>
#include <utility>

// The settings window's tabs, in the order of the tab bar.
enum class SettingsTab { Tickers, News, Text, Motion, Notch, Alerts, Controls, Experimental, About };

template<>
struct Prefs::RawValues<SettingsTab>
{
    static constexpr std::array values{
        std::pair{SettingsTab::Tickers, u"tickers"},   std::pair{SettingsTab::News, u"news"},
        std::pair{SettingsTab::Text, u"text"},         std::pair{SettingsTab::Motion, u"motion"},
        std::pair{SettingsTab::Notch, u"notch"},       std::pair{SettingsTab::Alerts, u"alerts"},
        std::pair{SettingsTab::Controls, u"controls"}, std::pair{SettingsTab::Experimental, u"experimental"},
        std::pair{SettingsTab::About, u"about"}};
};

// The pending request to show a settings tab; the settings view takes it and switches.
class SettingsNavigator : public QObject
{
    Q_OBJECT

public:
    static SettingsNavigator &shared();

    std::optional<SettingsTab> requestedTab() const { return m_requestedTab; }
    void setRequestedTab(std::optional<SettingsTab> tab);

Q_SIGNALS:
    void requestedTabChanged();

private:
    using QObject::QObject;
    std::optional<SettingsTab> m_requestedTab;
};
