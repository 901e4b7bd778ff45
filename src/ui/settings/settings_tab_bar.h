#pragma once

#include "ui/settings/settings_navigator.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>

// The tabs in bar order, their fixed titles and the names of their symbols.
inline constexpr std::array allSettingsTabs{SettingsTab::Tickers,  SettingsTab::News,         SettingsTab::Text,
                                            SettingsTab::Motion,   SettingsTab::Notch,        SettingsTab::Alerts,
                                            SettingsTab::Controls, SettingsTab::Experimental, SettingsTab::About};
QString settingsTabTitle(SettingsTab tab);
QString settingsTabSymbol(SettingsTab tab);

// One button of the bar: a symbol over its title in a 72 × 48 box; the selected one is drawn
// in the accent colour on a faint accent rounded rectangle. Its tooltip and accessible name
// are its title; its object name is "settingsTab-" and the tab's raw value.
class SettingsTabButton : public QAbstractButton
{
    Q_OBJECT

public:
    SettingsTabButton(SettingsTab tab, QWidget *parent = nullptr);

    SettingsTab tab() const { return m_tab; }
    QSize sizeHint() const override;

    // The title's font: 12 px, shrunk down to 80 % when the title would not fit the width.
    static QFont titleFont(const QFont &base, const QString &title, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsTab m_tab;
};

// The row of nine tab buttons across the top of the settings window, centred, on a bar
// background. Clicking a button selects its tab and reports it; nothing else changes.
class SettingsTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsTabBar(QWidget *parent = nullptr);

    SettingsTab currentTab() const { return m_current; }
    void setCurrentTab(SettingsTab tab);
    SettingsTabButton *button(SettingsTab tab) const;

Q_SIGNALS:
    void tabClicked(SettingsTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<SettingsTabButton *, allSettingsTabs.size()> m_buttons{};
    SettingsTab m_current = SettingsTab::Tickers;
};
