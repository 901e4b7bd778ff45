#pragma once

#include "core/platform/clock.h"

#include <chrono>
#include <functional>
#include <optional>

#include <time.h>

// The real clock: the wall from QDateTime, durations on the kernel's boot-time clock, timers on
// QTimer. Clock::system() is one of these; tests build their own to hand it the kernel's clocks.
class SystemClock final : public Clock
{
public:
    // Reads one of the kernel's clocks by its id, as clock_gettime() does; nothing when the
    // kernel lacks that clock.
    using KernelClocks = std::function<std::optional<std::chrono::nanoseconds>(clockid_t)>;

    // clock_gettime() itself.
    static std::optional<std::chrono::nanoseconds> readKernelClock(clockid_t id);

    explicit SystemClock(KernelClocks kernelClocks = readKernelClock);

    QDateTime wallNow() const override;
    // The time since this clock was made, by CLOCK_BOOTTIME, which counts the time asleep: the
    // plain monotonic clock stops while the machine sleeps, so after an hour of sleep the last
    // price sample would look seconds old, and a one-minute move would be measured over the
    // hour. Where the kernel lacks that clock, the plain monotonic one stands in.
    std::chrono::milliseconds monotonicNow() const override;
    QTimeZone timeZone() const override;
    Timer singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override;

private:
    KernelClocks m_kernelClocks;
    // Both clocks as this one was made.
    std::optional<std::chrono::nanoseconds> m_bootAtStart;
    std::chrono::nanoseconds m_steadyAtStart;
};
