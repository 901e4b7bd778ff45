/*
 * Coroutine operations are queued and their order is read from a shared log. add() only enqueues;
 * the operations run one after another on the queue's thread once its event loop turns, and
 * flush() returns a task that completes when the operations added before it have ended. The tests
 * therefore enqueue first and then spin the loop, through finishes() or QTest waits. Operations
 * capture the log by shared pointer, so it stays valid even when the queue is released first.
 */
#include "core/prefs/task_queue.h"

#include "qt_printers.h"
#include "signal_gate.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Prefs::TaskQueue;

namespace {

using Log = std::vector<std::string>;

// Runs the event loop until `task` has finished, for at most a second. The watching coroutine
// owns everything it touches, so it is harmless if it outlives a timed-out wait.
bool finishes(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    // The task and flag are passed as parameters, which are moved into the coroutine frame.
    // Captures would live in this temporary lambda and dangle after the first suspension.
    [](QCoro::Task<void> awaited, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await awaited;
        *flag = true;
    }(std::move(task), done);
    return QTest::qWaitFor([&] { return *done; }, 1000);
}

// An operation that records its start, stays suspended for `pause`, then records its end.
TaskQueue::Operation step(std::shared_ptr<Log> log, std::string name, std::chrono::milliseconds pause)
{
    // The body reads its captures after suspending, and those live in the operation object. The
    // queue must therefore keep that object until the task has finished.
    return [log, name, pause]() -> QCoro::Task<void> {
        log->push_back(name + " start");
        co_await QCoro::sleepFor(pause);
        log->push_back(name + " end");
    };
}

// An operation that stays suspended until the gate opens.
TaskQueue::Operation gated(std::shared_ptr<Log> log, std::string name, SignalGate *gate)
{
    return [log, name, gate]() -> QCoro::Task<void> {
        log->push_back(name + " start");
        // This waits for the next emission, so the gate must be opened after the operation has got
        // here, and it must outlive the wait.
        co_await qCoro(gate, &SignalGate::opened);
        log->push_back(name + " end");
    };
}

} // namespace

TEST(TaskQueue, FlushOnAnIdleQueueReturns)
{
    TaskQueue queue;
    EXPECT_TRUE(finishes(queue.flush()));
}

TEST(TaskQueue, AddNeverRunsTheOperationInline)
{
    TaskQueue queue;
    auto log = std::make_shared<Log>();
    queue.add(step(log, "a", 0ms));
    // No event loop has run since add(), so even the part before the first suspension must not
    // have started.
    EXPECT_TRUE(log->empty());
    ASSERT_TRUE(finishes(queue.flush()));
    EXPECT_EQ(*log, (Log{"a start", "a end"}));
}

TEST(TaskQueue, RunsSuspendedOperationsStrictlyInOrder)
{
    TaskQueue queue;
    auto log = std::make_shared<Log>();
    // Shorter pauses later: any overlap would let a later operation finish first.
    queue.add(step(log, "a", 8ms));
    queue.add(step(log, "b", 4ms));
    queue.add(step(log, "c", 0ms));
    // This operation never suspends, yet it still has to wait for its turn.
    queue.add([log]() -> QCoro::Task<void> {
        log->push_back("d");
        co_return;
    });
    ASSERT_TRUE(finishes(queue.flush()));
    EXPECT_EQ(*log, (Log{"a start", "a end", "b start", "b end", "c start", "c end", "d"}));
}

TEST(TaskQueue, FlushWaitsForEarlierOperationsOnly)
{
    TaskQueue queue;
    auto log = std::make_shared<Log>();
    SignalGate gate;
    queue.add(step(log, "a", 5ms));
    queue.add(step(log, "b", 2ms));
    // Taken between "b" and "c", which fixes what it waits for; moving it below the next add would
    // make it depend on the closed gate.
    QCoro::Task<void> first = queue.flush();
    queue.add(gated(log, "c", &gate));

    ASSERT_TRUE(finishes(std::move(first)));
    // At least four, not exactly four, because "c" may already have logged its start when the
    // flush resumes.
    ASSERT_GE(log->size(), 4u);
    EXPECT_EQ((Log{log->begin(), log->begin() + 4}), (Log{"a start", "a end", "b start", "b end"}));
    EXPECT_EQ(std::count(log->begin(), log->end(), "c end"), 0);

    // A second flush has to wait for the suspended "c".
    bool secondDone = false;
    QCoro::connect(queue.flush(), &gate, [&] { secondDone = true; });
    QTest::qWait(5);
    EXPECT_FALSE(secondDone);
    gate.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondDone; }, 1000));
    EXPECT_EQ(log->back(), "c end");
}

TEST(TaskQueue, ReleasingTheQueueStillRunsPendingOperations)
{
    auto log = std::make_shared<Log>();
    // The last operation holds a copy of this token, so the weak pointer tells when the queue has
    // released that operation.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> tokenWatch = token;
    {
        TaskQueue queue;
        queue.add(step(log, "a", 3ms));
        queue.add(step(log, "b", 1ms));
        queue.add([log, token]() -> QCoro::Task<void> {
            log->push_back("last");
            co_return;
        });
    }
    // The test's own reference has to go, or the watch could never expire.
    token.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log->empty() && log->back() == "last"; }, 1000));
    EXPECT_EQ(*log, (Log{"a start", "a end", "b start", "b end", "last"}));
    // The worker has ended and let go of the operations it ran.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tokenWatch.expired(); }, 1000));
}

TEST(TaskQueue, OperationsAddedFromAnotherThreadRunOnTheQueuesThread)
{
    TaskQueue queue;
    auto ranOn = std::make_shared<QThread *>(nullptr);
    std::unique_ptr<QThread> adder(QThread::create([&queue, ranOn] {
        queue.add([ranOn]() -> QCoro::Task<void> {
            *ranOn = QThread::currentThread();
            co_return;
        });
    }));
    adder->start();
    // Blocks this thread until the add is done, so the flush below is certain to come after it.
    ASSERT_TRUE(adder->wait(1000));
    ASSERT_TRUE(finishes(queue.flush()));
    EXPECT_EQ(*ranOn, QThread::currentThread());
}

TEST(TaskQueue, FlushFromAnotherThreadResumesThere)
{
    TaskQueue queue;
    auto log = std::make_shared<Log>();
    queue.add(step(log, "a", 3ms));
    QThread *resumedOn = nullptr;
    std::unique_ptr<QThread> flusher(QThread::create([&] {
        // Runs an event loop on the flusher thread until the flush completes, which lets the
        // coroutine resume there.
        QCoro::waitFor(queue.flush());
        resumedOn = QThread::currentThread();
        log->push_back("flushed");
    }));
    QSignalSpy finished(flusher.get(), &QThread::finished);
    flusher->start();
    // Waiting on the spy keeps this thread's event loop turning, which "a" needs to progress.
    // Calling flusher->wait() first would block that loop and the flush could not finish. The
    // later wait() joins the thread before its results are read.
    ASSERT_TRUE(finished.wait(1000));
    ASSERT_TRUE(flusher->wait(1000));
    EXPECT_EQ(resumedOn, flusher.get());
    EXPECT_EQ(*log, (Log{"a start", "a end", "flushed"}));
}

TEST(TaskQueue, FailingAndEmptyOperationsDoNotStallTheQueue)
{
    TaskQueue queue;
    auto log = std::make_shared<Log>();
    // Three kinds of trouble come before the normal step: an operation with nothing to call, one
    // whose exception ends up in its task after suspending, and one that throws at once.
    queue.add({});
    queue.add([]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("failed after suspending");
    });
    // Without a co_ keyword this lambda is an ordinary function, so the exception leaves the call
    // itself and no task is ever returned.
    queue.add([]() -> QCoro::Task<void> { throw std::runtime_error("failed at once"); });
    queue.add(step(log, "a", 0ms));
    ASSERT_TRUE(finishes(queue.flush()));
    EXPECT_EQ(*log, (Log{"a start", "a end"}));
}
