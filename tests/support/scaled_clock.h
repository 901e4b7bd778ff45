#pragma once

#include "core/platform/clock.h"

#include <QElapsedTimer>

// Real timers on a clock that runs `factor` times faster than the wall: a 30-second pause takes
// 30/factor seconds. Whole-program tests run the shared services on it, so loops, staleness and
// cool-downs that take minutes pass in seconds while the event loop runs as usual.
class ScaledClock final : public Clock
{
public:
    explicit ScaledClock(double factor, QDateTime start = QDateTime::currentDateTimeUtc())
        : m_factor(factor), m_start(std::move(start))
    {
        m_elapsed.start();
    }

    double factor() const { return m_factor; }

    QDateTime wallNow() const override { return m_start.addMSecs(monotonicNow().count()); }
    std::chrono::milliseconds monotonicNow() const override
    {
        return std::chrono::milliseconds(qint64(double(m_elapsed.elapsed()) * m_factor));
    }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }

    Timer singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        return realTimer(std::chrono::milliseconds(qint64(double(delay.count()) / m_factor)), context,
                         std::move(callback));
    }

private:
    double m_factor;
    QDateTime m_start;
    QElapsedTimer m_elapsed;
};
