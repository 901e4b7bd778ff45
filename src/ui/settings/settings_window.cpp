/*
 * Builds the settings window's content and swaps its pane when the tab changes. Clicks on the bar
 * and requests from SettingsNavigator both go through setTab(), which updates the bar, replaces
 * the pane and emits tabChanged. A request already waiting at construction sets the first tab
 * directly, without that signal.
 */
#include "ui/settings/settings_window.h"

#include "core/services/settings_trouble_reporter.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/settings_panes.h"
#include "ui/settings/settings_tab_bar.h"
#include "ui/settings/settings_trouble_row.h"

#include <QFrame>
#include <QVBoxLayout>

SettingsView::SettingsView(QWidget *parent) : SettingsView(SettingsTroubleReporter::shared(), parent)
{ }

SettingsView::SettingsView(SettingsTroubleReporter &troubles, QWidget *parent)
    : QWidget(parent), m_bar(new SettingsTabBar(this)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_bar);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, PaneStyle::separatorColor(dividerPalette));
    divider->setPalette(dividerPalette);
    m_layout->addWidget(divider);
    // Above every pane: what went wrong with the settings file, when no notification told it.
    m_troubleRow = new SettingsTroubleRow(troubles, this);
    m_layout->addWidget(m_troubleRow);

    connect(m_bar, &SettingsTabBar::tabClicked, this, &SettingsView::setTab);
    connect(&SettingsNavigator::shared(), &SettingsNavigator::requestedTabChanged, this,
            &SettingsView::consumeRequestedTab);

    if (const auto requested = SettingsNavigator::shared().requestedTab()) {
        m_tab = *requested;
        SettingsNavigator::shared().setRequestedTab(std::nullopt);
    }
    showPane();
}

// The pane is both a child of this widget and owned by m_pane. Deleting it here takes it off the
// child list, so QWidget's destructor does not delete it again.
SettingsView::~SettingsView()
{
    // The pane goes before the bar and layout it sits beside.
    m_pane.reset();
}

void SettingsView::setTab(SettingsTab tab)
{
    m_bar->setCurrentTab(tab);
    // The constructor has set the bar by hand for its first pane; here a repeated choice must keep
    // the pane, since rebuilding would throw away its state.
    if (tab == m_tab && m_pane)
        return;
    m_tab = tab;
    showPane();
    Q_EMIT tabChanged(tab);
}

void SettingsView::consumeRequestedTab()
{
    const auto requested = SettingsNavigator::shared().requestedTab();
    // Clearing a request can be announced as a change too; the empty value ends here.
    if (!requested)
        return;
    setTab(*requested);
    SettingsNavigator::shared().setRequestedTab(std::nullopt);
}

void SettingsView::showPane()
{
    m_bar->setCurrentTab(m_tab);
    // One showing, one object: the old pane and everything it owns go now.
    m_pane.reset();
    m_pane = SettingsPanes::make(m_tab);
    m_pane->setParent(this);
    QFont font = m_pane->font();
    font.setPixelSize(PaneStyle::bodyPixelSize);
    m_pane->setFont(font);
    // The stretch of 1 gives the pane the height left over by the bar, divider and trouble line.
    m_layout->addWidget(m_pane.get(), 1);
    m_pane->show();
}
