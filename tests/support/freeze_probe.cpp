/*
 * Measures how long an event loop stalled by seeing how late a repeating timer fires. Each timeout
 * takes a reading, compares it with the previous one through between() and then replaces m_last,
 * so successive gaps adjoin without overlapping. The two maxima are tracked separately, because
 * the gap longest by the wall clock may be mostly a wait for a processor.
 */
#include "freeze_probe.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

std::optional<std::chrono::nanoseconds> runQueueWait()
{
    // "<time on a processor> <time waiting for one> <time slices>", in nanoseconds.
    QFile file(u"/proc/thread-self/schedstat"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    bool ok = false;
    // Unless there are exactly three fields, ok stays false and the result is nothing rather than
    // a wait of zero.
    const qint64 waited = fields.size() == 3 ? fields[1].toLongLong(&ok) : 0;
    return ok ? std::optional(std::chrono::nanoseconds(waited)) : std::nullopt;
}

} // namespace

FreezeProbe::Reading FreezeProbe::read()
{
    return {std::chrono::steady_clock::now().time_since_epoch(), runQueueWait()};
}

FreezeProbe::Gap FreezeProbe::between(const Reading &from, const Reading &to)
{
    using namespace std::chrono;
    // Readings 250 ms apart give a wall of 240; if the wait grew by 100 ms meanwhile, stoodStill
    // is 140.
    const milliseconds wall = duration_cast<milliseconds>(to.now - from.now) - interval;
    milliseconds stoodStill = wall;
    if (from.waited && to.waited)
        stoodStill -= duration_cast<milliseconds>(*to.waited - *from.waited);
    return {wall, stoodStill};
}

FreezeProbe::FreezeProbe() : m_last(read())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        const Reading now = read();
        const Gap gap = between(m_last, now);
        m_last = now;
        // A timer that fires early gives a negative gap, which cannot replace a maximum that
        // starts at zero.
        if (gap.wall > m_longestWall) {
            m_longestWall = gap.wall;
            m_longestWallGap = gap;
        }
        if (gap.stoodStill > m_longest) {
            m_longest = gap.stoodStill;
            m_longestGap = gap;
        }
    });
    m_timer.start();
}

std::string FreezeProbe::report() const
{
    const auto describe = [](const Gap &gap) {
        return std::to_string(gap.stoodStill.count()) + " ms stood still of " + std::to_string(gap.wall.count()) +
            " ms by the wall clock, " + std::to_string((gap.wall - gap.stoodStill).count()) +
            " ms waiting for a processor";
    };
    return "longest gap: " + describe(m_longestGap) + "; longest by the wall clock: " + describe(m_longestWallGap);
}
