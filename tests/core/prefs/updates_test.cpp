/*
 * Checks the streams that updates() gives for one key, several typed keys and a list of untyped
 * keys. Each test writes to keys of a temporary suite and then takes the elements in one of three
 * ways: by polling, by a callback on the event loop, or by a coroutine. The tests pin down what is
 * buffered, in which order it arrives and what happens once the stream is gone.
 */
#include "core/prefs/updates.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace Prefs;

namespace {

template<class T>
std::vector<T> drain(UpdateStream<T> &stream)
{
    std::vector<T> elements;
    // Takes what is already buffered and stops at the first empty answer, without running the
    // event loop.
    while (auto element = stream.tryNext())
        elements.push_back(*element);
    return elements;
}

class UpdatesTest : public testing::Test
{
protected:
    TempSuite temp;
    // The keys are built on temp's suite, so temp has to be declared before them. Their defaults,
    // 1 and "b", show up as elements below.
    Key<qint64> a{u"a"_s, 1, temp.suite()};
    Key<QString> b{u"b"_s, u"b"_s, temp.suite()};
};

TEST_F(UpdatesTest, OneKeyStartsWithTheCurrentValueAndNeverFilters)
{
    a.setValue(5);
    auto stream = updates(a, true);
    a.setValue(6);
    a.setValue(6);
    a.reset();
    // The 5 is the initial value, the second 6 arrives although nothing changed, and the reset
    // shows up as the default 1.
    EXPECT_EQ(drain(stream), (std::vector<qint64>{5, 6, 6, 1}));
}

TEST_F(UpdatesTest, WithoutInitialNothingUntilAWrite)
{
    auto stream = updates(a, false);
    EXPECT_FALSE(stream.hasPending());
    a.setValue(2);
    EXPECT_EQ(drain(stream), (std::vector<qint64>{2}));
}

TEST_F(UpdatesTest, SeveralTypedKeysYieldAllCurrentValues)
{
    auto stream = updates(false, a, b);
    EXPECT_FALSE(stream.hasPending());
    b.setValue(u"x"_s);
    a.setValue(3);
    using Pair = std::tuple<qint64, QString>;
    // Each element is a snapshot of both keys: when b is written, a still has its default 1.
    EXPECT_EQ(drain(stream), (std::vector<Pair>{{1, u"x"_s}, {3, u"x"_s}}));
    auto initial = updates(true, a, b);
    EXPECT_EQ(drain(initial), (std::vector<Pair>{{3, u"x"_s}}));
}

TEST_F(UpdatesTest, UntypedKeysGiveOneInitialElementAtMost)
{
    auto stream = updates({&a, &b}, true);
    EXPECT_EQ(drain(stream).size(), 1u);
    a.setValue(2);
    b.setValue(u"c"_s);
    EXPECT_EQ(drain(stream).size(), 2u);
    auto none = updates(QList<const AnyKey *>{}, true);
    EXPECT_FALSE(none.hasPending());
}

TEST_F(UpdatesTest, EndedStreamStopsObserving)
{
    int elements = 0;
    {
        auto stream = updates(a, false);
        // Delivery waits for the event loop, which first runs after the block has destroyed the
        // stream.
        stream.onElement(qApp, [&elements](qint64) { ++elements; });
        a.setValue(2);
    }
    a.setValue(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(elements, 0); // the queued delivery died with the stream
}

TEST_F(UpdatesTest, ElementsReachTheConsumerLaterOnItsThreadInOrder)
{
    auto stream = updates(a, false);
    std::vector<qint64> received;
    a.setValue(2); // before anyone listens: kept in the buffer
    stream.onElement(qApp, [&received](qint64 value) { received.push_back(value); });
    a.setValue(3);
    EXPECT_TRUE(received.empty()); // never inside the write
    // The spy is attached after both writes and wait() needs a signal from then on, so available
    // has to come out of the event loop.
    QSignalSpy spy(stream.notifier(), &UpdateNotifier::available);
    ASSERT_TRUE(spy.wait(1000));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (std::vector<qint64>{2, 3}));
}

TEST_F(UpdatesTest, CoroutineConsumerAwaitsElements)
{
    auto stream = updates(a, false);
    std::vector<qint64> received;
    bool finished = false;
    // The coroutine reads its captures through the closure, so the lambda is kept in a variable
    // that outlives the task.
    auto consume = [&]() -> QCoro::Task<> {
        while (true) {
            const std::optional<qint64> value = co_await stream.next();
            if (!value)
                break;
            received.push_back(*value);
            if (*value == 3)
                break;
        }
        finished = true;
    };
    auto task = consume();
    a.setValue(2);
    a.setValue(3);
    QCoro::waitFor(task);
    EXPECT_TRUE(finished);
    EXPECT_EQ(received, (std::vector<qint64>{2, 3}));
}

} // namespace
