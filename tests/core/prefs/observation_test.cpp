/*
 * Observers are attached to keys in a temporary suite and the changes they receive are compared
 * with the writes made. Single observations report a typed KeyChange, composite ones call a plain
 * callback for several keys. Notifications arrive synchronously inside the write, so results can
 * be checked straight after setValue without an event loop. An observation lasts until it is
 * invalidated, its last reference goes, or the owner it is tied to is destroyed.
 */
#include "core/prefs/observation.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace Qt::StringLiterals;
using namespace Prefs;

namespace {

// One recorded change, in the order prior flag, new value, old value. The printed form puts the
// old value first.
struct Seen
{
    bool isPrior;
    qint64 newValue;
    qint64 oldValue;
    friend bool operator==(const Seen &, const Seen &) = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages.
void PrintTo(const Seen &seen, std::ostream *os)
{
    *os << (seen.isPrior ? "prior " : "") << seen.oldValue << "->" << seen.newValue;
}

class ObservationTest : public testing::Test
{
protected:
    // The handler captures this, so an observation using it must end before the fixture does.
    // Those held as locals in a test body do.
    std::function<void(const KeyChange<qint64> &)> recorder()
    {
        return [this](const KeyChange<qint64> &change) {
            seen.push_back({change.isPrior, change.newValue, change.oldValue});
        };
    }

    TempSuite temp;
    // Must stay declared after temp, since members are initialized in declaration order and the
    // key needs the suite.
    Key<qint64> key{u"count"_s, 1, temp.suite()};
    std::vector<Seen> seen;
};

TEST(ObservationOptions, RegistrationMask)
{
    // From a base of 3, Prior adds 8 and Initial adds 4. With both set the result is 7, not 15,
    // because Initial suppresses Prior.
    EXPECT_EQ(int(registrationOptions({})), 3);
    EXPECT_EQ(int(registrationOptions(ObservationOption::Prior)), 11);
    EXPECT_EQ(int(registrationOptions(ObservationOption::Initial)), 7);
    EXPECT_EQ(int(registrationOptions(ObservationOption::Initial | ObservationOption::Prior)), 7);
}

TEST_F(ObservationTest, InitialArrivesBeforeObserveReturns)
{
    key.setValue(5);
    const auto observation = observe(key, ObservationOption::Initial, recorder());
    // The initial change has no earlier value to report, so its old value is the default 1 and not
    // the stored 5.
    EXPECT_EQ(seen, (std::vector<Seen>{{false, 5, 1}}));
}

TEST_F(ObservationTest, InitialAndPriorTogetherActAsInitialOnly)
{
    const auto observation = observe(key, ObservationOption::Initial | ObservationOption::Prior, recorder());
    key.setValue(2);
    // The write adds a single entry; a surviving Prior option would have put another one before
    // it.
    EXPECT_EQ(seen, (std::vector<Seen>{{false, 1, 1}, {false, 2, 1}}));
}

TEST_F(ObservationTest, PriorComesFirstWithTheDefaultAsNewValue)
{
    key.setValue(4);
    const auto observation = observe(key, ObservationOption::Prior, recorder());
    key.setValue(9);
    // The prior call does not reveal the coming 9: its new value is the default 1. Both calls
    // carry the old value 4.
    EXPECT_EQ(seen, (std::vector<Seen>{{true, 1, 4}, {false, 9, 4}}));
}

TEST_F(ObservationTest, EveryWriteNotifiesEvenEqualOnesAndRemovalGivesTheDefault)
{
    const auto observation = observe(key, {}, recorder());
    key.setValue(3);
    key.setValue(3);
    key.reset();
    key.reset();
    // The second write of 3 gives 3->3, and the second reset, with nothing left to remove, still
    // gives 1->1.
    EXPECT_EQ(seen, (std::vector<Seen>{{false, 3, 1}, {false, 3, 3}, {false, 1, 3}, {false, 1, 1}}));
}

TEST_F(ObservationTest, UndecodableStoredObjectArrivesAsTheDefault)
{
    const auto observation = observe(key, {}, recorder());
    temp.suite().set(u"garbage"_s, u"count"_s);
    EXPECT_EQ(seen, (std::vector<Seen>{{false, 1, 1}}));
}

TEST_F(ObservationTest, DroppingTheObservationStopsIt)
{
    auto observation = observe(key, {}, recorder());
    observation.reset();
    key.setValue(6);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ObservationTest, StartAndInvalidateAreIdempotent)
{
    int calls = 0;
    KeyObservation observation(key, [&calls](const SuiteKeyPair &, const BaseChange &) { ++calls; });
    observation.start({});
    // A second start must not register again, or the write below would count twice.
    observation.start({});
    key.setValue(2);
    EXPECT_EQ(calls, 1);
    observation.invalidate();
    observation.invalidate();
    key.setValue(3);
    EXPECT_EQ(calls, 1);
    observation.start({}); // an invalidated observation cannot come back
    key.setValue(4);
    EXPECT_EQ(calls, 1);
}

TEST_F(ObservationTest, WithoutPropagationSilencesThisThreadAndNestingRestores)
{
    const auto observation = observe(key, {}, recorder());
    withoutPropagation([&] {
        key.setValue(2);
        // When the inner call returns, the outer suppression has to remain in force; otherwise the
        // write of 4 would be reported.
        withoutPropagation([&] { key.setValue(3); });
        key.setValue(4); // still inside the outer call
    });
    EXPECT_TRUE(seen.empty());
    key.setValue(5);
    // The silenced writes were still stored, which is why the old value here is 4 and not 1.
    EXPECT_EQ(seen, (std::vector<Seen>{{false, 5, 4}}));
}

TEST_F(ObservationTest, HandlerMayWriteAndStopItself)
{
    // The handler captures this variable by reference to stop itself, so it is declared first and
    // assigned before the first write.
    std::shared_ptr<SingleObservation> observation;
    int calls = 0;
    observation = observe(key, {}, [&](const KeyChange<qint64> &change) {
        ++calls;
        if (change.newValue == 2) {
            // This write calls the handler again before returning. The nested call sees 3, skips
            // the branch, and the outer call then invalidates.
            key.setValue(3);
            observation->invalidate();
        }
    });
    key.setValue(2);
    key.setValue(4);
    EXPECT_EQ(calls, 2); // 2, then the nested 3; nothing after invalidation
}

TEST_F(ObservationTest, CompositeHasOneMemberPerKeyAndCanDropOne)
{
    const Key<qint64> other(u"other"_s, 0, temp.suite());
    int calls = 0;
    const auto composite = observe({&key, &key, &other}, {}, [&calls] { ++calls; });
    // The repeated key collapses into one member. The same holds for the double add below, after
    // which one write gives one call.
    EXPECT_EQ(composite->size(), 2);
    key.setValue(2);
    other.setValue(2);
    EXPECT_EQ(calls, 2);
    composite->remove(key);
    key.setValue(3);
    EXPECT_EQ(calls, 2);
    composite->add(key);
    composite->add(key);
    key.setValue(4);
    EXPECT_EQ(calls, 3);
}

TEST_F(ObservationTest, CompositeWithInitialCallsOncePerDistinctKey)
{
    const Key<qint64> b(u"b"_s, 0, temp.suite());
    const Key<qint64> c(u"c"_s, 0, temp.suite());
    int calls = 0;
    const auto composite = observe({&key, &b, &c}, ObservationOption::Initial, [&calls] { ++calls; });
    EXPECT_EQ(calls, 3);
}

TEST_F(ObservationTest, LifetimeTieEndsWithTheOwner)
{
    auto owner = std::make_unique<QObject>();
    // The returned pointer is a temporary that dies with this statement, leaving the tie as the
    // holder.
    observe(key, {}, recorder())->tieToLifetime(owner.get()); // the tie keeps it alive
    key.setValue(2);
    EXPECT_EQ(seen.size(), 1u);
    owner.reset();
    key.setValue(3);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ObservationTest, RemovedTieNoLongerEndsTheObservation)
{
    auto owner = std::make_unique<QObject>();
    auto observation = observe(key, {}, recorder());
    observation->tieToLifetime(owner.get());
    // The local pointer still holds the observation, so it survives the owner and reports the next
    // write. Once that pointer is reset, expiry proves that the tie gave up its own reference.
    observation->removeLifetimeTie();
    owner.reset();
    key.setValue(2);
    EXPECT_EQ(seen.size(), 1u);
    std::weak_ptr<SingleObservation> weak = observation;
    observation.reset();
    EXPECT_TRUE(weak.expired()); // the owner no longer kept it
}

TEST(SuiteKeyPair, EqualityFollowsKeyAndSuite)
{
    TempSuite a;
    TempSuite b;
    // Two weak handles taken from one suite compare equal, as do two null handles with the same
    // key.
    const SuiteKeyPair first{a.suite().toWeak(), u"k"_s};
    const SuiteKeyPair same{a.suite().toWeak(), u"k"_s};
    const SuiteKeyPair otherSuite{b.suite().toWeak(), u"k"_s};
    const SuiteKeyPair otherKey{a.suite().toWeak(), u"j"_s};
    EXPECT_EQ(first, same);
    EXPECT_EQ(qHash(first), qHash(same));
    EXPECT_FALSE(first == otherSuite);
    EXPECT_FALSE(first == otherKey);
    EXPECT_EQ((SuiteKeyPair{WeakUserDefaults(), u"k"_s}), (SuiteKeyPair{WeakUserDefaults(), u"k"_s}));
}

} // namespace
