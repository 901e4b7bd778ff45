// The line above the settings panes that tells settings trouble no notification showed.
#include "ui/settings/settings_trouble_row.h"

#include "core/engine/alert_notifier.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"
#include "core/services/settings_trouble_reporter.h"
#include "ui/settings/settings_navigator.h"
#include "ui/settings/settings_tab_bar.h"
#include "ui/settings/settings_window.h"

#include "private_session_bus.h"
#include "qt_printers.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both troubles name the same path and differ in kind and message, so a test can tell from the
// text alone which line it sees and in what order.
const SettingsTrouble unopenable{SettingsTrouble::Kind::Unopenable, u"/cfg/suite.plist"_s, {}, u"Permission denied"_s};
const SettingsTrouble notSaved{SettingsTrouble::Kind::NotSaved, u"/cfg/suite.plist"_s, {}, u"Read-only file system"_s};

// Texts come in the order findChildren returns the labels. isVisibleTo(&row) asks whether a label
// would show if the row did, so a label hidden on its own is left out even when the row's window
// is not on screen.
QStringList shownTexts(const QWidget &row)
{
    QStringList texts;
    for (const QLabel *label : row.findChildren<QLabel *>())
        if (label->isVisibleTo(&row))
            texts.append(label->text());
    return texts;
}

class SettingsTroubleLine : public testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::removeAll(UserDefaults::standard());
        // The navigator is shared by the whole process, so a request left by another test would
        // choose the tab of the next view.
        SettingsNavigator::shared().setRequestedTab(std::nullopt);
    }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }

    // No session bus, so nothing can show a notification.
    AlertNotifier notifier{PrivateSessionBus::unreachable()};
    // Members are initialised in the order they are declared, so the notifier has to stay above
    // the reporter that is built from it.
    SettingsTroubleReporter reporter{notifier};
};

TEST_F(SettingsTroubleLine, WindowShowsEachUntoldTroubleAboveEveryPane)
{
    SettingsView view(reporter);
    view.resize(SettingsView::windowSize);
    view.show();
    SettingsTroubleRow *row = view.troubleRow();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isVisible()) << "nothing to tell";

    reporter.report(unopenable);
    // The wait runs the event loop for up to five seconds, so the line need not be there when
    // report() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->isVisible(); }, 5000));
    EXPECT_EQ(shownTexts(*row), QStringList{SettingsTroubleText::body(unopenable)});
    reporter.report(notSaved);
    // The row is already visible by now, so only the number of labels shows that the second
    // trouble has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTexts(*row).size() == 2; }, 5000));
    EXPECT_EQ(shownTexts(*row),
              (QStringList{SettingsTroubleText::body(unopenable), SettingsTroubleText::body(notSaved)}));

    // Between the tab bar and the pane, and there for every tab.
    QApplication::processEvents();
    EXPECT_LE(row->geometry().bottom(), view.pane()->geometry().top());
    EXPECT_GE(row->geometry().top(), view.tabBar()->geometry().bottom());
    view.setTab(SettingsTab::Text);
    EXPECT_TRUE(row->isVisible());
}

TEST_F(SettingsTroubleLine, NewWindowShowsWhatWasToldBeforeItOpened)
{
    reporter.report(unopenable);
    // No view exists yet, so this waits on the reporter's own list. The view built next has to
    // pick up that line by itself, and the checks give it no further wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reporter.unshownLines().size() == 1; }, 5000));
    SettingsView view(reporter);
    view.show();
    EXPECT_TRUE(view.troubleRow()->isVisible());
    EXPECT_EQ(shownTexts(*view.troubleRow()), QStringList{SettingsTroubleText::body(unopenable)});
}

} // namespace
