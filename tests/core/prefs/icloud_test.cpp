#include "core/prefs/icloud.h"
#include "core/prefs/icloud_synchronizer.h"

#include "core/platform/ubiquitous_store.h"
#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using namespace Prefs;
using Prefs::iCloud::DataSource;

namespace {

// Collects the mirror's log lines while alive; everything else goes to the previous handler.
class LogCapture
{
public:
    LogCapture()
    {
        const QMutexLocker lock(&s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    Q_DISABLE_COPY_MOVE(LogCapture)

    static QStringList lines()
    {
        const QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrcmp(context.category, "com.caldrumwerk.fennerwhisk.prefs.icloud") == 0) {
            const QMutexLocker lock(&s_mutex);
            s_lines.append(message);
            return;
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// Minute `n` of a fixed morning. The test clock hands out minutes 101, 102, … to the jobs, so
// every date a job writes is later than any date a test stores by hand.
QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 3, 1), QTime(8, 0), QTimeZone::utc()).addSecs(60 * minute);
}

QVariant entry(const QDateTime &sent, const QVariant &value)
{
    return QVariantList{sent, value};
}

QVariant integer(qint64 value)
{
    return QVariant::fromValue(value);
}

// Names table rows after their `name`, so ctest lists them readably.
template<class Case>
std::string caseName(const testing::TestParamInfo<Case> &info)
{
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class ICloudTest : public testing::Test
{
protected:
    ICloudTest() { iCloud::setDebug(true); }
    ~ICloudTest() override { iCloud::setDebug(false); }

    UserDefaults &suite() { return temp.suite(); }
    void settle() { QCoro::waitFor(mirror->flush()); }

    void setLocalTimestamp(const AnyKey &target, const QDateTime &when)
    {
        UserDefaults targetSuite = target.suite();
        targetSuite.set(when, target.name() + ICloudSynchronizer::timestampSuffix());
    }
    std::optional<QDateTime> localTimestamp(const AnyKey &target) const
    {
        return mirror->timestamp(target, DataSource::Local);
    }

    QStringList remoteLines() const { return LogCapture::lines().filter(u"from remote"_s); }

    LogCapture capture;
    TempSuite temp;
    UbiquitousKeyValueStore remote;
    int clockReads = 0;
    std::unique_ptr<ICloudSynchronizer> mirror =
        std::make_unique<ICloudSynchronizer>(remote, [this] { return at(100 + ++clockReads); });
    const Key<qint64> key{u"volume"_s, 1, temp.suite()};
};

// --- Which side is newer ---------------------------------------------------------------------

struct SourceCase
{
    const char *name;
    QVariant local; // what lies beside the key in the suite; invalid: nothing
    QVariant cloud; // the cloud entry; invalid: nothing
    std::optional<DataSource> expected;
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

class LatestDataSourceTest : public ICloudTest, public testing::WithParamInterface<SourceCase>
{ };

TEST_P(LatestDataSourceTest, PrefersTheStrictlyLaterLocalTimestamp)
{
    const SourceCase &c = GetParam();
    if (c.local.isValid())
        suite().set(c.local, key.name() + ICloudSynchronizer::timestampSuffix());
    if (c.cloud.isValid())
        remote.set(c.cloud, key.name());
    EXPECT_EQ(mirror->latestDataSource(key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LatestDataSourceTest,
    testing::Values(SourceCase{"neither", {}, {}, std::nullopt}, SourceCase{"only local", at(0), {}, DataSource::Local},
                    SourceCase{"only remote", {}, entry(at(0), integer(9)), DataSource::Remote},
                    SourceCase{"local later", at(1), entry(at(0), integer(9)), DataSource::Local},
                    SourceCase{"equal", at(0), entry(at(0), integer(9)), DataSource::Remote},
                    SourceCase{"remote later", at(0), entry(at(1), integer(9)), DataSource::Remote},
                    SourceCase{"remote date alone", {}, QVariantList{at(0)}, DataSource::Remote},
                    SourceCase{"remote not a list", at(0), u"garbage"_s, DataSource::Local},
                    SourceCase{"remote empty list", at(0), QVariantList{}, DataSource::Local},
                    SourceCase{"remote first element not a date", at(0), QVariantList{u"2024-03-01"_s, integer(9)},
                               DataSource::Local},
                    SourceCase{"local not a date", u"yesterday"_s, entry(at(0), integer(9)), DataSource::Remote},
                    SourceCase{"both malformed", integer(3), QVariantList{integer(3), integer(9)}, std::nullopt}),
    caseName<SourceCase>);

// --- Registering -----------------------------------------------------------------------------

enum class Outcome { Nothing, Push, Pull };

struct RegisterCase
{
    const char *name;
    bool ownValue; // false: the key still holds its default
    std::optional<QDateTime> local;
    std::optional<QDateTime> cloud;
    Outcome expected;
};

void PrintTo(const RegisterCase &c, std::ostream *os)
{
    *os << c.name;
}

class RegisterTest : public ICloudTest, public testing::WithParamInterface<RegisterCase>
{ };

TEST_P(RegisterTest, SendsOnlyOwnValuesAndPullsOnlyWhenTheCloudIsNewer)
{
    const RegisterCase &c = GetParam();
    if (c.ownValue)
        key.setValue(5);
    if (c.local)
        setLocalTimestamp(key, *c.local);
    if (c.cloud)
        remote.set(entry(*c.cloud, integer(9)), key.name());
    const QVariant cloudBefore = remote.object(key.name());

    mirror->add(key);
    EXPECT_EQ(clockReads, 0) << "a job reads the clock when it starts, not when it is queued";
    settle();

    switch (c.expected) {
    case Outcome::Nothing:
        EXPECT_EQ(clockReads, 0);
        EXPECT_EQ(key.value(), c.ownValue ? 5 : 1);
        EXPECT_EQ(remote.object(key.name()), cloudBefore);
        EXPECT_EQ(localTimestamp(key), c.local);
        break;
    case Outcome::Push:
        EXPECT_EQ(clockReads, 1);
        EXPECT_EQ(remote.object(key.name()), entry(at(101), integer(5)));
        EXPECT_EQ(localTimestamp(key), c.local);
        break;
    case Outcome::Pull:
        EXPECT_EQ(clockReads, 1);
        EXPECT_EQ(key.value(), 9);
        EXPECT_EQ(localTimestamp(key), at(101));
        EXPECT_EQ(remote.object(key.name()), cloudBefore);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RegisterTest,
                         testing::Values(RegisterCase{"default, no timestamps", false, {}, {}, Outcome::Nothing},
                                         RegisterCase{"default, only remote", false, {}, at(0), Outcome::Pull},
                                         RegisterCase{"default, remote newer", false, at(0), at(1), Outcome::Pull},
                                         RegisterCase{"default, equal", false, at(0), at(0), Outcome::Pull},
                                         RegisterCase{"default, local newer", false, at(1), at(0), Outcome::Nothing},
                                         RegisterCase{"default, only local", false, at(0), {}, Outcome::Nothing},
                                         RegisterCase{"own value, only local", true, at(0), {}, Outcome::Push},
                                         RegisterCase{"own value, local newer", true, at(1), at(0), Outcome::Push},
                                         RegisterCase{"own value, equal", true, at(0), at(0), Outcome::Pull},
                                         RegisterCase{"own value, remote newer", true, at(0), at(1), Outcome::Pull}),
                         caseName<RegisterCase>);

TEST_F(ICloudTest, OwnValueWithoutTimestampsIsSkippedWithTheAbortMessage)
{
    key.setValue(5);
    mirror->add(key);
    settle();
    EXPECT_EQ(clockReads, 0);
    EXPECT_FALSE(remote.object(key.name()).isValid());
    EXPECT_EQ(LogCapture::lines(), QStringList{u"[Prefs.iCloud] Aborting key 'volume' "_s});
}

TEST_F(ICloudTest, RegisteringAgainChangesNothing)
{
    key.setValue(5);
    setLocalTimestamp(key, at(0));
    mirror->add(key);
    settle();
    ASSERT_EQ(remote.object(key.name()), entry(at(101), integer(5)));
    const QStringList linesBefore = LogCapture::lines();

    const Key<qint64> sameKey = key;
    mirror->add(key);
    mirror->add(sameKey);
    settle();

    EXPECT_EQ(clockReads, 1);
    EXPECT_EQ(mirror->keys().size(), 1);
    EXPECT_EQ(LogCapture::lines(), linesBefore);
}

// --- Local changes ---------------------------------------------------------------------------

TEST_F(ICloudTest, LocalChangeIsSentStampedWithItsJobStart)
{
    mirror->add(key);
    key.setValue(5);
    key.setValue(6);
    EXPECT_EQ(clockReads, 0);
    settle();

    // Two jobs, in order; the second one's date and value win on both sides.
    EXPECT_EQ(clockReads, 2);
    EXPECT_EQ(remote.object(key.name()), entry(at(102), integer(6)));
    EXPECT_EQ(localTimestamp(key), at(102));
    EXPECT_EQ(LogCapture::lines(),
              (QStringList{u"[Prefs.iCloud] Try synchronizing key 'volume' from local"_s,
                           u"[Prefs.iCloud] Synchronizing key 'volume' with value 6 from local"_s,
                           u"[Prefs.iCloud] Complete synchronization key 'volume' from local"_s,
                           u"[Prefs.iCloud] Try synchronizing key 'volume' from local"_s,
                           u"[Prefs.iCloud] Synchronizing key 'volume' with value 6 from local"_s,
                           u"[Prefs.iCloud] Complete synchronization key 'volume' from local"_s}));
}

TEST_F(ICloudTest, NothingIsLoggedWhileDebuggingIsOff)
{
    iCloud::setDebug(false);
    key.setValue(5);
    mirror->add(key); // would log the abort message
    key.setValue(6);
    settle();
    EXPECT_EQ(remote.object(key.name()), entry(at(101), integer(6)));
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

TEST_F(ICloudTest, LocalChangeOnAnotherThreadIsSentFromTheOwningThread)
{
    mirror->add(key);
    const std::unique_ptr<QThread> writer(QThread::create([this] { key.setValue(7); }));
    writer->start();
    ASSERT_TRUE(writer->wait(5000));
    settle();
    EXPECT_EQ(remote.object(key.name()), entry(at(101), integer(7)));
}

TEST_F(ICloudTest, SameNameInAnotherSuiteIsIgnored)
{
    TempSuite other;
    mirror->add(key);
    other.suite().set(integer(5), key.name());
    settle();
    EXPECT_EQ(clockReads, 0);
    EXPECT_FALSE(remote.object(key.name()).isValid());
}

TEST_F(ICloudTest, LocalRemovalRemovesTheCloudEntry)
{
    // No registered default, so a removed value leaves nothing to send.
    const Key<std::optional<QString>> note(u"note"_s, suite());
    note.setValue(u"hello"_s);
    setLocalTimestamp(note, at(0));
    mirror->add(note);
    settle();
    ASSERT_EQ(remote.object(note.name()), entry(at(101), u"hello"_s));

    note.reset();
    settle();

    EXPECT_FALSE(remote.object(note.name()).isValid());
    EXPECT_EQ(localTimestamp(note), at(102));
    EXPECT_TRUE(LogCapture::lines().contains(u"[Prefs.iCloud] Synchronizing key 'note' with value nil from local"_s));
}

struct RemovalCase
{
    const char *name;
    void (*unregister)(ICloudSynchronizer &, const AnyKey &);
};

void PrintTo(const RemovalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RemovalTest : public ICloudTest, public testing::WithParamInterface<RemovalCase>
{ };

TEST_P(RemovalTest, UnregisteredKeyNoLongerSyncsAndBothSidesKeepTheirEntries)
{
    key.setValue(5);
    setLocalTimestamp(key, at(0));
    mirror->add(key);
    settle();
    ASSERT_EQ(remote.object(key.name()), entry(at(101), integer(5)));

    GetParam().unregister(*mirror, key);
    EXPECT_TRUE(mirror->keys().isEmpty());
    key.setValue(6);
    remote.applyExternalChange({{key.name(), entry(at(500), integer(9))}});
    settle();

    EXPECT_EQ(clockReads, 1);
    EXPECT_EQ(key.value(), 6);
    EXPECT_EQ(localTimestamp(key), at(0));
    EXPECT_EQ(remote.object(key.name()), entry(at(500), integer(9)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RemovalTest,
    testing::Values(RemovalCase{"remove", [](ICloudSynchronizer &m, const AnyKey &k) { m.remove(k); }},
                    RemovalCase{"removeAll", [](ICloudSynchronizer &m, const AnyKey &) { m.removeAll(); }}),
    caseName<RemovalCase>);

TEST_F(ICloudTest, KeyCanJoinAgainAfterRemoveAll)
{
    mirror->add(key);
    mirror->removeAll();
    mirror->add(key);
    key.setValue(5);
    settle();
    EXPECT_EQ(remote.object(key.name()), entry(at(101), integer(5)));
}

// --- Pulls -----------------------------------------------------------------------------------

TEST_F(ICloudTest, PulledValueIsNotSentBack)
{
    remote.set(entry(at(0), integer(9)), key.name());
    mirror->add(key);
    settle();

    EXPECT_EQ(key.value(), 9);
    EXPECT_EQ(clockReads, 1);
    // Still the cloud's own date: nothing went back.
    EXPECT_EQ(remote.object(key.name()), entry(at(0), integer(9)));
    EXPECT_EQ(LogCapture::lines(),
              (QStringList{u"[Prefs.iCloud] Try synchronizing key 'volume' from remote"_s,
                           u"[Prefs.iCloud] Synchronizing key 'volume' with value 9 from remote"_s,
                           u"[Prefs.iCloud] Complete synchronization key 'volume' from remote"_s}));

    // The key is still watched: a change of our own goes out.
    key.setValue(4);
    settle();
    EXPECT_EQ(remote.object(key.name()), entry(at(102), integer(4)));
}

TEST_F(ICloudTest, PullStampsTheLocalSideWithTheJobStartNotTheCloudDate)
{
    remote.set(entry(at(50), integer(9)), key.name());
    mirror->add(key);
    settle();
    EXPECT_EQ(localTimestamp(key), at(101));
    EXPECT_NE(localTimestamp(key), at(50));
}

TEST_F(ICloudTest, JobsRunOneAtATimeEvenWhileAPullWaitsForItsWrite)
{
    const Key<qint64> balance(u"balance"_s, 0, suite());
    balance.setValue(3);
    setLocalTimestamp(balance, at(0));
    remote.set(entry(at(0), integer(9)), key.name());
    mirror->add(key); // a pull
    mirror->add(balance); // a push
    settle();

    EXPECT_EQ(LogCapture::lines(),
              (QStringList{u"[Prefs.iCloud] Try synchronizing key 'volume' from remote"_s,
                           u"[Prefs.iCloud] Synchronizing key 'volume' with value 9 from remote"_s,
                           u"[Prefs.iCloud] Complete synchronization key 'volume' from remote"_s,
                           u"[Prefs.iCloud] Try synchronizing key 'balance' from local"_s,
                           u"[Prefs.iCloud] Synchronizing key 'balance' with value 3 from local"_s,
                           u"[Prefs.iCloud] Complete synchronization key 'balance' from local"_s}));
    EXPECT_EQ(localTimestamp(key), at(101));
    EXPECT_EQ(remote.object(balance.name()), entry(at(102), integer(3)));
}

TEST_F(ICloudTest, CloudEntryWithOneElementChangesNothing)
{
    key.setValue(5);
    setLocalTimestamp(key, at(0));
    remote.set(QVariantList{at(1)}, key.name()); // a date, but no value
    mirror->add(key);
    settle();

    EXPECT_EQ(clockReads, 1); // the pull ran
    EXPECT_EQ(key.value(), 5);
    EXPECT_EQ(localTimestamp(key), at(0));
    EXPECT_EQ(remote.object(key.name()), QVariant(QVariantList{at(1)}));
    EXPECT_EQ(remoteLines(),
              (QStringList{u"[Prefs.iCloud] Try synchronizing key 'volume' from remote"_s,
                           u"[Prefs.iCloud] Complete synchronization key 'volume' from remote"_s}));
}

TEST_F(ICloudTest, EqualTimestampsAnswerRemoteYetAnExternalChangePullsNothing)
{
    mirror->add(key);
    setLocalTimestamp(key, at(0));
    remote.applyExternalChange({{key.name(), entry(at(0), integer(9))}});
    settle();

    EXPECT_EQ(mirror->latestDataSource(key), DataSource::Remote);
    EXPECT_EQ(clockReads, 0);
    EXPECT_EQ(key.value(), 1);
}

struct ExternalCase
{
    const char *name;
    QString changed; // the key name the notification carries
    std::optional<QDateTime> local;
    QVariant cloud;
    bool pulls;
};

void PrintTo(const ExternalCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExternalChangeTest : public ICloudTest, public testing::WithParamInterface<ExternalCase>
{ };

TEST_P(ExternalChangeTest, PullsOnlyWhenTheCloudIsStrictlyNewer)
{
    const ExternalCase &c = GetParam();
    mirror->add(key);
    if (c.local)
        setLocalTimestamp(key, *c.local);
    remote.set(c.cloud, key.name());
    remote.applyExternalChange({{c.changed, c.cloud}});
    settle();

    EXPECT_EQ(clockReads, c.pulls ? 1 : 0);
    EXPECT_EQ(key.value(), c.pulls ? 9 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExternalChangeTest,
    testing::Values(ExternalCase{"no local timestamp", u"volume"_s, {}, entry(at(0), integer(9)), true},
                    ExternalCase{"remote newer", u"volume"_s, at(0), entry(at(1), integer(9)), true},
                    ExternalCase{"equal", u"volume"_s, at(0), entry(at(0), integer(9)), false},
                    ExternalCase{"local newer", u"volume"_s, at(1), entry(at(0), integer(9)), false},
                    ExternalCase{"no remote timestamp", u"volume"_s, {}, QVariantList{u"soon"_s, integer(9)}, false},
                    ExternalCase{"another key changed", u"balance"_s, {}, entry(at(0), integer(9)), false}),
    caseName<ExternalCase>);

// A store that reports every write of its own as if it came from elsewhere.
class EchoingStore : public UbiquitousKeyValueStore
{
public:
    void set(const QVariant &value, const QString &name) override
    {
        UbiquitousKeyValueStore::set(value, name);
        emit didChangeExternally({name});
    }
};

TEST_F(ICloudTest, NotificationSentFromInsideAJobIsIgnored)
{
    EchoingStore echoing;
    ICloudSynchronizer echoed(echoing, [this] { return at(100 + ++clockReads); });
    key.setValue(5);
    setLocalTimestamp(key, at(0));
    echoed.add(key); // sends [minute 101, 5], which is newer than the local minute 0
    QCoro::waitFor(echoed.flush());

    EXPECT_EQ(clockReads, 1);
    EXPECT_EQ(echoing.object(key.name()), entry(at(101), integer(5)));
    EXPECT_TRUE(remoteLines().isEmpty());
}

// --- Robustness ------------------------------------------------------------------------------

TEST_F(ICloudTest, JobWithoutADateKeepsTheCloudEntry)
{
    ICloudSynchronizer undated(remote, [] { return QDateTime(); });
    remote.set(entry(at(0), integer(9)), key.name());
    key.setValue(5);
    undated.add(key); // a pull that cannot stamp the local side, so it changes nothing
    key.setValue(6);
    QCoro::waitFor(undated.flush());

    EXPECT_EQ(key.value(), 6);
    EXPECT_EQ(remote.object(key.name()), entry(at(0), integer(9)));
    EXPECT_FALSE(localTimestamp(key).has_value());
    EXPECT_TRUE(LogCapture::lines().contains(u"[Prefs.iCloud] Aborting key 'volume' "_s));
}

TEST_F(ICloudTest, JobsQueuedBeforeTheSynchronizerGoesDoNothing)
{
    key.setValue(5);
    setLocalTimestamp(key, at(0));
    mirror->add(key);
    QCoro::Task<void> pending = mirror->flush();
    mirror.reset();
    QCoro::waitFor(pending);

    EXPECT_EQ(clockReads, 0);
    EXPECT_FALSE(remote.object(key.name()).isValid());
    key.setValue(6); // no callback reaches the gone synchronizer
}

// --- The shared mirror -----------------------------------------------------------------------

TEST_F(ICloudTest, FlaggedKeyJoinsTheSharedMirror)
{
    const Key<qint64> flagged(u"sharedVolume"_s, 1, suite(), true);
    const auto registered = [&] {
        const auto all = iCloud::keys();
        return std::any_of(all.cbegin(), all.cend(), [&](const auto &k) { return *k == flagged; });
    };
    EXPECT_TRUE(registered());

    iCloud::remove(flagged);
    EXPECT_FALSE(registered());
    iCloud::add(flagged);
    EXPECT_TRUE(registered());
    QCoro::waitFor(iCloud::waitForSyncCompletion());

    iCloud::removeAll();
    EXPECT_TRUE(iCloud::keys().isEmpty());
}

} // namespace
