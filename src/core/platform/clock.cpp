#include "core/platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>

QDateTime Clock::startOfLocalDay(const QDateTime &instant) const
{
    const QTimeZone zone = timeZone();
    return instant.toTimeZone(zone).date().startOfDay(zone);
}

namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_elapsed.start(); }

    QDateTime wallNow() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::milliseconds monotonicNow() const override { return std::chrono::milliseconds(m_elapsed.elapsed()); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }

    Timer singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        return realTimer(delay, context, std::move(callback));
    }

private:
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
    // own phase; coarse, they settle on the same instants.
    const Qt::TimerType type = delay >= std::chrono::seconds(1) ? Qt::CoarseTimer : Qt::PreciseTimer;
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
