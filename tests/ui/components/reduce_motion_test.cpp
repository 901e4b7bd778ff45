// Reduced motion: the environment variable, the desktop's settings as the portal reports them
// (and their changes), KDE's kdeglobals file, which source wins, and the program's override.
#include "ui/components/reduce_motion.h"

#include "held_fifo.h"
#include "log_capture.h"
#include "private_session_bus.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <limits>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The bus names and keys that the fake portal below serves. The two settings point opposite ways:
// GNOME's is a switch that is true while animations run, KDE's is a multiplier of their duration,
// where 0 means they take no time.
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString gnome = u"org.gnome.desktop.interface"_s;
const QString animations = u"enable-animations"_s;
const QString kde = u"org.kde.kdeglobals.KDE"_s;
const QString factor = u"AnimationDurationFactor"_s;

// Spells out the three possible answers for failure messages; no answer is different from full
// motion, because it lets the next source decide.
std::string describe(const std::optional<bool> &value)
{
    return value ? (*value ? "reduce" : "full motion") : "no answer";
}

// ---- Pure readings ----

struct EnvironmentCase
{
    const char *value;
    std::optional<bool> reduce;
};

// The input itself names the case; the quotes make blanks and the empty string visible.
void PrintTo(const EnvironmentCase &c, std::ostream *os)
{
    *os << '"' << c.value << "\" -> " << describe(c.reduce);
}

class ReduceMotionEnvironment : public testing::TestWithParam<EnvironmentCase>
{ };

TEST_P(ReduceMotionEnvironment, ReadsOneOrZero)
{
    EXPECT_EQ(ReduceMotion::parseEnvironment(GetParam().value), GetParam().reduce);
}

// Blanks around the word and its case do not matter, so " TRUE\n" counts as on. An empty or
// unknown value such as "2" is no answer rather than "off".
INSTANTIATE_TEST_SUITE_P(Table, ReduceMotionEnvironment,
                         testing::Values(EnvironmentCase{"1", true}, EnvironmentCase{"0", false},
                                         EnvironmentCase{" TRUE\n", true}, EnvironmentCase{"off", false},
                                         EnvironmentCase{"yes", true}, EnvironmentCase{"no", false},
                                         EnvironmentCase{"", std::nullopt}, EnvironmentCase{"2", std::nullopt},
                                         EnvironmentCase{"maybe", std::nullopt}));

struct ValueCase
{
    const char *name;
    QVariant value;
    std::optional<bool> reduce;
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReduceMotionGnome : public testing::TestWithParam<ValueCase>
{ };

// The answer is the setting turned around: animations switched off mean that motion is reduced.
TEST_P(ReduceMotionGnome, ReducesWhenAnimationsAreOff)
{
    EXPECT_EQ(ReduceMotion::fromEnableAnimations(GetParam().value), GetParam().reduce);
}

// Only a real boolean counts, plain or wrapped in a D-Bus variant. QVariant would readily convert
// the text "false" and the number 0 to a boolean, so the type has to be checked before the value
// is read.
INSTANTIATE_TEST_SUITE_P(Table, ReduceMotionGnome,
                         testing::Values(ValueCase{"off", false, true}, ValueCase{"on", true, false},
                                         ValueCase{"wrapped", QVariant::fromValue(QDBusVariant(false)), true},
                                         ValueCase{"text", u"false"_s, std::nullopt},
                                         ValueCase{"number", 0, std::nullopt},
                                         ValueCase{"nothing", QVariant(), std::nullopt}));

class ReduceMotionKde : public testing::TestWithParam<ValueCase>
{ };

// Only a factor of exactly zero reduces motion; a slower desktop, at 2.5, still animates.
TEST_P(ReduceMotionKde, ReducesWhenAnimationsTakeNoTime)
{
    EXPECT_EQ(ReduceMotion::fromAnimationDurationFactor(GetParam().value), GetParam().reduce);
}

// Numbers and numeric text are both accepted, with blanks trimmed. The boolean false would convert
// to 0 and be taken for "instant", so it must be refused by its type; negative factors and NaN
// have no meaning as a duration and give no answer.
INSTANTIATE_TEST_SUITE_P(
    Table, ReduceMotionKde,
    testing::Values(ValueCase{"zero", 0.0, true}, ValueCase{"normal", 1.0, false}, ValueCase{"slower", 2.5, false},
                    ValueCase{"whole zero", 0, true}, ValueCase{"zero as text", u"0"_s, true},
                    ValueCase{"text with blanks", u" 0.5 "_s, false},
                    ValueCase{"wrapped", QVariant::fromValue(QDBusVariant(0.0)), true},
                    ValueCase{"words", u"instant"_s, std::nullopt}, ValueCase{"negative", -1.0, std::nullopt},
                    ValueCase{"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                    ValueCase{"bool", false, std::nullopt}, ValueCase{"nothing", QVariant(), std::nullopt}));

struct FileCase
{
    const char *name;
    QByteArray contents;
    std::optional<bool> reduce;
};

void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.name;
}

// Writes the contents into the given folder and returns the path. The folder must outlive the
// path's use, since QTemporaryDir deletes its contents when it is destroyed. A failed write marks
// the test as failed but still returns the path.
QString writeFile(const QTemporaryDir &folder, const QByteArray &contents)
{
    const QString path = folder.filePath(u"kdeglobals"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    // The local file is closed, and so flushed, on return, before a caller can have the path read.
    return path;
}

class ReduceMotionKdeGlobals : public testing::TestWithParam<FileCase>
{ };

TEST_P(ReduceMotionKdeGlobals, ReadsTheFactorOfTheKdeGroup)
{
    QTemporaryDir folder;
    EXPECT_EQ(ReduceMotion::readKdeGlobals(writeFile(folder, GetParam().contents)), GetParam().reduce);
}

// In KDE's format a [$i] suffix locks an entry or a group without being part of its name, so it
// must be skipped, whereas [KDE][Sub] is a different group from [KDE]. The junk case passes its
// length explicitly because its first byte is a NUL, which would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(
    Table, ReduceMotionKdeGlobals,
    testing::Values(
        FileCase{"instant", "[General]\nColorScheme=BreezeDark\n\n[KDE]\nAnimationDurationFactor=0\n", true},
        FileCase{"half speed", "[KDE]\nSingleClick=false\nAnimationDurationFactor=0.5\n", false},
        FileCase{"locked entry", "[KDE]\nAnimationDurationFactor[$i]=0\n", true},
        FileCase{"locked group", "[KDE][$i]\nAnimationDurationFactor=0\n", true},
        FileCase{"windows line ends", "[KDE]\r\nAnimationDurationFactor = 0\r\n", true},
        FileCase{"other group", "[General]\nAnimationDurationFactor=0\n[KDE]\nSingleClick=true\n", std::nullopt},
        FileCase{"subgroup", "[KDE][Sub]\nAnimationDurationFactor=0\n", std::nullopt},
        FileCase{"no entry", "[KDE]\nSingleClick=true\n", std::nullopt},
        FileCase{"garbled value", "[KDE]\nAnimationDurationFactor=fast\n", std::nullopt},
        FileCase{"binary junk", QByteArray("\0\xff[KDE\n=\x01", 10), std::nullopt},
        FileCase{"empty", "", std::nullopt}));

TEST(ReduceMotionKdeGlobalsFile, MissingFileHasNoAnswer)
{
    QTemporaryDir folder;
    EXPECT_EQ(ReduceMotion::readKdeGlobals(folder.filePath(u"absent"_s)), std::nullopt);
    // An empty path means there is no file to look for, and is answered like a missing one.
    EXPECT_EQ(ReduceMotion::readKdeGlobals(QString()), std::nullopt);
}

// A FIFO in the file's place is never opened, which would wait for a writer for ever: one line,
// and no answer, as without the file.
TEST(ReduceMotionKdeGlobalsFile, FifoIsNotOpened)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"kdeglobals"_s);
    HeldFifo fifo(path);
    ASSERT_TRUE(fifo.isValid());
    // Capturing starts before the read, so that the line it logs is caught.
    LogCapture log("com.caldrumwerk.fennerwhisk.motion");
    EXPECT_EQ(ReduceMotion::readKdeGlobals(path), std::nullopt);
    // Comparing the whole list also shows that nothing else was logged.
    EXPECT_EQ(log.lines(), QStringList{u"KDE settings "_s + path + u" not read: it is not a regular file"_s});
}

// ---- Which source wins (no session bus) ----

struct SourceCase
{
    const char *name;
    QByteArray environment;
    // No value means that the file does not exist, which is not the same as an empty file.
    std::optional<QByteArray> kdeGlobals;
    bool reduce;
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReduceMotionSources : public testing::TestWithParam<SourceCase>
{ };

// The bus cannot be reached here, so the portal has no say, and the answer must be there as soon
// as the object is constructed.
TEST_P(ReduceMotionSources, EnvironmentBeforeDesktopBeforeFullMotion)
{
    const SourceCase c = GetParam();
    QTemporaryDir folder;
    const QString path = c.kdeGlobals ? writeFile(folder, *c.kdeGlobals) : folder.filePath(u"absent"_s);
    const ReduceMotion motion(PrivateSessionBus::unreachable(), c.environment, path);
    EXPECT_EQ(motion.isEnabled(), c.reduce);
}

const QByteArray kdeInstant = "[KDE]\nAnimationDurationFactor=0\n";
const QByteArray kdeNormal = "[KDE]\nAnimationDurationFactor=1\n";

// The environment is asked first: "0" keeps full motion even though the file says instant. "maybe"
// and blanks give no answer, so the file is asked next, and its factor of 0 reduces motion. If
// nothing answers, motion is full.
INSTANTIATE_TEST_SUITE_P(Table, ReduceMotionSources,
                         testing::Values(SourceCase{"nothing says", "", std::nullopt, false},
                                         SourceCase{"kde instant", "", kdeInstant, true},
                                         SourceCase{"kde normal", "", kdeNormal, false},
                                         SourceCase{"environment on", "1", kdeNormal, true},
                                         SourceCase{"environment off", "0", kdeInstant, false},
                                         SourceCase{"bad environment is ignored", "maybe", kdeInstant, true},
                                         SourceCase{"blank environment is unset", "  ", kdeInstant, true}));

TEST(ReduceMotionOverride, WinsUntilWithdrawnAndSaysWhenTheAnswerChanges)
{
    // The environment's "0" gives a known answer, full motion, to fall back on once the override
    // is gone.
    ReduceMotion motion(PrivateSessionBus::unreachable(), "0", QString());
    QSignalSpy changed(&motion, &ReduceMotion::enabledChanged);
    // The override agrees with the answer already in force, so no signal is due even though the
    // deciding source has changed.
    motion.setOverride(false);
    EXPECT_EQ(changed.count(), 0);
    motion.setOverride(true);
    EXPECT_TRUE(motion.isEnabled());
    // Withdrawing the override hands the decision back to the environment, so the answer drops to
    // false and is signalled.
    motion.setOverride(std::nullopt);
    EXPECT_FALSE(motion.isEnabled());
    // This has to be an assertion that stops the test, since the lines after it index both
    // recorded signals.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toBool(), true);
    EXPECT_EQ(changed.at(1).at(0).toBool(), false);
}

TEST(ReduceMotionShared, ProgramOverrideIsWhatEveryoneReads)
{
    ReduceMotion::shared().setOverride(true);
    EXPECT_TRUE(ReduceMotion::enabled());
    ReduceMotion::shared().setOverride(false);
    EXPECT_FALSE(ReduceMotion::enabled());
    // The shared object lives as long as the program, so the override is withdrawn here; otherwise
    // tests running later in the same process would inherit it.
    ReduceMotion::shared().setOverride(std::nullopt);
}

// ---- The settings portal on a bus of the test's own ----

// A stand-in for the desktop portal's settings interface: answers ReadAll with the groups the
// test sets (only those asked for) and sends SettingChanged.
class FakePortal : public QDBusVirtualObject
{
public:
    explicit FakePortal(const QDBusConnection &bus) : m_bus(bus)
    {
        // The object is registered before the name is claimed, so whoever sees the name on the bus
        // also finds the object behind it.
        m_registered = m_bus.registerVirtualObject(portalPath, this) && m_bus.registerService(portalService);
    }
    ~FakePortal() override
    {
        if (!m_registered)
            return;
        // Taken down in the reverse order: the name goes before the object it leads to.
        m_bus.unregisterService(portalService);
        m_bus.unregisterObject(portalPath);
    }
    FakePortal(const FakePortal &) = delete;
    FakePortal &operator=(const FakePortal &) = delete;

    bool isRegistered() const { return m_registered; }

    // Stores a value silently, for what ReadAll will report; change() stores it and also sends the
    // signal.
    void set(const QString &group, const QString &key, const QVariant &value) { m_groups[group][key] = value; }
    void change(const QString &group, const QString &key, const QVariant &value)
    {
        set(group, key, value);
        m_bus.send(changeSignal(group, key, value));
    }
    // Static and independent of a connection, so that a test can send the very same signal from a
    // connection that does not own the portal's name.
    static QDBusMessage changeSignal(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, u"SettingChanged"_s);
        // The value travels as a D-Bus variant behind two strings, so the argument's type stays
        // the same whatever it holds.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        return signal;
    }

    QString introspect(const QString &) const override { return {}; }

    // Called by Qt for messages to the registered path. Returning false marks the message as not
    // handled, so only ReadAll of the settings interface gets an answer from here.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.interface() != settingsInterface || message.member() != u"ReadAll"_s)
            return false;
        // Without arguments value(0) is an invalid variant and the list is empty, so the reply is
        // an empty map.
        const QStringList wanted = message.arguments().value(0).toStringList();
        QDBusArgument groups;
        // The key and value types are declared up front, so even a map without entries has its
        // full D-Bus type.
        groups.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QVariantMap>());
        for (auto group = m_groups.cbegin(); group != m_groups.cend(); ++group) {
            // Group names are matched whole and unrequested ones left out, so a reader that
            // forgets to ask for a group does not get it by luck.
            if (!wanted.contains(group.key()))
                continue;
            groups.beginMapEntry();
            groups << group.key() << group.value();
            groups.endMapEntry();
        }
        groups.endMap();
        // The reply is sent by hand, as a virtual object has no return value for Qt to send.
        m_bus.send(message.createReply(QVariant::fromValue(groups)));
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QMap<QString, QVariantMap> m_groups;
};

// Returns once everything `sender` sent before now has been handled by `receiver`'s side.
void settle(const QDBusConnection &sender, const QDBusConnection &receiver)
{
    // A harmless call that the bus daemon answers itself. The daemon takes one connection's
    // messages in order, so once the sender's call has returned, its earlier signals have been
    // passed on. The receiver's reply then comes in behind those signals, so they have arrived
    // when the second call returns.
    const QDBusMessage ping = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                             u"org.freedesktop.DBus"_s, u"GetId"_s);
    sender.call(ping);
    receiver.call(ping);
    // Arrived signals still wait as events for the objects that listen, so they are delivered
    // here, before the test looks at the result.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class ReduceMotionPortal : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a bus.
    void SetUp() override { ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString(); }

    // Creates the object under test and the spy on its signal. The portal's answer arrives through
    // the event loop, which does not run in here, so the spy is in place before it can be
    // recorded. A test must set up its portal and first values before calling this.
    std::unique_ptr<ReduceMotion> start(const QByteArray &environment = {}, const QString &kdeGlobals = {})
    {
        auto motion = std::make_unique<ReduceMotion>(motionBus, environment, kdeGlobals);
        spy = std::make_unique<QSignalSpy>(motion.get(), &ReduceMotion::enabledChanged);
        return motion;
    }

    // Whether the question to the portal has been answered (or has failed).
    static bool answered(const ReduceMotion &motion)
    {
        // The question is pending while the object has a call watcher as a child, so the wait ends
        // when none is left. It returns false after 5 seconds, and running the event loop
        // meanwhile is what lets the reply in.
        return QTest::qWaitFor([&] { return motion.findChildren<QDBusPendingCallWatcher *>().isEmpty(); }, 5000);
    }

    // Declared first, so that it exists before the connections opened from it below and is
    // destroyed after them.
    PrivateSessionBus bus;
    // Portal and reader use connections of their own, so messages between them go through the bus
    // as they would between two programs.
    QDBusConnection portalBus = bus.connect();
    QDBusConnection motionBus = bus.connect();
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(ReduceMotionPortal, GnomeAnimationsOffReduceMotion)
{
    FakePortal portal(portalBus);
    ASSERT_TRUE(portal.isRegistered());
    portal.set(gnome, animations, false);
    const auto motion = start();
    EXPECT_FALSE(motion->isEnabled()); // asked, not yet answered: the caller is never held up
    ASSERT_TRUE(spy->wait(5000));
    EXPECT_TRUE(motion->isEnabled());
}

TEST_F(ReduceMotionPortal, PortalAnswerReplacesTheKdeFile)
{
    QTemporaryDir folder;
    FakePortal portal(portalBus);
    // The factor is sent as text here and must still count as 1, which means full motion.
    portal.set(kde, factor, u"1"_s);
    const auto motion = start({}, writeFile(folder, "[KDE]\nAnimationDurationFactor=0\n"));
    // The file is read during construction, so its answer holds until the portal's arrives and
    // overturns it.
    EXPECT_TRUE(motion->isEnabled());
    ASSERT_TRUE(spy->wait(5000));
    EXPECT_FALSE(motion->isEnabled());
}

TEST_F(ReduceMotionPortal, FollowsChangesFromThePortalOnly)
{
    FakePortal portal(portalBus);
    portal.set(gnome, animations, true);
    portal.set(kde, factor, 1.0);
    // Both desktops start with full motion, so the first reading changes nothing and the spy stays
    // empty.
    const auto motion = start();
    ASSERT_TRUE(answered(*motion));
    EXPECT_FALSE(motion->isEnabled());

    portal.change(gnome, animations, false);
    ASSERT_TRUE(spy->wait(5000));
    EXPECT_TRUE(motion->isEnabled());

    // A value of the wrong kind keeps the last good one; so does a key nobody reads.
    portal.change(gnome, animations, u"yes"_s);
    portal.change(gnome, u"cursor-size"_s, 48);
    // No signal is expected, so there is nothing to wait for; settling proves the messages were
    // handled before the answer is checked.
    settle(portalBus, motionBus);
    EXPECT_TRUE(motion->isEnabled());

    // Somebody else on the bus claiming to be the portal is not listened to.
    const QDBusConnection impostor = bus.connect();
    // The content is identical to a genuine change and would switch reduced motion off; only the
    // sender differs.
    impostor.send(FakePortal::changeSignal(gnome, animations, true));
    settle(impostor, motionBus);
    EXPECT_TRUE(motion->isEnabled());

    // Both desktops are heard: motion stays reduced while either asks for it.
    portal.change(kde, factor, 0.0);
    // GNOME allows animations again, but KDE's factor of 0 was sent just before, so the combined
    // answer stays put and no signal is due.
    portal.change(gnome, animations, true);
    settle(portalBus, motionBus);
    EXPECT_TRUE(motion->isEnabled());
    portal.change(kde, factor, 1.0);
    ASSERT_TRUE(spy->wait(5000));
    EXPECT_FALSE(motion->isEnabled());
    // One signal when GNOME switched animations off and one when KDE's factor went back to 1;
    // everything in between left the answer as it was.
    EXPECT_EQ(spy->count(), 2);
}

TEST_F(ReduceMotionPortal, WithoutAPortalTheFileStands)
{
    QTemporaryDir folder;
    const auto motion = start({}, writeFile(folder, "[KDE]\nAnimationDurationFactor=0\n"));
    // With nobody owning the portal's name the call fails, and a failure must not wipe out what
    // the file said.
    ASSERT_TRUE(answered(*motion));
    EXPECT_TRUE(motion->isEnabled());
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(ReduceMotionPortal, EnvironmentWinsOverThePortal)
{
    FakePortal portal(portalBus);
    portal.set(gnome, animations, false);
    const auto motion = start("0");
    ASSERT_TRUE(answered(*motion));
    // Asks for reduced motion a second time, by signal, so both the first reading and later
    // changes are shown to lose to the environment.
    portal.change(gnome, animations, false);
    settle(portalBus, motionBus);
    EXPECT_FALSE(motion->isEnabled());
    EXPECT_EQ(spy->count(), 0);
}

} // namespace
