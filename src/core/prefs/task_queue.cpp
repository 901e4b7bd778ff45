#include "core/prefs/task_queue.h"

#include "core/platform/log.h"

#include <QCoro/QCoroFuture>
#include <QObject>
#include <QPromise>

#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace Prefs {

namespace {

// The last reference to the queue's state may go while its home object is still delivering
// the posted call that started the worker, so the home object is never deleted in place.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

struct TaskQueue::State
{
    // Lives in the thread that created the queue; calls posted to it start the worker there.
    const std::unique_ptr<QObject, DeleteLater> home{new QObject};

    std::mutex mutex;
    std::deque<Operation> pending; // guarded by mutex
    bool working = false; // guarded by mutex: a worker is scheduled or running

    // Takes the next operation, or marks the worker as finished when there is none, in one
    // step, so that an add() racing with the worker's end always schedules a new worker.
    std::optional<Operation> takeNext()
    {
        const std::lock_guard lock(mutex);
        if (pending.empty()) {
            working = false;
            return std::nullopt;
        }
        Operation next = std::move(pending.front());
        pending.pop_front();
        return next;
    }

    // The worker holds the state, so a queue released with work pending still gets through it.
    static QCoro::Task<void> work(std::shared_ptr<State> self)
    {
        while (std::optional<Operation> operation = self->takeNext()) {
            // `operation` stays alive until its task is done: a coroutine lambda's captures
            // live in the function object, not in the coroutine frame.
            try {
                co_await (*operation)();
            } catch (const std::exception &error) {
                qCWarning(Log::prefs()) << "Queued operation failed:" << error.what();
            } catch (...) {
                qCWarning(Log::prefs()) << "Queued operation failed with an unknown exception";
            }
        }
    }
};

TaskQueue::TaskQueue() : m_state(std::make_shared<State>())
{ }

TaskQueue::~TaskQueue() = default;

void TaskQueue::add(Operation operation)
{
    if (!operation)
        return;
    bool startWorker = false;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->pending.push_back(std::move(operation));
        startWorker = !std::exchange(m_state->working, true);
    }
    if (!startWorker)
        return;
    // Always through the event loop: the caller never runs, nor waits for, an operation here.
    QMetaObject::invokeMethod(
        m_state->home.get(), [state = m_state]() mutable { State::work(std::move(state)); }, Qt::QueuedConnection);
}

QCoro::Task<void> TaskQueue::flush()
{
    auto reached = std::make_shared<QPromise<void>>();
    const QFuture<void> done = reached->future();
    reached->start();
    add([reached]() -> QCoro::Task<void> {
        reached->finish();
        co_return;
    });
    // Nothing below may touch the queue: it can be gone by the time this resumes. Should the
    // marker never run (its thread ended), the promise is cancelled when dropped and this resumes.
    co_await done;
}

} // namespace Prefs
