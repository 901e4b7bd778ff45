// Key observation on the defaults database: order and content of change records, and
// observers that change the observer list or the suite from inside their callback.
#include "core/platform/user_defaults.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr ObserveOptions newOld = ObserveOption::New | ObserveOption::Old;

// One call as an observer saw it, with what the suite answered for the key at that moment.
struct Call
{
    QString key;
    bool isPrior = false;
    std::optional<QVariant> newValue;
    std::optional<QVariant> oldValue;
    QVariant valueDuringCall;
};

class Observation : public testing::Test
{
protected:
    UserDefaults::Observer recorder(std::vector<Call> &calls)
    {
        return [&calls](const UserDefaults &source, const QString &key, const DefaultsChange &change) {
            calls.push_back({key, change.isPrior, change.newValue, change.oldValue, source.object(key)});
        };
    }

    QTemporaryDir dir;
    UserDefaults suite = UserDefaults::atPath(dir.filePath(u"observed.plist"_s));
};

const QVariant nullMarker;

} // namespace

TEST_F(Observation, ChangeCarriesOldAndNewEffectiveValues)
{
    std::vector<Call> calls;
    suite.addObserver(u"k"_s, newOld, recorder(calls));
    suite.set(1, u"k"_s);
    suite.set(u"two"_s, u"k"_s);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].isPrior);
    EXPECT_EQ(calls[0].oldValue, nullMarker);
    EXPECT_EQ(calls[0].newValue, QVariant(qint64(1)));
    EXPECT_EQ(calls[0].valueDuringCall, QVariant(qint64(1))); // delivered after the commit
    EXPECT_EQ(calls[1].oldValue, QVariant(qint64(1)));
    EXPECT_EQ(calls[1].newValue, QVariant(u"two"_s));
}

TEST_F(Observation, InitialHasNoOldValue)
{
    suite.registerDefaults({{u"k"_s, u"default"_s}});
    std::vector<Call> calls;
    suite.addObserver(u"k"_s, newOld | ObserveOption::Initial, recorder(calls));
    ASSERT_EQ(calls.size(), 1u); // before addObserver returned
    EXPECT_EQ(calls[0].newValue, QVariant(u"default"_s));
    EXPECT_FALSE(calls[0].oldValue.has_value());
    EXPECT_FALSE(calls[0].isPrior);

    suite.set(u"stored"_s, u"other"_s);
    std::vector<Call> unset;
    suite.addObserver(u"nothing"_s, newOld | ObserveOption::Initial, recorder(unset));
    ASSERT_EQ(unset.size(), 1u);
    EXPECT_EQ(unset[0].newValue, nullMarker);
}

TEST_F(Observation, PriorComesBeforeTheCommitWithoutNewValue)
{
    suite.set(1, u"k"_s);
    std::vector<Call> calls;
    suite.addObserver(u"k"_s, newOld | ObserveOption::Prior, recorder(calls));
    suite.set(2, u"k"_s);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].isPrior);
    EXPECT_FALSE(calls[0].newValue.has_value());
    EXPECT_EQ(calls[0].oldValue, QVariant(qint64(1)));
    EXPECT_EQ(calls[0].valueDuringCall, QVariant(qint64(1))); // not yet committed
    EXPECT_FALSE(calls[1].isPrior);
    EXPECT_EQ(calls[1].oldValue, QVariant(qint64(1)));
    EXPECT_EQ(calls[1].newValue, QVariant(qint64(2)));
    EXPECT_EQ(calls[1].valueDuringCall, QVariant(qint64(2)));
}

TEST_F(Observation, InitialAndPriorTogetherDeliverBoth)
{
    std::vector<Call> calls;
    suite.addObserver(u"k"_s, newOld | ObserveOption::Initial | ObserveOption::Prior, recorder(calls));
    suite.set(1, u"k"_s);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].isPrior);
    EXPECT_TRUE(calls[1].isPrior);
    EXPECT_FALSE(calls[2].isPrior);
}

TEST_F(Observation, EntriesFollowTheNewAndOldOptions)
{
    std::vector<Call> onlyNew, onlyOld, neither;
    suite.addObserver(u"k"_s, ObserveOption::New, recorder(onlyNew));
    suite.addObserver(u"k"_s, ObserveOption::Old | ObserveOption::Prior, recorder(onlyOld));
    suite.addObserver(u"k"_s, {}, recorder(neither));
    suite.set(1, u"k"_s);
    ASSERT_EQ(onlyNew.size(), 1u);
    EXPECT_TRUE(onlyNew[0].newValue && !onlyNew[0].oldValue);
    ASSERT_EQ(onlyOld.size(), 2u);
    EXPECT_TRUE(onlyOld[0].isPrior && onlyOld[0].oldValue && !onlyOld[0].newValue);
    EXPECT_TRUE(!onlyOld[1].newValue && onlyOld[1].oldValue);
    ASSERT_EQ(neither.size(), 1u);
    EXPECT_TRUE(!neither[0].newValue && !neither[0].oldValue);
}

TEST_F(Observation, RemovalGivesTheRegisteredDefaultOrTheNullMarker)
{
    suite.registerDefaults({{u"withDefault"_s, 5}});
    suite.set(1, u"withDefault"_s);
    suite.set(1, u"without"_s);
    std::vector<Call> calls;
    suite.addObserver(u"withDefault"_s, newOld, recorder(calls));
    suite.addObserver(u"without"_s, newOld, recorder(calls));
    suite.removeObject(u"withDefault"_s);
    suite.set(QVariant(), u"without"_s); // an invalid value removes too
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].oldValue, QVariant(qint64(1)));
    EXPECT_EQ(calls[0].newValue, QVariant(qint64(5)));
    EXPECT_EQ(calls[1].oldValue, QVariant(qint64(1)));
    ASSERT_TRUE(calls[1].newValue.has_value());
    EXPECT_FALSE(calls[1].newValue->isValid());
}

TEST_F(Observation, EqualWritesAndAbsentRemovalsStillNotify)
{
    std::vector<Call> calls;
    suite.addObserver(u"k"_s, newOld, recorder(calls));
    suite.set(1, u"k"_s);
    suite.set(1, u"k"_s);
    suite.removeObject(u"k"_s);
    suite.removeObject(u"k"_s);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].oldValue, calls[1].newValue);
    EXPECT_EQ(calls[3].oldValue, nullMarker);
    EXPECT_EQ(calls[3].newValue, nullMarker);
}

TEST_F(Observation, OnlyTheKeysObserversAreCalledAndRegistrationIsSilent)
{
    std::vector<Call> calls;
    suite.addObserver(u"k"_s, newOld, recorder(calls));
    suite.set(1, u"other"_s);
    suite.registerDefaults({{u"k"_s, 3}});
    EXPECT_TRUE(calls.empty());
}

TEST_F(Observation, RemovedObserverIsNotCalled)
{
    std::vector<Call> calls;
    const auto id = suite.addObserver(u"k"_s, newOld, recorder(calls));
    suite.removeObserver(id);
    suite.removeObserver(id); // twice is harmless
    suite.set(1, u"k"_s);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Observation, ObserverMayRemoveItselfInsideTheCallback)
{
    int calls = 0;
    UserDefaults::ObserverId id = 0;
    id = suite.addObserver(u"k"_s, newOld, [&](const UserDefaults &source, const QString &, const DefaultsChange &) {
        ++calls;
        UserDefaults(source).removeObserver(id);
    });
    suite.set(1, u"k"_s);
    suite.set(2, u"k"_s);
    EXPECT_EQ(calls, 1);
}

TEST_F(Observation, ObserverRemovedByAnEarlierOneInTheSameRoundIsNotCalled)
{
    std::vector<Call> later;
    UserDefaults::ObserverId laterId = 0;
    int earlierCalls = 0;
    suite.addObserver(u"k"_s, newOld, [&](const UserDefaults &, const QString &, const DefaultsChange &) {
        ++earlierCalls;
        suite.removeObserver(laterId);
    });
    laterId = suite.addObserver(u"k"_s, newOld, recorder(later));
    suite.set(1, u"k"_s);
    EXPECT_EQ(earlierCalls, 1);
    EXPECT_TRUE(later.empty());
}

TEST_F(Observation, ObserverMayWriteToTheSuiteInsideTheCallback)
{
    std::vector<Call> mirrored, repeated;
    suite.addObserver(u"mirror"_s, newOld, recorder(mirrored));
    suite.addObserver(u"k"_s, newOld, [&](const UserDefaults &source, const QString &, const DefaultsChange &change) {
        UserDefaults writable(source);
        writable.set(*change.newValue, u"mirror"_s);
        if (change.newValue == QVariant(qint64(1)))
            writable.set(2, u"k"_s); // a nested change of the same key
    });
    suite.addObserver(u"k"_s, newOld, recorder(repeated));
    suite.set(1, u"k"_s);
    EXPECT_EQ(suite.object(u"k"_s), QVariant(qint64(2)));
    EXPECT_EQ(suite.object(u"mirror"_s), QVariant(qint64(2)));
    ASSERT_EQ(mirrored.size(), 2u);
    // The nested change reaches the later observer first, as key-value observing does.
    ASSERT_EQ(repeated.size(), 2u);
    EXPECT_EQ(repeated[0].newValue, QVariant(qint64(2)));
    EXPECT_EQ(repeated[1].newValue, QVariant(qint64(1)));
}

TEST_F(Observation, ObserverMayAddAnotherInsideTheCallback)
{
    std::vector<Call> added;
    bool once = false;
    suite.addObserver(u"k"_s, newOld, [&](const UserDefaults &, const QString &, const DefaultsChange &) {
        if (!std::exchange(once, true))
            suite.addObserver(u"k"_s, newOld | ObserveOption::Initial, recorder(added));
    });
    suite.set(1, u"k"_s);
    EXPECT_EQ(added.size(), 1u); // its initial call only: it joined after this round's snapshot
    suite.set(2, u"k"_s);
    EXPECT_EQ(added.size(), 2u);
}

TEST_F(Observation, EveryHandleOfTheSuiteSeesTheChange)
{
    std::vector<Call> calls;
    suite.addObserver(u"k"_s, newOld, recorder(calls));
    UserDefaults other = UserDefaults::atPath(suite.filePath());
    other.set(1, u"k"_s);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Observation, DeliveredOnTheWritingThread)
{
    std::thread::id deliveredOn;
    suite.addObserver(u"k"_s, newOld, [&](const UserDefaults &, const QString &, const DefaultsChange &) {
        deliveredOn = std::this_thread::get_id();
    });
    std::thread::id writer;
    std::thread thread([&, target = suite]() mutable {
        writer = std::this_thread::get_id();
        target.set(1, u"k"_s);
    });
    thread.join();
    EXPECT_EQ(deliveredOn, writer);
}

TEST_F(Observation, ConcurrentWritersAndObserversDoNotDeadlock)
{
    std::atomic<int> calls{0};
    for (int t = 0; t < 4; ++t)
        suite.addObserver(u"k%1"_s.arg(t), newOld | ObserveOption::Prior,
                          [&](const UserDefaults &source, const QString &key, const DefaultsChange &change) {
                              calls.fetch_add(1);
                              if (!change.isPrior)
                                  (void)source.dictionaryRepresentation();
                              (void)key;
                          });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            UserDefaults own = suite;
            for (int i = 0; i < 500; ++i) {
                own.set(i, u"k%1"_s.arg(t));
                const auto id = own.addObserver(u"k%1"_s.arg((t + 1) % 4), ObserveOption::New, {});
                own.removeObserver(id);
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(calls.load(), 4 * 500 * 2);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(suite.object(u"k%1"_s.arg(t)), QVariant(qint64(499)));
}

TEST_F(Observation, ObserverMayReassignTheHandleBeingWrittenThrough)
{
    UserDefaults handle = suite;
    std::vector<UserDefaults> sources;
    handle.addObserver(u"k"_s, newOld, [&](const UserDefaults &, const QString &, const DefaultsChange &) {
        handle = UserDefaults::atPath(dir.filePath(u"other.plist"_s));
    });
    handle.addObserver(u"k"_s, newOld | ObserveOption::Initial,
                       [&](const UserDefaults &source, const QString &, const DefaultsChange &) {
                           sources.push_back(source);
                           if (sources.size() == 1)
                               handle = UserDefaults::atPath(dir.filePath(u"third.plist"_s));
                       });
    handle = suite;
    handle.set(1, u"k"_s);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0] == suite);
    EXPECT_TRUE(sources[1] == suite);
    EXPECT_EQ(suite.object(u"k"_s), QVariant(qint64(1)));
}
