// The power monitor: the power-supply folder read as on battery or not, the 60 s reading
// without UPower, and UPower on a bus of the test's own (a stand-in service answering
// "OnBattery" and sending its change signal): its answers, changes, silence, departure and
// return, and messages it did not send.
#include "core/services/power_monitor.h"

#include "fake_clock.h"
#include "file_bytes.h"
#include "private_session_bus.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Names each case of a table after its `name`.
struct CaseName
{
    // Templated so that one namer serves FolderCase, AnswerCase and ForeignCase; a case type only
    // needs a `name`. googletest builds test names from it, so names must be unique within a table
    // and hold only letters and digits.
    template<class Case>
    std::string operator()(const testing::TestParamInfo<Case> &tested) const
    {
        return tested.param.name;
    }
};

// The service name and the interface name are the same text in two roles: the first is owned on
// the bus, the second is the first argument of a PropertiesChanged signal.
const QString upowerService = u"org.freedesktop.UPower"_s;
const QString upowerPath = u"/org/freedesktop/UPower"_s;
const QString upowerInterface = u"org.freedesktop.UPower"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

// ---- The power-supply folder ----

// One entry of the folder: its name and its attribute files.
struct Supply
{
    QString name;
    // File name to exact contents, newline included. An attribute left out here is simply not
    // written, which is how the cases without a type or scope get made.
    QMap<QString, QByteArray> attributes;
};

// `online` is written as given, so a case can also leave out the newline, as BatteryWithoutScope
// does with "0".
Supply mains(const char *online)
{
    return {u"AC"_s, {{u"type"_s, "Mains\n"}, {u"online"_s, online}}};
}

// Two batteries in one list need different names, since the name becomes the folder;
// SecondBatteryDischarging passes BAT1 for that reason.
Supply battery(const char *status, const QString &name = u"BAT0"_s)
{
    return {name, {{u"type"_s, "Battery\n"}, {u"scope"_s, "System\n"}, {u"status"_s, status}}};
}

// Adds to what the folder already holds and removes nothing, so a test replugs the charger by
// writing the same names again. A failed ASSERT leaves only this helper; the calling test goes on.
void writeSupplies(const QString &folder, const QList<Supply> &supplies)
{
    for (const Supply &supply : supplies) {
        const QDir entry(QDir(folder).filePath(supply.name));
        // Creates the entry's own folder with any missing parents and also succeeds when it
        // exists, so the same entry can be written twice.
        ASSERT_TRUE(entry.mkpath(u"."_s));
        for (auto it = supply.attributes.cbegin(); it != supply.attributes.cend(); ++it)
            writeFile(entry.filePath(it.key()), it.value());
    }
}

struct FolderCase
{
    const char *name;
    QList<Supply> supplies;
    bool onBattery;
};

// googletest finds this by argument type and prints the case's name in failures instead of the raw
// bytes of the struct.
void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.name;
}

class PowerSupplyFolder : public testing::TestWithParam<FolderCase>
{ };

TEST_P(PowerSupplyFolder, ReadsAsOnBatteryOrNot)
{
    const QTemporaryDir folder;
    // Each case gets a fresh temporary folder, so no entry of one case can show up in another. The
    // reading is a static call that needs neither bus nor clock.
    writeSupplies(folder.path(), GetParam().supplies);
    EXPECT_EQ(PowerMonitor::readOnBattery(folder.path()), GetParam().onBattery);
}

// An online supply outweighs a discharging battery: "Discharging" with mains "1" gives false, with
// mains "0" it gives true. The charger need not be of type Mains, as the USB entry shows, and a
// UPS counts like a battery. A battery without a scope file still counts, a missing final newline
// does no harm, and a status that merely resembles "Discharging" is no match.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerSupplyFolder,
    testing::Values(
        FolderCase{"Empty", {}, false}, FolderCase{"DesktopOnMains", {mains("1\n")}, false},
        FolderCase{"LaptopUnplugged", {mains("0\n"), battery("Discharging\n")}, true},
        FolderCase{"LaptopCharging", {mains("1\n"), battery("Charging\n")}, false},
        FolderCase{"LaptopFull", {mains("1\n"), battery("Full\n")}, false},
        FolderCase{"LaptopHeldBelowFull", {mains("1\n"), battery("Not charging\n")}, false},
        FolderCase{"DischargingUnderLoadWithTheChargerIn", {mains("1\n"), battery("Discharging\n")}, false},
        FolderCase{"UsbCChargerIn",
                   {battery("Discharging\n"), {u"ucsi-source-psy-1"_s, {{u"type"_s, "USB\n"}, {u"online"_s, "1\n"}}}},
                   false},
        FolderCase{"NoChargerEntry", {battery("Discharging\n")}, true},
        FolderCase{"SecondBatteryDischarging",
                   {mains("0\n"), battery("Unknown\n"), battery("Discharging\n", u"BAT1"_s)},
                   true},
        FolderCase{"MouseBatteryOnly",
                   {mains("1\n"),
                    {u"hidpp_battery_0"_s,
                     {{u"type"_s, "Battery\n"}, {u"scope"_s, "Device\n"}, {u"status"_s, "Discharging\n"}}}},
                   false},
        FolderCase{"UpsOnItsBattery", {{u"ups"_s, {{u"type"_s, "UPS\n"}, {u"status"_s, "Discharging\n"}}}}, true},
        FolderCase{"BatteryWithoutScope",
                   {{u"BAT0"_s, {{u"type"_s, "Battery\n"}, {u"status"_s, "Discharging"}}}, mains("0")},
                   true},
        FolderCase{"GarbageAttributes",
                   {{u"x"_s, {{u"type"_s, "\xff\xfe\x00"}, {u"status"_s, "Discharging\n"}}},
                    {u"BAT0"_s, {{u"type"_s, "Battery\n"}, {u"status"_s, "discharging!!\n"}}}},
                   false},
        FolderCase{"NoTypeFile", {{u"BAT0"_s, {{u"status"_s, "Discharging\n"}}}}, false}),
    CaseName());

TEST(PowerSupplyFolderShape, MissingFolderAndUnreadableEntries)
{
    const QTemporaryDir folder;
    // A folder that does not exist gives the same answer as an empty one: not on battery.
    EXPECT_FALSE(PowerMonitor::readOnBattery(folder.filePath(u"missing"_s)));
    // A status that cannot be read as a file.
    writeSupplies(folder.path(), {mains("0\n"), {u"BAT0"_s, {{u"type"_s, "Battery\n"}}}});
    // A folder in the place of the status file makes reading fail for every user, whereas removed
    // permissions would not stop root. The expected false also shows that an offline charger alone
    // does not mean running on battery.
    ASSERT_TRUE(QDir(folder.filePath(u"BAT0"_s)).mkpath(u"status"_s));
    EXPECT_FALSE(PowerMonitor::readOnBattery(folder.path()));
}

TEST(PowerSupplyFolderShape, EntriesLinkedFromElsewhereAsInSysfs)
{
    const QTemporaryDir root;
    const QString devices = root.filePath(u"devices"_s);
    const QString classFolder = root.filePath(u"power_supply"_s);
    writeSupplies(devices, {mains("0\n"), battery("Discharging\n")});
    ASSERT_TRUE(QDir().mkpath(classFolder));
    for (const QString &name : {u"AC"_s, u"BAT0"_s})
        ASSERT_TRUE(QFile::link(QDir(devices).filePath(name), QDir(classFolder).filePath(name)));
    // The class folder holds nothing but links. A listing that skipped them would find no supplies
    // and answer false, so true proves that they are followed.
    EXPECT_TRUE(PowerMonitor::readOnBattery(classFolder));
}

// ---- Without UPower: the folder every 60 s ----

TEST(PowerMonitorWithoutBus, ReadsTheFolderAtOnceAndEverySixtySeconds)
{
    const QTemporaryDir folder;
    writeSupplies(folder.path(), {mains("1\n"), battery("Charging\n")});
    FakeClock clock;
    // With no bus to ask, the source is settled and the folder read inside the constructor; the
    // checks below run without any turn of the event loop.
    const PowerMonitor monitor(PrivateSessionBus::unreachable(), clock, folder.path());
    EXPECT_EQ(monitor.source(), PowerMonitor::Source::PowerSupplyFiles);
    EXPECT_FALSE(monitor.onBattery());
    // Attached after construction, so it counts later changes only and not the starting value.
    QSignalSpy changes(&monitor, &PowerMonitor::onBatteryChanged);

    writeSupplies(folder.path(), {mains("0\n"), battery("Discharging\n")}); // unplugged
    // The two steps pin the boundary: at 59 s the files already say battery but the old value
    // stands, and at 60 s the reading picks it up.
    clock.advance(59s);
    EXPECT_FALSE(monitor.onBattery());
    clock.advance(1s);
    EXPECT_TRUE(monitor.onBattery());
    clock.advance(120s); // nothing changed: nothing published
    writeSupplies(folder.path(), {mains("1\n"), battery("Charging\n")}); // plugged back in
    clock.advance(60s);
    EXPECT_FALSE(monitor.onBattery());
    // Readings fall at 60, 120, 180 and 240 s and give true, true, true, false. Only the first and
    // the last differ from the value before them, hence two signals.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

TEST(PowerMonitorWithoutBus, StartsOnBatteryWhenTheFolderSaysSo)
{
    const QTemporaryDir folder;
    writeSupplies(folder.path(), {battery("Discharging\n")});
    FakeClock clock;
    const PowerMonitor monitor(PrivateSessionBus::unreachable(), clock, folder.path());
    EXPECT_TRUE(monitor.onBattery());
    // Reads through the meta-object as well, so the value must be there under its property name
    // and not only through the C++ getter.
    EXPECT_TRUE(monitor.property("onBattery").toBool());
}

// ---- UPower on a bus of the test's own ----

// A stand-in for UPower's daemon object: answers the "OnBattery" property, sends its change
// signal, and can hold its answers back, answer with something else, or leave the bus.
class FakeUPower : public QDBusVirtualObject
{
public:
    FakeUPower(const QDBusConnection &bus, bool onBattery) : m_bus(bus), m_answer(onBattery)
    {
        // The object goes up before the name, so whoever sees the name appear finds something
        // there to answer. If the object cannot be registered, the name is not claimed.
        m_registered = m_bus.registerVirtualObject(upowerPath, this) && m_bus.registerService(upowerService);
    }
    // Destroying the fake is enough to make UPower vanish from the bus; tests rely on this when
    // they reset the pointer.
    ~FakeUPower() override { leave(); }
    FakeUPower(const FakeUPower &) = delete;
    FakeUPower &operator=(const FakeUPower &) = delete;

    bool isRegistered() const { return m_registered; }
    // Counts every "Get" that arrived, including those refused or still held back, so a test can
    // tell that a question was asked before it is answered.
    int getCalls() const { return m_getCalls; }

    // What "Get" answers from now on; a bool unless a test wants otherwise.
    void setAnswer(const QVariant &answer) { m_answer = answer; }
    // Answers without the variant wrapper the property interface calls for.
    void setAnswerUnwrapped(bool unwrapped) { m_unwrapped = unwrapped; }
    // Wins over the unwrapped form when both are set.
    void setRefuse(bool refuse) { m_refuse = refuse; }
    // Held replies are built when the question arrives, so a later setAnswer() does not alter
    // those already waiting.
    void setHoldAnswers(bool hold) { m_hold = hold; }
    void releaseAnswers()
    {
        m_hold = false;
        // The list is emptied as it is taken, so a second release cannot send the same reply
        // twice.
        for (const QDBusMessage &reply : std::exchange(m_held, {}))
            m_bus.send(reply);
    }

    // Changes the property and says so with its value, as UPower does.
    void change(bool onBattery)
    {
        // Stored before the signal goes out, so a "Get" prompted by the signal gives the same
        // value.
        m_answer = onBattery;
        announce({{u"OnBattery"_s, onBattery}}, {});
    }
    // `changed` carries names with values, `invalidated` only names whose new value has to be
    // asked for. Sent from the service's own connection, so the bus marks it as coming from the
    // owner of the UPower name.
    void announce(const QVariantMap &changed, const QStringList &invalidated)
    {
        QDBusMessage signal = QDBusMessage::createSignal(upowerPath, propertiesInterface, u"PropertiesChanged"_s);
        signal << upowerInterface << changed << invalidated;
        m_bus.send(signal);
    }
    // Sends any message from the service's connection.
    void send(const QDBusMessage &message) { m_bus.send(message); }
    // May be called more than once; the destructor calls it again after an explicit leave. The
    // name is given up before the object, the reverse of the constructor, so the name never stands
    // without an object behind it.
    void leave()
    {
        if (!m_registered)
            return;
        m_registered = false;
        m_bus.unregisterService(upowerService);
        m_bus.unregisterObject(upowerPath);
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        // Returning false hands the message back to Qt as not handled. The property name asked for
        // is not looked at: any "Get" on this interface receives the current answer.
        if (message.interface() != propertiesInterface || message.member() != u"Get"_s)
            return false;
        ++m_getCalls;
        // One of three replies: an error, the bare value (a D-Bus boolean for a bool), or the
        // value inside a D-Bus variant, which is the form a "Get" caller expects.
        QDBusMessage reply;
        if (m_refuse)
            reply = message.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s, u"no power information"_s);
        else if (m_unwrapped)
            reply = message.createReply(m_answer);
        else
            reply = message.createReply(QVariant::fromValue(QDBusVariant(m_answer)));
        if (m_hold)
            m_held.append(reply);
        else
            m_bus.send(reply);
        // True even when the reply is held: the message counts as handled, so Qt sends no error of
        // its own and the caller's question stays open.
        return true;
    }

private:
    // A QDBusConnection is a handle, so this copy speaks over the same connection, with the same
    // unique name, as the one passed in.
    QDBusConnection m_bus;
    bool m_registered = false;
    QVariant m_answer;
    bool m_unwrapped = false;
    bool m_refuse = false;
    bool m_hold = false;
    QList<QDBusMessage> m_held;
    int m_getCalls = 0;
};

// Returns once every message that `sender` sent before now has reached `receiver` and has
// been handled: the bus keeps each connection's order, and a call's answer comes after what
// was routed before it.
void settle(const QDBusConnection &sender, const QDBusConnection &receiver)
{
    // GetId is answered by the bus daemon itself, so it works on any connection whether or not a
    // service is present.
    const QDBusMessage ping = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                             u"org.freedesktop.DBus"_s, u"GetId"_s);
    // The order matters. The sender's answer shows that the daemon has dealt with all it sent
    // earlier; only then does the receiver's answer come behind those messages. Swapped, the
    // receiver could be answered before the message was routed.
    sender.call(ping);
    receiver.call(ping);
    // Messages that have arrived are delivered to their slots as events, so the queue is worked
    // off before the caller checks the outcome.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool waitFor(const std::function<bool()> &condition)
{
    // 5000 ms is the limit, not a fixed delay: the event loop runs until the condition holds, and
    // false means that it never did.
    return QTest::qWaitFor(condition, 5000);
}

class PowerMonitorUPower : public testing::Test
{
protected:
    void SetUp() override
    {
        // The connections below are opened while the fixture is constructed, before this check; a
        // bus that did not start stops the test here with its own error text.
        ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
        // The files say the opposite of what UPower will say, so it shows which one is used.
        writeSupplies(folder.path(), {mains("0\n"), battery("Discharging\n")});
    }

    // The spy misses anything published inside the constructor but sees all that comes through the
    // event loop later. The monitor belongs to the test body and so is destroyed before the clock,
    // folder and bus of the fixture that it was given.
    std::unique_ptr<PowerMonitor> startMonitor()
    {
        auto monitor = std::make_unique<PowerMonitor>(monitorBus, clock, folder.path());
        spy = std::make_unique<QSignalSpy>(monitor.get(), &PowerMonitor::onBatteryChanged);
        return monitor;
    }

    // Waits for the source rather than the value, because an answer of false looks just like the
    // value held before any answer.
    static bool upowerAnswered(const PowerMonitor &monitor)
    {
        return waitFor([&] { return monitor.source() == PowerMonitor::Source::UPower; });
    }

    // Declared first because both connections are opened from it; members are built in this order
    // and destroyed in reverse.
    PrivateSessionBus bus;
    QTemporaryDir folder;
    FakeClock clock;
    // Service and monitor have separate connections, so each has its own unique name and messages
    // pass through the bus as they would between two processes.
    QDBusConnection serviceBus = bus.connect();
    QDBusConnection monitorBus = bus.connect();
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(PowerMonitorUPower, FollowsTheChangeSignalAndPublishesOnlyChanges)
{
    FakeUPower upower(serviceBus, false);
    ASSERT_TRUE(upower.isRegistered());
    const auto monitor = startMonitor();
    ASSERT_TRUE(upowerAnswered(*monitor));
    EXPECT_FALSE(monitor->onBattery());
    EXPECT_EQ(clock.pendingCount(), 0); // no reading of the files while UPower answers

    upower.change(true); // unplugged
    ASSERT_TRUE(waitFor([&] { return monitor->onBattery(); }));
    upower.change(true); // repeated without a change
    upower.change(true);
    upower.change(false); // plugged back in
    // Signals from one connection arrive in order, so once false is seen, the repeated trues have
    // been handled too. A spy count of 2 therefore proves that they were not published.
    ASSERT_TRUE(waitFor([&] { return !monitor->onBattery(); }));
    ASSERT_EQ(spy->size(), 2);
    EXPECT_TRUE(spy->at(0).at(0).toBool());
    EXPECT_FALSE(spy->at(1).at(0).toBool());
    // Only the starting question: the values in the signals were used directly, without asking
    // again.
    EXPECT_EQ(upower.getCalls(), 1);
}

TEST_F(PowerMonitorUPower, StartsFromUPowersAnswer)
{
    FakeUPower upower(serviceBus, true);
    const auto monitor = startMonitor();
    ASSERT_TRUE(waitFor([&] { return monitor->onBattery(); }));
    // The files say battery as well, so the value alone would not show where it came from; the
    // source does.
    EXPECT_EQ(monitor->source(), PowerMonitor::Source::UPower);
}

TEST_F(PowerMonitorUPower, NeverWaitsForUPowersAnswer)
{
    FakeUPower upower(serviceBus, true);
    upower.setHoldAnswers(true);
    const auto monitor = startMonitor();
    // Constructed and back in the event loop while the question is still open.
    ASSERT_TRUE(waitFor([&] { return upower.getCalls() == 1; }));
    // Neither source has been used yet: the files would give true, UPower's answer is held, and
    // the monitor reports false until it comes.
    EXPECT_EQ(monitor->source(), PowerMonitor::Source::Waiting);
    EXPECT_FALSE(monitor->onBattery());
    upower.releaseAnswers();
    ASSERT_TRUE(waitFor([&] { return monitor->onBattery(); }));
    EXPECT_EQ(monitor->source(), PowerMonitor::Source::UPower);
}

TEST_F(PowerMonitorUPower, AsksAgainWhenTheValueIsOnlyDeclaredChanged)
{
    FakeUPower upower(serviceBus, false);
    const auto monitor = startMonitor();
    ASSERT_TRUE(upowerAnswered(*monitor));
    // Changes the answer silently. The announcement that follows names the property without a
    // value, so only a second "Get" can bring the monitor to true.
    upower.setAnswer(true);
    upower.announce({}, {u"OnBattery"_s});
    ASSERT_TRUE(waitFor([&] { return monitor->onBattery(); }));
    EXPECT_EQ(upower.getCalls(), 2);
}

TEST_F(PowerMonitorUPower, WithoutUPowerReadsTheFiles)
{
    const auto monitor = startMonitor();
    ASSERT_TRUE(waitFor([&] { return monitor->source() == PowerMonitor::Source::PowerSupplyFiles; }));
    // True can only come from the files here, as nothing on this bus owns the UPower name.
    EXPECT_TRUE(monitor->onBattery());
    writeSupplies(folder.path(), {mains("1\n"), battery("Charging\n")});
    clock.advance(PowerMonitor::pollInterval);
    EXPECT_FALSE(monitor->onBattery());
}

TEST_F(PowerMonitorUPower, UPowerLeavingHandsOverToTheFilesAndItsReturnTakesOver)
{
    auto upower = std::make_unique<FakeUPower>(serviceBus, false);
    const auto monitor = startMonitor();
    ASSERT_TRUE(upowerAnswered(*monitor));

    upower.reset(); // leaves the bus
    ASSERT_TRUE(waitFor([&] { return monitor->source() == PowerMonitor::Source::PowerSupplyFiles; }));
    EXPECT_TRUE(monitor->onBattery()); // the files, read at once

    // A new connection has a new unique name, as a restarted daemon would. The monitor must accept
    // signals from this new owner, which the last change in this test checks.
    const QDBusConnection restartedBus = bus.connect();
    FakeUPower restarted(restartedBus, false);
    ASSERT_TRUE(restarted.isRegistered());
    // The files still say battery, so a false value can only come from the returned service.
    ASSERT_TRUE(waitFor([&] { return !monitor->onBattery(); }));
    EXPECT_EQ(monitor->source(), PowerMonitor::Source::UPower);
    clock.advance(10 * PowerMonitor::pollInterval); // the files, still saying battery, are no longer read
    EXPECT_FALSE(monitor->onBattery());

    restarted.change(true);
    ASSERT_TRUE(waitFor([&] { return monitor->onBattery(); }));
}

struct AnswerCase
{
    const char *name;
    // Runs before the monitor is created, so its very first question already meets the bad answer.
    std::function<void(FakeUPower &)> setUp;
};

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

// PowerMonitorUPower already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PowerMonitorBadAnswer : public PowerMonitorUPower, public testing::WithParamInterface<AnswerCase>
{ };

TEST_P(PowerMonitorBadAnswer, FallsBackToTheFiles)
{
    FakeUPower upower(serviceBus, false);
    GetParam().setUp(upower);
    const auto monitor = startMonitor();
    ASSERT_TRUE(waitFor([&] { return monitor->source() == PowerMonitor::Source::PowerSupplyFiles; }));
    EXPECT_TRUE(monitor->onBattery());
    // Signals of a UPower that could not answer are not trusted either.
    upower.change(false);
    // The expected outcome is that nothing changes, which leaves no condition to wait for. After
    // settling, the signal has been delivered and the value can be checked.
    settle(serviceBus, monitorBus);
    EXPECT_TRUE(monitor->onBattery());
}

// QVariant would convert both the text "yes" and the number 1 to true, so these cases require the
// type to be checked, not just the value converted. NotWrapped carries a proper bool and lacks
// only the variant around it.
INSTANTIATE_TEST_SUITE_P(Table, PowerMonitorBadAnswer,
                         testing::Values(AnswerCase{"Error", [](FakeUPower &upower) { upower.setRefuse(true); }},
                                         AnswerCase{"Text", [](FakeUPower &upower) { upower.setAnswer(u"yes"_s); }},
                                         AnswerCase{"Number", [](FakeUPower &upower) { upower.setAnswer(1); }},
                                         AnswerCase{"NotWrapped",
                                                    [](FakeUPower &upower) {
                                                        upower.setAnswer(true);
                                                        upower.setAnswerUnwrapped(true);
                                                    }}),
                         CaseName());

struct ForeignCase
{
    const char *name;
    // Receives both connections' ends, so a case can send as an outsider or as the real UPower
    // with odd contents.
    std::function<void(const QDBusConnection &stranger, FakeUPower &upower)> send;
};

void PrintTo(const ForeignCase &c, std::ostream *os)
{
    *os << c.name;
}

class PowerMonitorForeignMessage : public PowerMonitorUPower, public testing::WithParamInterface<ForeignCase>
{ };

TEST_P(PowerMonitorForeignMessage, ChangesNothing)
{
    FakeUPower upower(serviceBus, false);
    const auto monitor = startMonitor();
    ASSERT_TRUE(upowerAnswered(*monitor));
    // A third connection that does not own the UPower name; the bus stamps each message with its
    // true sender, whatever the message claims.
    const QDBusConnection stranger = bus.connect();
    GetParam().send(stranger, upower);
    // Order is kept per connection only, and a case may have sent from either one, so both are
    // settled before checking.
    settle(stranger, monitorBus);
    settle(serviceBus, monitorBus);
    EXPECT_FALSE(monitor->onBattery());
    EXPECT_EQ(monitor->source(), PowerMonitor::Source::UPower);
    EXPECT_EQ(spy->size(), 0);
    // A monitor that had believed UPower gone would have scheduled a reading of the files; nothing
    // waiting on the clock shows that it did not.
    EXPECT_EQ(clock.pendingCount(), 0);
}

// Takes the arguments raw, unlike announce(), so a case can give the wrong interface or the wrong
// types.
QDBusMessage propertiesChanged(const QList<QVariant> &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(upowerPath, propertiesInterface, u"PropertiesChanged"_s);
    signal.setArguments(arguments);
    return signal;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PowerMonitorForeignMessage,
    testing::Values(
        ForeignCase{
            "ChangeFromAnotherSender",
            [](const QDBusConnection &stranger, FakeUPower &) {
                // Path, interface and contents match a genuine change; the sender is the only
                // difference.
                stranger.send(propertiesChanged({upowerInterface, QVariantMap{{u"OnBattery"_s, true}}, QStringList()}));
            }},
        ForeignCase{"DepartureForgedByAnotherSender",
                    [](const QDBusConnection &stranger, FakeUPower &) {
                        // Genuine NameOwnerChanged signals come from the bus daemon; this one has
                        // the same path, interface and member but the stranger's sender name.
                        QDBusMessage signal = QDBusMessage::createSignal(
                            u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"NameOwnerChanged"_s);
                        signal << upowerService << u":1.1"_s << QString();
                        stranger.send(signal);
                    }},
        ForeignCase{"ValueAsText",
                    [](const QDBusConnection &, FakeUPower &upower) {
                        // From the right sender, but the value is text. QVariant would turn "true"
                        // into a true bool, so a plain conversion would wrongly switch the monitor
                        // to battery.
                        upower.announce({{u"OnBattery"_s, u"true"_s}}, {});
                    }},
        ForeignCase{"AnotherInterface",
                    [](const QDBusConnection &, FakeUPower &upower) {
                        // Sender, path and property name are right; only the first argument tells
                        // that the change belongs to another interface.
                        upower.send(propertiesChanged(
                            {u"org.freedesktop.UPower.Device"_s, QVariantMap{{u"OnBattery"_s, true}}, QStringList()}));
                    }},
        ForeignCase{"WrongArguments",
                    [](const QDBusConnection &, FakeUPower &upower) {
                        // The first argument is right, but a string and a bool stand where the map
                        // of changes and the list of names belong.
                        upower.send(propertiesChanged({upowerInterface, u"OnBattery"_s, true}));
                    }}),
    CaseName());

} // namespace
