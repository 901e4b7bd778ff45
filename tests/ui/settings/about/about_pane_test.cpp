// The About pane: the identity lines, the start-at-login switch with its autostart entry and
// warning, and the confirmed reset of all settings.
#include "ui/settings/about/about_pane.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "core/services/login_item.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/settings_panes.h"
#include "ui/settings/settings_tab_bar.h"
#include "ui/settings/settings_window.h"

#include "pane_test_support.h"
#include "qt_printers.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// The platform as the tests see it: an autostart folder of their own, a switchable blocked
// state, and counters for the calls.
struct FakePlatform
{
    // Declared before item, which takes its path while being constructed; members are initialised
    // in this order. The folder and its contents are deleted with the struct.
    QTemporaryDir folder;
    LoginItem item{folder.path(), u"/usr/bin/fennerwhisk"_s};
    bool blocked = false;
    QList<bool> syncedWith; // the setting as each sync found it
    int openedLoginItems = 0;
    int resets = 0;

    // The callbacks capture this, so the struct must stay in place and outlive the models and
    // panes that use them. They read its fields when called, which lets a test flip blocked after
    // a pane has been built.
    AboutServices services()
    {
        return {
            [this] {
                // Noted before the sync runs, so a test can tell whether the setting had been
                // stored by then.
                syncedWith << fennerwhiskLaunchAtLogin().value();
                item.sync();
            },
            [this] { return blocked; },
            [this] { ++openedLoginItems; },
            [this] {
                ++resets;
                // Runs the real reset after counting it, so the tests can check what happens to
                // actual settings and not just that a call was made.
                AboutServices::platform().resetSettings();
            },
        };
    }
    bool entryExists() const { return QFile::exists(item.entryPath()); }
};

// Callbacks that do nothing, so the support part of the pane cannot open or send anything during a
// test.
SupportServices quietSupport()
{
    return {[] {}, [](const QUrl &) {}, [] {}, [](const QString &) {}};
}

class AboutPaneTest : public PaneTest
{
protected:
    std::unique_ptr<AboutTabPane> makePane()
    {
        // May be called more than once in a test. The panes share one platform, so its counters
        // add up across them.
        return std::make_unique<AboutTabPane>(platform.services(), quietSupport(), QUrl());
    }

    FakePlatform platform;
};

// ---- the model

struct VersionCase
{
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    QString line;
};

class AboutVersionLine : public testing::TestWithParam<VersionCase>
{ };

TEST_P(AboutVersionLine, MissingValuesShowAsQuestionMarks)
{
    EXPECT_EQ(AboutPaneModel::versionString(GetParam().shortVersion, GetParam().build), GetParam().line);
}

// The middle case has just one of the two values, which shows that they are replaced by question
// marks separately and that the words around them stay.
INSTANTIATE_TEST_SUITE_P(Table, AboutVersionLine,
                         testing::Values(VersionCase{u"1.4.2"_s, u"87"_s, u"v1.4.2 (build 87)"_s},
                                         VersionCase{u"2.0"_s, std::nullopt, u"v2.0 (build ?)"_s},
                                         VersionCase{std::nullopt, std::nullopt, u"v? (build ?)"_s}));

TEST_F(AboutPaneTest, TheRunningVersionComesFromTheBuild)
{
    // Compares the text up to the build value and leaves that value open, so the test holds for
    // any build.
    EXPECT_TRUE(
        AboutPaneModel::versionString().startsWith(u"v"_s + QStringLiteral(FENNERWHISK_VERSION) + u" (build "_s));
}

TEST_F(AboutPaneTest, Texts)
{
    EXPECT_EQ(AboutPaneModel::startupHeader(), u"Startup"_s);
    EXPECT_EQ(AboutPaneModel::launchAtLoginTitle(), u"Start Fennerwhisk at login"_s);
    EXPECT_EQ(AboutPaneModel::resetButtonTitle(), u"Reset all settings to defaults"_s);
    EXPECT_EQ(AboutPaneModel::resetDoneText(), u"Settings reset to defaults."_s);
    EXPECT_TRUE(AboutPaneModel::resetFooter().startsWith(
        u"Restores appearance, layout, motion, news and calibration settings to their defaults."_s));
    EXPECT_TRUE(AboutPaneModel::resetFooter().contains(u"watchlist"_s));
    EXPECT_EQ(AboutPaneModel::confirmTitle(), u"Reset all settings to defaults?"_s);
    EXPECT_TRUE(AboutPaneModel::confirmMessage().startsWith(
        u"Appearance, layout, motion, news and calibration return to defaults."_s));
    // Names what stays, and nothing this build does not have: it sends no usage report.
    EXPECT_TRUE(AboutPaneModel::confirmMessage().endsWith(u"Your watchlist and hidden tickers stay as they are."_s));
    EXPECT_FALSE(AboutPaneModel::confirmMessage().contains(u"usage"_s));
    EXPECT_EQ(AboutPaneModel::confirmResetTitle(), u"Reset settings"_s);
    EXPECT_EQ(AboutPaneModel::cancelTitle(), u"Cancel"_s);
    // These two texts speak of the desktop's own startup settings, so wording from macOS must not
    // appear in them.
    for (const QString &text : {AboutPaneModel::startupFooter(), AboutPaneModel::loginItemWarning()})
        EXPECT_FALSE(text.contains(u"macOS"_s) || text.contains(u"Login Items"_s)) << text.toStdString();
}

// The real platform, in the test's own config home: an entry the user switched off in the
// desktop's startup settings is left as it is and shows the warning, in either spelling.
class AboutPlatformTest : public PaneTest
{
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        // A default LoginItem uses the real autostart path and not a temporary folder. An entry
        // left by another test would change the result, so it is removed here and again at the
        // end.
        QFile::remove(LoginItem().entryPath());
    }
    void TearDown() override
    {
        QFile::remove(LoginItem().entryPath());
        PaneTest::TearDown();
    }
};

class AboutPlatformBlocked : public AboutPlatformTest, public testing::WithParamInterface<const char *>
{ };

TEST_P(AboutPlatformBlocked, ASwitchedOffEntryIsKeptAndShownBlocked)
{
    const LoginItem item;
    // Stops the test before it writes anything if the path lies outside the test's config home, so
    // a wrong environment cannot change the autostart entry of whoever runs it.
    ASSERT_TRUE(item.entryPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'));
    ASSERT_TRUE(QDir().mkpath(LoginItem::defaultAutostartFolder()));
    // The usual entry with the switching-off line added at its end. These exact bytes are compared
    // again at the end of the test.
    const QByteArray entry = LoginItem::desktopEntry(LoginItem::defaultProgram()) + GetParam() + '\n';
    {
        // The inner block closes the file and so flushes it before the services read it.
        QFile file(item.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(entry), entry.size());
    }
    const AboutServices services = AboutServices::platform();
    // The callback is a member that can be empty, and calling an empty std::function throws.
    ASSERT_TRUE(services.loginItemBlocked);
    // The setting is on, so a sync would normally write the entry. It has to see the extra line
    // and leave the file alone, or the user's choice would be lost at the next launch.
    services.syncLoginItem(); // as at launch
    EXPECT_TRUE(services.loginItemBlocked());

    AboutTabPane pane(services, quietSupport(), QUrl());
    pane.show();
    auto *warning = pane.findChild<QWidget *>(u"loginItemWarning"_s);
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    QStringList texts;
    for (const QLabel *label : warning->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(AboutPaneModel::loginItemWarning())) << texts.join(u'|').toStdString();

    // Switching our setting off and on again leaves the user's choice in place.
    auto *toggle = pane.findChild<QCheckBox *>(u"launchAtLoginToggle"_s);
    // The setting starts on, so this click turns it off. The warning goes away although the
    // blocked entry is still on disk.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(warning->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Turning the setting on again must not clear the block, so the warning comes back.
    EXPECT_TRUE(warning->isVisible());

    // Read from disk after both clicks: turning off must not have deleted the entry, and turning
    // on must not have rewritten it.
    QFile file(item.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), entry) << "left byte for byte";
}

// Hidden is the desktop entry key for an entry to be treated as absent; the other key is the GNOME
// one. Without a name function the cases are numbered, since the equals sign could not be part of
// a test name.
INSTANTIATE_TEST_SUITE_P(Spellings, AboutPlatformBlocked,
                         testing::Values("Hidden=true", "X-GNOME-Autostart-enabled=false"));

TEST_F(AboutPlatformTest, AMissingOrEnabledEntryIsNotBlocked)
{
    const AboutServices services = AboutServices::platform();
    // SetUp has removed the entry, so this is the missing case; the sync below creates the enabled
    // one.
    EXPECT_FALSE(services.loginItemBlocked());
    services.syncLoginItem(); // the setting is on by default: writes the entry
    // A fresh LoginItem, so the status comes from the file and not from anything the services
    // hold.
    EXPECT_EQ(LoginItem().status(), LoginItem::Status::Enabled);
    EXPECT_FALSE(services.loginItemBlocked());
}

TEST_F(AboutPaneTest, ModelResetNeedsConfirmation)
{
    AboutPaneModel model(platform.services());
    EXPECT_FALSE(model.isConfirmingReset());
    // Without an open question a confirmation has to be ignored, so a stray call cannot wipe the
    // settings.
    model.confirmReset(); // nothing asked yet
    EXPECT_EQ(platform.resets, 0);

    model.requestReset();
    EXPECT_TRUE(model.isConfirmingReset());
    // Cancelling closes the question without marking the reset as done, and the model can be asked
    // again, as the next steps do.
    model.cancelReset();
    EXPECT_FALSE(model.isConfirmingReset());
    EXPECT_EQ(platform.resets, 0);
    EXPECT_FALSE(model.didReset());

    model.requestReset();
    model.confirmReset();
    EXPECT_EQ(platform.resets, 1);
    EXPECT_TRUE(model.didReset());
    EXPECT_FALSE(model.isConfirmingReset());
}

TEST_F(AboutPaneTest, ModelSyncsThenAsksWhetherBlocked)
{
    AboutPaneModel model(platform.services());
    // Set after the model was built. The model learns of it at the refresh, which asks for the
    // state without syncing.
    platform.blocked = true;
    model.refreshLoginItemBlocked();
    EXPECT_TRUE(model.loginItemBlocked());
    EXPECT_TRUE(platform.syncedWith.isEmpty()) << "showing the section does not sync";
    platform.blocked = false;
    // Syncs once and then asks again. The order matters because a sync can change the entry the
    // answer depends on; the result moves from true to false without a separate refresh.
    model.launchAtLoginChanged();
    EXPECT_EQ(platform.syncedWith.size(), 1);
    EXPECT_FALSE(model.loginItemBlocked());
}

// ---- the pane

TEST_F(AboutPaneTest, PaneShowsIdentityAndDefaults)
{
    auto pane = makePane();
    auto *version = pane->findChild<QLabel *>(u"versionLabel"_s);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), AboutPaneModel::versionString());
    auto *toggle = pane->findChild<QCheckBox *>(u"launchAtLoginToggle"_s);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked()) << "on by default";
    EXPECT_EQ(toggle->accessibleName(), u"Start Fennerwhisk at login"_s);
    // The pane is not shown in this test, so isVisible would be false for any child. isVisibleTo
    // tells whether the child would appear once the pane does.
    EXPECT_FALSE(pane->findChild<QWidget *>(u"loginItemWarning"_s)->isVisibleTo(pane.get()));
    EXPECT_FALSE(pane->findChild<QWidget *>(u"resetDoneLabel"_s)->isVisibleTo(pane.get()));
    QStringList headers;
    for (const FormSection *section : pane->findChildren<FormSection *>())
        headers << section->header();
    // The first section, with the identity lines, has no header. The list also fixes the order of
    // the sections.
    EXPECT_EQ(headers,
              (QStringList{QString(), u"Startup"_s, u"Updates"_s, u"Help & support"_s, u"Legal"_s, u"Reset"_s}));
    EXPECT_TRUE(platform.syncedWith.isEmpty()) << "opening the pane does not sync";
}

TEST_F(AboutPaneTest, TheSwitchWritesTheSettingAndTheAutostartEntry)
{
    auto pane = makePane();
    pane->show();
    auto *toggle = pane->findChild<QCheckBox *>(u"launchAtLoginToggle"_s);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(fennerwhiskLaunchAtLogin().value());
    // Holds what the setting was when the sync ran. Syncing before storing would record true here
    // and leave the old entry in place.
    EXPECT_EQ(platform.syncedWith, QList<bool>{false}) << "the setting is stored before the sync";
    EXPECT_FALSE(platform.entryExists());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(fennerwhiskLaunchAtLogin().value());
    // One sync for each click, with the new value both times.
    EXPECT_EQ(platform.syncedWith, (QList<bool>{false, true}));
    EXPECT_TRUE(platform.entryExists());
    EXPECT_EQ(platform.item.status(), LoginItem::Status::Enabled);
}

TEST_F(AboutPaneTest, TheWarningFollowsTheBlockedState)
{
    // Set before the pane is built, so the warning depends on the pane asking for the state itself
    // and not on a click.
    platform.blocked = true;
    auto pane = makePane();
    pane->show();
    auto *warning = pane->findChild<QWidget *>(u"loginItemWarning"_s);
    EXPECT_TRUE(warning->isVisible()) << "shown at once when the entry is already blocked";
    QTest::mouseClick(pane->findChild<QPushButton *>(u"openLoginItemsButton"_s), Qt::LeftButton);
    EXPECT_EQ(platform.openedLoginItems, 1);

    // The pane asks again when the switch is clicked, so the state is changed before each click.
    platform.blocked = false;
    QTest::mouseClick(pane->findChild<QCheckBox *>(u"launchAtLoginToggle"_s), Qt::LeftButton);
    EXPECT_FALSE(warning->isVisible());
    platform.blocked = true;
    QTest::mouseClick(pane->findChild<QCheckBox *>(u"launchAtLoginToggle"_s), Qt::LeftButton);
    EXPECT_TRUE(warning->isVisible());
}

class AboutResetTest : public AboutPaneTest
{
protected:
    // Clicks the reset button and returns the question box, or null if there is none in sight. The
    // click has to return while the box is still open, so the box must not run a blocking event
    // loop of its own.
    QMessageBox *openConfirmation(AboutTabPane &pane)
    {
        QTest::mouseClick(pane.findChild<QPushButton *>(u"resetButton"_s), Qt::LeftButton);
        auto *box = pane.findChild<QMessageBox *>(u"resetConfirmation"_s);
        return box && box->isVisible() ? box : nullptr;
    }
    static void answer(QMessageBox *box, const QString &button)
    {
        QTest::mouseClick(box->findChild<QPushButton *>(button), Qt::LeftButton);
        // Deletes an answered box that is waiting for deletion. Otherwise the next
        // openConfirmation could find the old, hidden box under the same name and return null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(AboutResetTest, CancelChangesNothing)
{
    // Differs from the default of 10, so a reset that ran by mistake would show.
    fennerwhiskMarqueeSpeed().setValue(42.0);
    auto pane = makePane();
    pane->show();
    QMessageBox *box = openConfirmation(*pane);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"Reset all settings to defaults?"_s);
    EXPECT_EQ(box->informativeText(), AboutPaneModel::confirmMessage());
    answer(box, u"cancelResetButton"_s);
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 42.0);
    EXPECT_EQ(platform.resets, 0);
    EXPECT_FALSE(pane->findChild<QWidget *>(u"resetDoneLabel"_s)->isVisible());
    EXPECT_FALSE(pane->model().isConfirmingReset());

    // Escape is a cancel too.
    box = openConfirmation(*pane);
    ASSERT_NE(box, nullptr);
    // Sent to the box itself. It has to end the question in the model too, not just close the
    // window.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(platform.resets, 0);
    EXPECT_FALSE(pane->model().isConfirmingReset());
}

TEST_F(AboutResetTest, ConfirmResetsAndShowsTheCheckMarkUntilThePaneIsBuiltAgain)
{
    fennerwhiskMarqueeSpeed().setValue(42.0);
    // The watchlist and the login choice are given values a reset must keep, while the speed above
    // must go back to its default. Together they show where the reset stops.
    fennerwhiskWatchlist().setValue({WatchEntry::systemSlot(SystemMetric::CpuRam)});
    fennerwhiskLaunchAtLogin().setValue(false);
    auto pane = makePane();
    pane->show();
    QMessageBox *box = openConfirmation(*pane);
    ASSERT_NE(box, nullptr);
    answer(box, u"confirmResetButton"_s);
    EXPECT_EQ(platform.resets, 1);
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 10.0);
    EXPECT_EQ(fennerwhiskWatchlist().value().size(), 1);
    auto *toggle = pane->findChild<QCheckBox *>(u"launchAtLoginToggle"_s);
    EXPECT_FALSE(toggle->isChecked()) << "the login choice survives a reset";
    auto *done = pane->findChild<QWidget *>(u"resetDoneLabel"_s);
    EXPECT_TRUE(done->isVisible());

    // A finished reset does not use up the button: it asks again, counts again, and the check mark
    // stays.
    box = openConfirmation(*pane);
    ASSERT_NE(box, nullptr);
    answer(box, u"confirmResetButton"_s);
    EXPECT_EQ(platform.resets, 2);
    EXPECT_TRUE(done->isVisible());

    // The new pane is built before the old one is destroyed. After this line box, toggle and done
    // point into the old pane and must not be used, so the label is looked up again.
    pane = makePane();
    pane->show();
    EXPECT_FALSE(pane->findChild<QWidget *>(u"resetDoneLabel"_s)->isVisible());
}

TEST_F(AboutPaneTest, SwitchingTabsBuildsANewPane)
{
    // Makes the settings window build its About tab from this fixture, so the pane uses the fake
    // platform and not the real one.
    SettingsPanes::Override guard(SettingsTab::About, [this] { return makePane(); });
    SettingsView view;
    view.setTab(SettingsTab::About);
    // A QPointer becomes null when its object is destroyed, so it can show that the old pane is
    // really gone and not merely hidden.
    QPointer<QWidget> first = view.pane();
    ASSERT_NE(qobject_cast<AboutTabPane *>(first.data()), nullptr);
    view.setTab(SettingsTab::Text);
    // No events are processed in between, so the old pane has to be destroyed during setTab
    // itself.
    EXPECT_TRUE(first.isNull());
    view.setTab(SettingsTab::About);
    EXPECT_NE(qobject_cast<AboutTabPane *>(view.pane()), nullptr);
}

TEST_F(AboutPaneTest, TheAboutTabBuildsThePane)
{
    // No override here, so this checks the factory the application uses. The pane is a temporary
    // that lives to the end of the statement, long enough for the cast, which gives null for a
    // wrong type as well as for no pane.
    EXPECT_NE(qobject_cast<AboutTabPane *>(SettingsPanes::make(SettingsTab::About).get()), nullptr);
}

} // namespace
