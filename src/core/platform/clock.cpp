#include "core/platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <optional>

#include <time.h>

QDateTime Clock::startOfLocalDay(const QDateTime &instant) const
{
    const QTimeZone zone = timeZone();
    return instant.toTimeZone(zone).date().startOfDay(zone);
}

namespace {

// The time since boot, suspended time included. The usual monotonic clock stops while the
// machine sleeps: after an hour of sleep the last price sample would look seconds old, and a
// one-minute move would be measured over the hour. Nothing when the kernel lacks this clock.
std::optional<std::chrono::milliseconds> sinceBoot()
{
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(now.tv_sec) +
                                                                 std::chrono::nanoseconds(now.tv_nsec));
}

class SystemClock final : public Clock
{
public:
    SystemClock() : m_bootAtStart(sinceBoot()) { m_elapsed.start(); }

    QDateTime wallNow() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::milliseconds monotonicNow() const override
    {
        if (m_bootAtStart) {
            if (const auto boot = sinceBoot())
                return *boot - *m_bootAtStart;
        }
        return std::chrono::milliseconds(m_elapsed.elapsed());
    }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }

    Timer singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        return realTimer(delay, context, std::move(callback));
    }

private:
    std::optional<std::chrono::milliseconds> m_bootAtStart;
    QElapsedTimer m_elapsed;
};

Clock *replacement = nullptr;

} // namespace

Clock::Timer Clock::realTimer(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback)
{
    auto cancelled = std::make_shared<bool>(false);
    auto run = [cancelled, callback = std::move(callback)] {
        if (!*cancelled)
            callback();
    };
    // Qt makes only timers of two seconds and more coarse. The engine's one-second tick, the
    // strips' pages and the two-second system sample would then wake the program each at its
    // own phase; coarse, they settle on the same instants. A coarse timer may fire 5 % late,
    // though: from ten seconds on a timer is a deadline or a loop's long sleep, rare enough to
    // keep to the millisecond (a 15-second deadline would otherwise run up to 0.75 s over).
    const bool coalesced = delay >= std::chrono::seconds(1) && delay < std::chrono::seconds(10);
    const Qt::TimerType type = coalesced ? Qt::CoarseTimer : Qt::PreciseTimer;
    if (context)
        QTimer::singleShot(delay, type, context, run);
    else
        QTimer::singleShot(delay, type, run);
    return Timer(cancelled);
}

Clock &Clock::system()
{
    // Never destroyed: settings files are flushed during static destruction, and their log
    // times a failed write on this clock.
    static auto *const clock = new SystemClock;
    return replacement ? *replacement : *clock;
}

void Clock::replaceSystem(Clock *clock)
{
    replacement = clock;
}
