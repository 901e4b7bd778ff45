#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace Prefs {

// Runs asynchronous operations one at a time, in the order they were added, on the thread that
// created the queue (from that thread's event loop). An operation may suspend; the next one
// still waits until it has finished.
//
// add() may be called from any thread and never blocks: operations are buffered without limit
// and always start from the event loop, never inside add(). Releasing the queue does not drop
// what was already added: those operations still run, then the queue's worker ends.
class TaskQueue
{
public:
    // The queue keeps the function object alive until the task it returned has finished, so a
    // coroutine lambda may safely use its captures across co_await. An operation that throws is
    // logged and skipped; the queue goes on with the next one.
    using Operation = std::function<QCoro::Task<void>()>;

    TaskQueue();
    ~TaskQueue();
    TaskQueue(const TaskQueue &) = delete;
    TaskQueue &operator=(const TaskQueue &) = delete;

    // Queues an operation; an empty function is ignored.
    void add(Operation operation);

    // Completes once every operation added before this call has finished; operations added
    // afterwards are not waited for. Resumes on the calling thread, which needs a running event
    // loop. Also completes if the queue's thread ends before reaching this point.
    QCoro::Task<void> flush();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Prefs
