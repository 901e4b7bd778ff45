// Telling the user about settings trouble: one notification each where a service shows it,
// else a line for the settings window; a failed save told once however often it recurs.
#include "core/services/settings_trouble_reporter.h"

#include "core/engine/alert_notifier.h"
#include "core/platform/user_defaults.h"

#include "fake_notification_server.h"
#include "private_session_bus.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = SettingsTrouble::Kind;

const SettingsTrouble corrupt{Kind::Corrupt, u"/cfg/suite.plist"_s, u"/cfg/suite.plist.corrupt-20261213T101500Z"_s,
                              u"unexpected end"_s};
const SettingsTrouble notSaved{Kind::NotSaved, u"/cfg/suite.plist"_s, {}, u"No space left on device"_s};

bool waitForLines(const SettingsTroubleReporter &reporter, qsizetype count)
{
    return QTest::qWaitFor([&] { return reporter.unshownLines().size() >= count; }, 5000);
}

class SettingsTroubleWithService : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
        ASSERT_TRUE(server.isRegistered());
    }

    PrivateSessionBus bus;
    FakeNotificationServer server{bus.connect()};
    AlertNotifier notifier{bus.connect()};
    SettingsTroubleReporter reporter{notifier};
};

TEST_F(SettingsTroubleWithService, EachTroubleIsOneNotificationAndNoLine)
{
    reporter.report(corrupt);
    reporter.report(corrupt); // told already
    reporter.report(notSaved); // the same file, another trouble
    ASSERT_TRUE(server.waitForNotifications(2));
    EXPECT_EQ(server.notifications()[0].summary, SettingsTroubleText::title(corrupt));
    EXPECT_EQ(server.notifications()[0].body, SettingsTroubleText::body(corrupt));
    EXPECT_TRUE(server.notifications()[0].actions.isEmpty());
    EXPECT_EQ(server.notifications()[1].body, SettingsTroubleText::body(notSaved));

    // Another trouble afterwards proves the repeated one was not sent late.
    reporter.report(SettingsTrouble{Kind::Unopenable, u"/cfg/other.plist"_s, {}, u"Permission denied"_s});
    ASSERT_TRUE(server.waitForNotifications(3));
    EXPECT_EQ(server.notifications().size(), 3);
    EXPECT_TRUE(reporter.unshownLines().isEmpty());
}

TEST_F(SettingsTroubleWithService, RefusedNotificationBecomesALine)
{
    server.setRefuseNotifications(true);
    QSignalSpy changed(&reporter, &SettingsTroubleReporter::unshownLinesChanged);
    reporter.report(corrupt);
    ASSERT_TRUE(waitForLines(reporter, 1));
    EXPECT_EQ(reporter.unshownLines(), QStringList{SettingsTroubleText::body(corrupt)});
    EXPECT_EQ(changed.size(), 1);
}

// A suite whose file can't be written: every later write fails too, and is told once; a value
// refused before is told on its own.
TEST_F(SettingsTroubleWithService, WatchedSuiteTellsItsLoadTroubleAndEachKindOfWriteTrouble)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"blocked/suite.plist"_s);
    QFile file(dir.filePath(u"suite.plist"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("damaged");
    file.close();
    const UserDefaults damaged = UserDefaults::atPath(dir.filePath(u"suite.plist"_s));
    ASSERT_TRUE(damaged.loadTrouble());
    reporter.watch(damaged);
    ASSERT_TRUE(server.waitForNotifications(1));
    EXPECT_EQ(server.notifications()[0].body, SettingsTroubleText::body(*damaged.loadTrouble()));

    QFile blocker(dir.filePath(u"blocked"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where its folder should be
    blocker.close();
    UserDefaults blocked = UserDefaults::atPath(path);
    reporter.watch(blocked);
    // A value no settings file can hold comes first; the failed writes after it are told too.
    blocked.set(QString(QChar(0xFFFF)), u"k"_s);
    ASSERT_TRUE(server.waitForNotifications(2));
    EXPECT_EQ(server.notifications()[1].summary, u"Fennerwhisk can't save a setting"_s);
    EXPECT_EQ(server.notifications()[1].body, SettingsTroubleText::body(*blocked.saveTrouble()));
    for (int i = 0; i < 3; ++i) {
        blocked.set(i, u"k"_s);
        EXPECT_FALSE(blocked.synchronize());
    }
    ASSERT_TRUE(server.waitForNotifications(3));
    EXPECT_EQ(server.notifications()[2].summary, u"Fennerwhisk can't save its settings"_s);
    EXPECT_TRUE(server.notifications()[2].body.contains(u"couldn't save its settings to"_s))
        << server.notifications()[2].body.toStdString();

    reporter.report(notSaved); // another file: proves no late repeats of the first
    ASSERT_TRUE(server.waitForNotifications(4));
    EXPECT_EQ(server.notifications().size(), 4);
    EXPECT_EQ(server.notifications()[3].body, SettingsTroubleText::body(notSaved));
}

TEST(SettingsTroubleWithoutService, NoServiceOnTheBusGivesOneLine)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
    AlertNotifier notifier(bus.connect());
    SettingsTroubleReporter reporter(notifier);
    reporter.report(corrupt);
    reporter.report(corrupt);
    reporter.report(notSaved);
    ASSERT_TRUE(waitForLines(reporter, 2));
    EXPECT_EQ(reporter.unshownLines(),
              (QStringList{SettingsTroubleText::body(corrupt), SettingsTroubleText::body(notSaved)}));
}

TEST(SettingsTroubleWithoutService, NoBusGivesALine)
{
    AlertNotifier notifier(PrivateSessionBus::unreachable());
    SettingsTroubleReporter reporter(notifier);
    reporter.report(notSaved);
    ASSERT_TRUE(waitForLines(reporter, 1));
    EXPECT_EQ(reporter.unshownLines(), QStringList{SettingsTroubleText::body(notSaved)});
}

} // namespace
