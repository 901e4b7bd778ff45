#include "core/prefs/lifetime_association.h"

#include "qt_printers.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using Prefs::LifetimeAssociation;

namespace {

class LifetimeAssociationTest : public testing::Test
{
protected:
    // A handler that counts its calls and notes whether the target was still alive then.
    LifetimeAssociation::Handler counting(int &calls)
    {
        return [this, &calls] {
            ++calls;
            targetAliveInHandler = !targetWatch.expired();
        };
    }

    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    std::shared_ptr<int> target = std::make_shared<int>(7);
    const std::weak_ptr<int> targetWatch = target;
    bool targetAliveInHandler = false;
};

} // namespace

TEST_F(LifetimeAssociationTest, OwnerKeepsTheTargetAliveUntilItGoes)
{
    int calls = 0;
    LifetimeAssociation association(std::move(target), owner.get(), counting(calls));
    EXPECT_FALSE(targetWatch.expired());
    EXPECT_EQ(calls, 0);

    owner.reset();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(targetAliveInHandler); // the handler runs before the target is let go
    EXPECT_TRUE(targetWatch.expired());

    association.invalidate(); // the owner is gone: nothing left to do
    EXPECT_EQ(calls, 1);
}

TEST_F(LifetimeAssociationTest, InvalidateCallsTheHandlerOnce)
{
    int calls = 0;
    LifetimeAssociation association(std::move(target), owner.get(), counting(calls));
    association.invalidate();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(targetAliveInHandler);
    EXPECT_TRUE(targetWatch.expired());
    EXPECT_TRUE(owner->children().isEmpty());

    association.invalidate();
    owner.reset();
    EXPECT_EQ(calls, 1);
}

TEST_F(LifetimeAssociationTest, DestroyingTheAssociationInvalidatesIt)
{
    int calls = 0;
    {
        LifetimeAssociation association(std::move(target), owner.get(), counting(calls));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(targetWatch.expired());
    owner.reset();
    EXPECT_EQ(calls, 1);
}

TEST_F(LifetimeAssociationTest, AssociationsOnOneOwnerAreIndependent)
{
    int firstCalls = 0;
    int secondCalls = 0;
    LifetimeAssociation first(target, owner.get(), [&] { ++firstCalls; });
    LifetimeAssociation second(std::move(target), owner.get(), [&] { ++secondCalls; });

    first.invalidate();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_FALSE(targetWatch.expired()); // still held by the second tie

    owner.reset();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_TRUE(targetWatch.expired());
}

TEST_F(LifetimeAssociationTest, ClearingTheHandlerThenInvalidatingCallsNothing)
{
    int calls = 0;
    LifetimeAssociation association(std::move(target), owner.get(), counting(calls));
    association.setHandler({});
    association.invalidate();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(targetWatch.expired());
    owner.reset();
    EXPECT_EQ(calls, 0);
}

TEST_F(LifetimeAssociationTest, NullOwnerTiesNothing)
{
    int calls = 0;
    LifetimeAssociation association(std::move(target), nullptr, counting(calls));
    EXPECT_TRUE(targetWatch.expired());
    association.invalidate();
    EXPECT_EQ(calls, 0);
}

namespace {

// Something tied to an owner that also owns its tie, the way an observation does: its own end
// cancels the tie, and the tie's handler ends it.
struct TiedThing
{
    explicit TiedThing(int &endCount) : ends(endCount) { }
    ~TiedThing() { end(); }

    void end()
    {
        ++ends;
        if (tie) {
            tie->setHandler({});
            tie->invalidate();
        }
    }

    int &ends;
    std::unique_ptr<LifetimeAssociation> tie;
};

std::weak_ptr<TiedThing> tie(QObject *owner, int &ends)
{
    auto thing = std::make_shared<TiedThing>(ends);
    const std::weak_ptr<TiedThing> weak = thing;
    thing->tie = std::make_unique<LifetimeAssociation>(thing, owner, [weak] {
        if (const auto alive = weak.lock())
            alive->end();
    });
    return weak; // only the owner's tracker holds it now
}

} // namespace

// Widgets delete their children in their own destructor, while the owner still looks alive.
class EagerOwner : public QObject
{
public:
    ~EagerOwner() override { qDeleteAll(children()); }
};

class OwnerDestructionTest : public testing::TestWithParam<bool>
{ };

TEST_P(OwnerDestructionTest, EndsASelfTiedThingOnce)
{
    int ends = 0;
    std::unique_ptr<QObject> owner = GetParam() ? std::make_unique<EagerOwner>() : std::make_unique<QObject>();
    const std::weak_ptr<TiedThing> thing = tie(owner.get(), ends);
    ASSERT_FALSE(thing.expired());

    owner.reset();
    EXPECT_TRUE(thing.expired());
    EXPECT_EQ(ends, 2); // once from the handler, once from its destructor, whose tie is already spent
}

INSTANTIATE_TEST_SUITE_P(PlainAndEagerOwners, OwnerDestructionTest, testing::Bool());

TEST(LifetimeAssociationReentry, InvalidatingFromTheTargetReleasesIt)
{
    int ends = 0;
    auto owner = std::make_unique<QObject>();
    const std::weak_ptr<TiedThing> thing = tie(owner.get(), ends);

    // The tie holds the last reference: invalidating it destroys the thing, and with it the very
    // association being invalidated.
    LifetimeAssociation *association = thing.lock()->tie.get();
    association->invalidate();
    EXPECT_TRUE(thing.expired());
    EXPECT_TRUE(owner->children().isEmpty());
    owner.reset();
    EXPECT_EQ(ends, 2); // the handler's end and the destructor's end
}
