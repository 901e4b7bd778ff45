/*
 * Measures elapsed time as the difference between a kernel clock now and its reading at
 * construction, and takes wall time, time zone and timers from Qt and realTimer(). Both kernel
 * clocks are read at the start so that either can serve later.
 */
#include "core/platform/system_clock.h"

std::optional<std::chrono::nanoseconds> SystemClock::readKernelClock(clockid_t id)
{
    timespec now{};
    if (clock_gettime(id, &now) != 0)
        return std::nullopt;
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

SystemClock::SystemClock(KernelClocks kernelClocks)
    : m_kernelClocks(std::move(kernelClocks))
    , m_bootAtStart(m_kernelClocks(CLOCK_BOOTTIME))
    , m_steadyAtStart(m_kernelClocks(CLOCK_MONOTONIC).value_or(std::chrono::nanoseconds(0)))
{ }

QDateTime SystemClock::wallNow() const
{
    return QDateTime::currentDateTimeUtc();
}

std::chrono::milliseconds SystemClock::monotonicNow() const
{
    using std::chrono::duration_cast;
    // If the boot clock cannot be read this time, the steady one is used with its own starting
    // value, as readings of different clocks must not be subtracted.
    if (m_bootAtStart) {
        if (const auto boot = m_kernelClocks(CLOCK_BOOTTIME))
            return duration_cast<std::chrono::milliseconds>(*boot - *m_bootAtStart);
    }
    // A failed reading falls back to the start value and so gives 0, not a negative time.
    const auto steady = m_kernelClocks(CLOCK_MONOTONIC).value_or(m_steadyAtStart);
    return duration_cast<std::chrono::milliseconds>(steady - m_steadyAtStart);
}

QTimeZone SystemClock::timeZone() const
{
    return QTimeZone::systemTimeZone();
}

Clock::Timer SystemClock::singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback)
{
    return realTimer(delay, context, std::move(callback));
}
