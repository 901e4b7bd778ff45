#pragma once

#include "core/platform/clock.h"

#include <QCoreApplication>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

// The licence of one run of a repeating task. Whoever restarts the task cancels the old token
// and hands the new run a fresh one; the old run sees isCancelled() at its next check and ends.
// A run asleep in sleep() is woken soon after cancel() (from the event loop, never inside
// cancel()), so a cancelled run finishes at once instead of waiting out its pause.
class LoopToken
{
    struct State
    {
        bool cancelled = false;
        Clock::Timer timer;
        std::coroutine_handle<> sleeper;
    };

public:
    LoopToken() : m_state(std::make_shared<State>()) { }

    bool isCancelled() const { return m_state->cancelled; }

    void cancel()
    {
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        m_state->timer.cancel();
        if (auto sleeper = std::exchange(m_state->sleeper, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [sleeper] { sleeper.resume(); }, Qt::QueuedConnection);
        }
    }

    // Plain pointers only: g++ 12 mishandles awaiter temporaries that own something.
    struct SleepAwaiter
    {
        const LoopToken *token;
        Clock *clock;
        std::chrono::milliseconds delay;

        bool await_ready() const noexcept { return token->isCancelled(); }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            const std::shared_ptr<State> state = token->m_state;
            state->sleeper = handle;
            state->timer = clock->singleShot(delay, nullptr, [state] {
                if (auto sleeper = std::exchange(state->sleeper, {}))
                    sleeper.resume();
            });
        }
        void await_resume() const noexcept { }
    };

    // `co_await token.sleep(clock, 20s)`; check isCancelled() afterwards. The token must outlive
    // the wait (keep it in the sleeping coroutine's frame).
    SleepAwaiter sleep(Clock &clock, std::chrono::milliseconds delay) const { return {this, &clock, delay}; }

private:
    std::shared_ptr<State> m_state;
};
