#pragma once

#include "ui/settings/settings_navigator.h"

#include <QWidget>

#include <memory>

class SettingsTabBar;
class SettingsTroubleReporter;
class SettingsTroubleRow;
class QVBoxLayout;

// The whole content of the settings window: the bar of nine tab buttons, a divider, a line
// for any trouble with the settings file (SettingsTroubleRow) and the pane of the selected
// tab. Every showing of a pane is a new object: selecting another tab destroys the old pane
// (and the model it owns) and builds the new one from SettingsPanes. A new view starts on
// "Strip" unless a tab is requested through SettingsNavigator; it takes a request when it is
// built and whenever a new one arrives, then clears it.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    // Tells the trouble no notification could show from SettingsTroubleReporter::shared().
    explicit SettingsView(QWidget *parent = nullptr);
    explicit SettingsView(SettingsTroubleReporter &troubles, QWidget *parent = nullptr);
    ~SettingsView() override;

    SettingsTab tab() const { return m_tab; }
    // Shows `tab`; selecting the tab already shown changes nothing.
    void setTab(SettingsTab tab);

    QWidget *pane() const { return m_pane.get(); }
    SettingsTabBar *tabBar() const { return m_bar; }
    SettingsTroubleRow *troubleRow() const { return m_troubleRow; }

    static constexpr QSize windowSize{980, 680};

Q_SIGNALS:
    void tabChanged(SettingsTab tab);

private:
    void consumeRequestedTab();
    void showPane();

    SettingsTabBar *m_bar;
    QVBoxLayout *m_layout;
    SettingsTroubleRow *m_troubleRow;
    SettingsTab m_tab = SettingsTab::Tickers;
    std::unique_ptr<QWidget> m_pane;
};
