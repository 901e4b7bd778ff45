#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// Time and timers for everything that schedules: the engine's tick and loops, staleness,
// daily re-anchoring, alerts, the watchdog, debounces. Production uses Clock::system(); tests
// pass a FakeClock whose advance() runs due callbacks in time order, so nothing waits.
class Clock
{
public:
    // Cancels a scheduled callback when cancel() is called (destroying it does not cancel).
    class Timer
    {
    public:
        Timer() = default;
        explicit Timer(std::shared_ptr<bool> cancelled) : m_cancelled(std::move(cancelled)) { }
        void cancel()
        {
            if (m_cancelled)
                *m_cancelled = true;
        }

    private:
        std::shared_ptr<bool> m_cancelled;
    };

    virtual ~Clock() = default;

    // UTC. It steps back or forth whenever the system corrects its clock (after a resume, by
    // time synchronisation, when a virtual machine is restored): for what is shown and for
    // calendar days, never for how long something took.
    virtual QDateTime wallNow() const = 0;
    // Never steps, and runs on while the machine sleeps: cool-downs, silences and sampling
    // steps are measured on it.
    virtual std::chrono::milliseconds monotonicNow() const = 0;
    virtual QTimeZone timeZone() const = 0;

    // The start of the local day containing `instant`, correct across daylight-saving gaps.
    QDateTime startOfLocalDay(const QDateTime &instant) const;

    // Runs `callback` once after `delay` on the calling thread's event loop; never inside this
    // call. With a context, nothing runs once the context is gone.
    virtual Timer singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) = 0;

    struct SleepAwaiter
    {
        Clock *clock;
        std::chrono::milliseconds delay;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            clock->singleShot(delay, nullptr, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept { }
    };

    // `co_await clock.sleep(30s)`; the caller re-checks its owner afterwards.
    SleepAwaiter sleep(std::chrono::milliseconds delay) { return SleepAwaiter{this, delay}; }

    // The clock of the program's shared services: the real one (a SystemClock), unless
    // replaceSystem() put another in its place.
    static Clock &system();
    // For whole-program tests that run the shared services on a faster clock: call it before
    // the first service starts and keep `clock` alive until the process ends; null restores the
    // real clock.
    static void replaceSystem(Clock *clock);

protected:
    // Runs `callback` after `delay` of real time on a QTimer, unless cancelled or `context` is
    // gone by then. A delay of a second or more may end up to 5 % early or late, on a round
    // fraction of a second, so that the program's periodic work shares its wake-ups.
    static Timer realTimer(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback);
};
