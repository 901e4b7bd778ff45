#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QThread>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

// One thread of our own for indicator work. Not the global thread pool: a job there that
// waits on a plug-in could starve the pool that the plug-in runs in.
//
//     std::optional<ChartIndicators> done = co_await thread.run<ChartIndicators>([=] { return … ; });
//
// Jobs run one at a time, in order. Awaiting coroutines resume on the main thread.
class IndicatorThread
{
public:
    IndicatorThread();
    // Lets the job in hand finish (it sees QThread::isInterruptionRequested()) and drops the
    // queued ones; their callers resume with nothing.
    ~IndicatorThread();

    IndicatorThread(const IndicatorThread &) = delete;
    IndicatorThread &operator=(const IndicatorThread &) = delete;

    // Runs `job` on the thread; gives its result, or nothing when the thread stopped before
    // the job ran. Await it on the main thread; the thread object may go away meanwhile.
    template<typename T>
    QCoro::Task<std::optional<T>> run(std::function<T()> job)
    {
        return runOn<T>(this, std::move(job));
    }

    // Whether the caller is on this thread (for tests and assertions).
    bool isCurrent() const;

private:
    // Queues `work` and resumes `waiter` on the main thread once it has run or been dropped.
    void post(const std::function<void()> *work, std::coroutine_handle<> waiter);

    // Plain pointers only: the awaiter is a temporary of the awaiting coroutine.
    struct Handoff
    {
        IndicatorThread *thread;
        const std::function<void()> *work;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { thread->post(work, waiter); }
        void await_resume() const noexcept { }
    };

    template<typename T>
    static QCoro::Task<std::optional<T>> runOn(IndicatorThread *thread, std::function<T()> job)
    {
        // Both live in this frame, which stays put until the thread is done with them.
        std::optional<T> result;
        const std::function<void()> work = [&result, &job] { result.emplace(job()); };
        co_await Handoff{thread, &work};
        co_return result;
    }

    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives on m_thread; queued jobs are its events
};
