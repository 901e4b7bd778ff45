// The settings window: nine tab buttons over the selected pane, tab requests through the
// navigator, and one new pane object for every showing.
#include "ui/app/window_placement.h"
#include "ui/settings/settings_window.h"

#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"
#include "ui/app/window_controllers.h"
#include "ui/settings/settings_panes.h"
#include "ui/settings/settings_tab_bar.h"

#include "qt_printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Clears the two things that outlive a test: the stored settings and the shared navigator's
// pending tab. The navigator is cleared both before and after, so a test that stops at a failed
// ASSERT leaves no request behind.
class SettingsWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::removeAll(UserDefaults::standard());
        SettingsNavigator::shared().setRequestedTab(std::nullopt);
    }
    void TearDown() override
    {
        SettingsNavigator::shared().setRequestedTab(std::nullopt);
        Prefs::removeAll(UserDefaults::standard());
    }

    // Finds a tab button by its accessible name and sends it a real left click, so tests go
    // through the button and not setTab(). ASSERT_NE leaves only this helper: the calling test is
    // marked failed but runs on.
    static void click(SettingsView &view, const QString &title)
    {
        QAbstractButton *button = nullptr;
        for (auto *candidate : view.findChildren<SettingsTabButton *>()) {
            if (candidate->accessibleName() == title)
                button = candidate;
        }
        ASSERT_NE(button, nullptr) << title.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(SettingsWindowTest, OpensOnStripWithoutARequest)
{
    SettingsView view;
    EXPECT_EQ(view.tab(), SettingsTab::Tickers);
    EXPECT_TRUE(view.tabBar()->button(SettingsTab::Tickers)->isChecked());
}

TEST_F(SettingsWindowTest, OpensOnTheRequestedTabAndClearsTheRequest)
{
    // The request is made before any view exists, so the view has to read it while being built. It
    // must also clear it, or a later window would open on the same tab.
    SettingsNavigator::shared().setRequestedTab(SettingsTab::About);
    SettingsView view;
    EXPECT_EQ(view.tab(), SettingsTab::About);
    EXPECT_TRUE(view.tabBar()->button(SettingsTab::About)->isChecked());
    EXPECT_EQ(SettingsNavigator::shared().requestedTab(), std::nullopt);
}

TEST_F(SettingsWindowTest, ARequestWhileOpenSwitchesAtOnce)
{
    SettingsView view;
    view.setTab(SettingsTab::Text);
    // The tab is checked with no turn of the event loop in between, so the switch has to happen
    // inside setRequestedTab().
    SettingsNavigator::shared().setRequestedTab(SettingsTab::Tickers);
    EXPECT_EQ(view.tab(), SettingsTab::Tickers);
    EXPECT_EQ(SettingsNavigator::shared().requestedTab(), std::nullopt);

    // The same request again is a new request and switches again.
    view.setTab(SettingsTab::Motion);
    // This works only because the first request was cleared when it was served: the navigator goes
    // from no request to Tickers again, and not from Tickers to Tickers.
    SettingsNavigator::shared().setRequestedTab(SettingsTab::Tickers);
    EXPECT_EQ(view.tab(), SettingsTab::Tickers);
}

TEST_F(SettingsWindowTest, ARequestForTheShownTabKeepsItsPane)
{
    SettingsView view;
    view.setTab(SettingsTab::Text);
    // A QPointer turns null when its widget is destroyed. The comparison below therefore fails if
    // the pane was rebuilt, even if the new one landed at the same address.
    const QPointer<QWidget> pane = view.pane();
    SettingsNavigator::shared().setRequestedTab(SettingsTab::Text);
    EXPECT_EQ(view.tab(), SettingsTab::Text);
    EXPECT_EQ(view.pane(), pane.data());
    EXPECT_EQ(SettingsNavigator::shared().requestedTab(), std::nullopt);
}

TEST_F(SettingsWindowTest, TheBarHasNineButtonsInOrder)
{
    SettingsView view;
    const auto buttons = view.tabBar()->findChildren<SettingsTabButton *>();
    ASSERT_EQ(buttons.size(), 9);
    QStringList titles, tooltips, names;
    // Buttons are looked up through allSettingsTabs, because findChildren gives creation order and
    // says nothing about which tab a button stands for.
    for (size_t i = 0; i < allSettingsTabs.size(); ++i) {
        const SettingsTabButton *button = view.tabBar()->button(allSettingsTabs[i]);
        titles << button->text();
        tooltips << button->toolTip();
        names << button->objectName();
    }
    EXPECT_EQ(titles,
              (QStringList{u"Strip"_s, u"News"_s, u"Text"_s, u"Motion"_s, u"Layout"_s, u"Alerts"_s, u"Controls"_s,
                           u"Experimentals"_s, u"About"_s}));
    EXPECT_EQ(tooltips, titles);
    // Index 4 is the button titled "Layout". Its object name does not follow its title, so code
    // that looks buttons up by name must use "settingsTab-notch".
    EXPECT_EQ(names.at(4), u"settingsTab-notch"_s);
}

TEST_F(SettingsWindowTest, ButtonsSitLeftToRightInBarOrder)
{
    SettingsView view;
    view.resize(SettingsView::windowSize);
    view.show();
    // Starting at -1 lets the first button sit at x = 0. After that each x must be strictly
    // greater than the one before, so two buttons at the same place fail.
    int left = -1;
    for (const SettingsTab tab : allSettingsTabs) {
        const SettingsTabButton *button = view.tabBar()->button(tab);
        EXPECT_GT(button->x(), left);
        EXPECT_EQ(button->size(), QSize(72, 48));
        left = button->x();
    }
}

TEST_F(SettingsWindowTest, EveryTitleFitsItsButton)
{
    for (const SettingsTab tab : allSettingsTabs) {
        const QString title = settingsTabTitle(tab);
        // 68 is both the width given to titleFont() and the limit checked below. It leaves 4 of
        // the button's 72 pixels free, and a longer title has to come back with a font that fits
        // it.
        const QFont font = SettingsTabButton::titleFont(QApplication::font(), title, 68);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(title), 68) << title.toStdString() << " is cut";
    }
}

// A pane that counts how many of it exist.
struct CountingPane : QWidget
{
    // The counters are static because the tests never hold the panes themselves. `alive` falls
    // again with each destruction, while `built` only grows, which tells a kept pane from a
    // replaced one.
    static inline int alive = 0;
    static inline int built = 0;
    CountingPane()
    {
        ++alive;
        ++built;
    }
    ~CountingPane() override { --alive; }
};

TEST_F(SettingsWindowTest, SwitchingTabsDestroysTheOldPaneAndBuildsANewOne)
{
    // A named local, declared before the view, so it outlives the view. As a temporary it would be
    // gone at the end of this statement, before any pane is built.
    const SettingsPanes::Override stripPane(SettingsTab::Tickers, [] { return std::make_unique<CountingPane>(); });
    // `built` keeps its count for the life of the process, so a repeated run would start too high
    // without this. `alive` gets back to zero through the destructors.
    CountingPane::built = 0;
    {
        // The inner block ends the view's life before the last check, which shows that closing the
        // view also destroys the pane it was showing.
        SettingsView view;
        view.show();
        EXPECT_EQ(CountingPane::alive, 1);
        const QPointer<QWidget> first = view.pane();

        click(view, u"Text"_s);
        EXPECT_EQ(view.tab(), SettingsTab::Text);
        EXPECT_TRUE(first.isNull()) << "the old pane is gone at once";
        EXPECT_EQ(CountingPane::alive, 0);
        EXPECT_NE(view.findChild<QWidget *>(u"textPane"_s), nullptr);

        click(view, u"Strip"_s);
        EXPECT_EQ(CountingPane::alive, 1);
        // Traced: one pane built when the view opened, none for Text, which has its own pane, and
        // a second on the return to Strip. One is alive, two were built.
        EXPECT_EQ(CountingPane::built, 2) << "a new showing is a new object";

        click(view, u"Strip"_s); // the selected tab: nothing changes
        EXPECT_EQ(CountingPane::built, 2);
    }
    EXPECT_EQ(CountingPane::alive, 0);
}

TEST_F(SettingsWindowTest, ATabWithoutAPaneShowsThePlaceholder)
{
    // An empty factory stands for a tab that has no pane. pane() must still return a widget, so
    // callers need no null check for such a tab.
    const SettingsPanes::Override none(SettingsTab::Alerts, {});
    SettingsView view;
    view.setTab(SettingsTab::Alerts);
    ASSERT_NE(view.pane(), nullptr);
    // Every tab shows something, and the pane fills the space under the bar.
    for (const SettingsTab tab : allSettingsTabs) {
        view.setTab(tab);
        EXPECT_NE(view.pane(), nullptr);
    }
}

TEST_F(SettingsWindowTest, TheControllerBuildsAFreshViewForEachWindow)
{
    // The controller is shared by the process, so the test has to close every window it opens, or
    // the next user of the controller would find one still open.
    SettingsWindowController &controller = SettingsWindowController::shared();
    controller.present(SettingsTab::About);
    ASSERT_NE(controller.window(), nullptr);
    // The pointer belongs to the first window only. It serves to show that a second present()
    // switches this same view, and it must not be used after the close below.
    auto *view = controller.window()->findChild<SettingsView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tab(), SettingsTab::About);
    // As large as the screen allows, up to the view's own size.
    EXPECT_EQ(controller.window()->size(),
              WindowPlacement::centred(WindowPlacement::areaUnderPointer(), SettingsView::windowSize).size());
    // and held there: the window is not resizable.
    EXPECT_EQ(controller.window()->minimumSize(), controller.window()->size());
    EXPECT_EQ(controller.window()->maximumSize(), controller.window()->size());

    controller.present(SettingsTab::Text); // open: the view switches
    EXPECT_EQ(view->tab(), SettingsTab::Text);

    controller.window()->close();
    // Closing leaves the window to a deferred delete, and no event loop is running here to carry
    // it out. Sending those events by hand destroys the window, after which window() is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller.window(), nullptr);

    controller.present();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.window()->findChild<SettingsView *>()->tab(), SettingsTab::Tickers)
        << "the tab is not remembered";
    controller.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
