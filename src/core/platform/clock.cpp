#include "core/platform/clock.h"

#include "core/platform/system_clock.h"

#include <QTimer>

QDateTime Clock::startOfLocalDay(const QDateTime &instant) const
{
    const QTimeZone zone = timeZone();
    return instant.toTimeZone(zone).date().startOfDay(zone);
}

namespace {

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
