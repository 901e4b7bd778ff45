#pragma once

#include "fake_clock.h"

// A FakeClock whose wall time the test can step, as the system does when it corrects its clock
// after a resume or restores a virtual machine: the wall jumps, the monotonic clock and the
// timers due on it go on as before.
class WallStepClock final : public Clock
{
public:
    explicit WallStepClock(FakeClock &base) : m_base(base) { }

    void stepWall(std::chrono::milliseconds by) { m_step += by; }

    QDateTime wallNow() const override { return m_base.wallNow().addMSecs(m_step.count()); }
    std::chrono::milliseconds monotonicNow() const override { return m_base.monotonicNow(); }
    QTimeZone timeZone() const override { return m_base.timeZone(); }
    Timer singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        return m_base.singleShot(delay, context, std::move(callback));
    }

private:
    FakeClock &m_base;
    std::chrono::milliseconds m_step{0};
};
