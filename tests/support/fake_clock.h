#pragma once

#include "core/platform/clock.h"

#include <map>
#include <tuple>

// A clock that only moves when the test says so. advance() runs every callback that falls
// due, in time order, with the clock set to each callback's due time while it runs;
// callbacks scheduled meanwhile run too if they fall due before the target.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC),
                       QTimeZone zone = QTimeZone::utc())
        : m_wall(std::move(start)), m_zone(std::move(zone))
    { }

    QDateTime wallNow() const override { return m_wall; }
    std::chrono::milliseconds monotonicNow() const override { return m_monotonic; }
    QTimeZone timeZone() const override { return m_zone; }
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

    Timer singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        auto cancelled = std::make_shared<bool>(false);
        m_pending.emplace(std::make_tuple(m_monotonic + std::max(delay, std::chrono::milliseconds(0)), m_sequence++),
                          Entry{cancelled, QPointer<QObject>(context), context != nullptr, std::move(callback)});
        return Timer(cancelled);
    }

    void advance(std::chrono::milliseconds by)
    {
        const auto target = m_monotonic + by;
        while (!m_pending.empty() && std::get<0>(m_pending.begin()->first) <= target) {
            auto node = m_pending.extract(m_pending.begin());
            moveTo(std::get<0>(node.key()));
            const Entry &entry = node.mapped();
            if (*entry.cancelled || (entry.hasContext && !entry.context))
                continue;
            entry.callback();
        }
        moveTo(target);
    }

    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }

private:
    struct Entry
    {
        std::shared_ptr<bool> cancelled;
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> callback;
    };

    void moveTo(std::chrono::milliseconds monotonic)
    {
        m_wall = m_wall.addMSecs((monotonic - m_monotonic).count());
        m_monotonic = monotonic;
    }

    QDateTime m_wall;
    QTimeZone m_zone;
    std::chrono::milliseconds m_monotonic{0};
    quint64 m_sequence = 0;
    std::map<std::tuple<std::chrono::milliseconds, quint64>, Entry> m_pending;
};
