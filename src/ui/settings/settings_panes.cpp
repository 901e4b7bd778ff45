#include "ui/settings/settings_panes.h"

#include "ui/settings/about/about_pane.h"
#include "ui/settings/alerts/alerts_pane.h"
#include "ui/settings/controls/controls_pane.h"
#include "ui/settings/experimental/experimental_pane.h"
#include "ui/settings/layout/notch_pane.h"
#include "ui/settings/motion/motion_pane.h"
#include "ui/settings/news/news_pane.h"
#include "ui/settings/text/text_pane.h"
#include "ui/settings/tickers/tickers_pane.h"

#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace {

// The pane of each tab, built anew on every showing: one line per pane; nullptr shows the
// placeholder.
std::unique_ptr<QWidget> tablePane(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::Tickers:
        return std::make_unique<TickersPane>();

    case SettingsTab::News:
        return std::make_unique<NewsPane>();

    case SettingsTab::Text:
        return std::make_unique<TextPane>();

    case SettingsTab::Motion:
        return std::make_unique<MotionPane>();

    case SettingsTab::Notch:
        return std::make_unique<NotchPane>();

    case SettingsTab::Alerts:
        return std::make_unique<AlertsPane>();

    case SettingsTab::Controls:
        return std::make_unique<ControlsPane>();

    case SettingsTab::Experimental:
        return std::make_unique<ExperimentalPane>();

    case SettingsTab::About:
        return std::make_unique<AboutTabPane>();
    }
    // Reached only by a value that is no enumerator; make() then falls back to the placeholder.
    return nullptr;
}

std::map<SettingsTab, SettingsPanes::Factory> &overrides()
{
    static std::map<SettingsTab, SettingsPanes::Factory> table;
    return table;
}

std::unique_ptr<QWidget> placeholder(SettingsTab tab)
{
    auto pane = std::make_unique<QWidget>();
    pane->setObjectName(QStringLiteral("placeholderPane"));
    auto *layout = new QVBoxLayout(pane.get());
    auto *label = new QLabel(QStringLiteral("This pane is not available yet."), pane.get());
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
    pane->setAccessibleName(Prefs::rawValue(tab));
    return pane;
}

} // namespace

std::unique_ptr<QWidget> SettingsPanes::make(SettingsTab tab)
{
    if (const auto found = overrides().find(tab); found != overrides().end()) {
        if (auto pane = found->second())
            return pane;
    }
    if (auto pane = tablePane(tab))
        return pane;
    return placeholder(tab);
}

SettingsPanes::Override::Override(SettingsTab tab, Factory factory) : m_tab(tab)
{
    if (const auto found = overrides().find(tab); found != overrides().end())
        m_previous = found->second;
    if (factory)
        overrides()[tab] = std::move(factory);
    else
        overrides().erase(tab);
}

SettingsPanes::Override::~Override()
{
    // With guards A and then B on one tab, B's end brings back A's factory, and A's end, having
    // saved nothing, erases the entry.
    if (m_previous)
        overrides()[m_tab] = std::move(m_previous);
    else
        overrides().erase(m_tab);
}
