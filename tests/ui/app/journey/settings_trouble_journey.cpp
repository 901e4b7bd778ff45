// Settings trouble is told and loses nothing: a damaged settings file is set aside and the
// program starts on its defaults; a settings folder that can't be written keeps the file as it
// was while the program runs on.
#include "journey.h"

#include "core/models/settings_keys.h"
#include "core/platform/settings_trouble.h"
#include "file_bytes.h"
#include "file_modes_obeyed.h"

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

QStringList setAsideCopies()
{
    const QFileInfo settings(JourneyDesktop::settingsFile());
    return settings.dir().entryList({settings.fileName() + u".corrupt-*"_s}, QDir::Files);
}

} // namespace

TEST_F(Journey, DamagedSettingsFileIsSetAsideAndTold)
{
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>fennerwhiskWatch";
    writeFile(JourneyDesktop::settingsFile(), damaged);
    launch();

    ASSERT_TRUE(notifications->waitForNotifications(1, 10s)) << "nobody was told";
    const FakeNotificationServer::Notification told = notifications->notifications().first();
    EXPECT_EQ(told.summary, u"Fennerwhisk's settings were reset"_s);
    const QStringList copies = setAsideCopies();
    ASSERT_EQ(copies.size(), 1) << "the damaged file was not kept";
    EXPECT_EQ(readFile(QFileInfo(JourneyDesktop::settingsFile()).dir().filePath(copies.first())), damaged);
    EXPECT_TRUE(told.body.contains(copies.first())) << "the message does not name the copy: " << qPrintable(told.body);

    // The program runs on its defaults: the default watchlist at the served prices.
    EXPECT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));
    QTest::qWait(500);
    EXPECT_EQ(notifications->notifications().size(), 1) << "told more than once";
}

TEST_F(Journey, UnwritableSettingsFolderKeepsTheFileAndIsTold)
{
    seedReturningUser();
    const QString folder = QFileInfo(JourneyDesktop::settingsFile()).path();
    const QByteArray before = readFile(JourneyDesktop::settingsFile());
    ASSERT_FALSE(before.isEmpty());
    const FileModesObeyed modes;
    if (!modes.holds())
        GTEST_SKIP() << "this process cannot give up root's right to write to read-only folders";
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(JourneyDesktop::settingsFile(), readOnly));
    ASSERT_TRUE(QFile::setPermissions(
        folder, readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));

    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));
    // A change of the user's: hiding a slot.
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenTickers(), QStringList{u"VIX"_s});

    ASSERT_TRUE(notifications->waitForNotifications(1, 10s)) << "nobody was told";
    const FakeNotificationServer::Notification told = notifications->notifications().first();
    EXPECT_EQ(told.summary, u"Fennerwhisk can't save its settings"_s);
    EXPECT_TRUE(told.body.contains(SettingsTroubleText::displayPath(JourneyDesktop::settingsFile())))
        << qPrintable(told.body);
    // The change holds while the program runs; the file is as it was, and nothing was set aside.
    EXPECT_EQ(Prefs::value(SettingsKeys::fennerwhiskHiddenTickers()), QStringList{u"VIX"_s});
    EXPECT_EQ(readFile(JourneyDesktop::settingsFile()), before);
    EXPECT_TRUE(setAsideCopies().isEmpty());

    Prefs::setValue(SettingsKeys::fennerwhiskHiddenTickers(), QStringList{u"VIX"_s, u"CL"_s});
    QTest::qWait(1000);
    EXPECT_EQ(notifications->notifications().size(), 1) << "told more than once";

    // The journey's home is removed afterwards.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
