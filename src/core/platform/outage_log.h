#pragma once

#include "core/platform/clock.h"

#include <QLoggingCategory>
#include <QString>

#include <chrono>
#include <optional>

// The log of a failure that comes back on every pass of a loop while a service is out of
// reach. Written on every pass, a day offline turns a 20-second loop into four thousand
// identical lines that bury everything else. The loop reports each pass here instead: the
// first failure of an outage is written, the repeats are counted but not written, and the
// first success afterwards is written once, with how long the outage lasted. The next
// failure begins a new outage and is written again.
class OutageLog
{
public:
    // Failures are written at `level`; the end of an outage at the info level, or at the debug
    // level when the failures are only debug lines themselves. Without a clock, outages are
    // timed on whatever Clock::system() is at the moment.
    OutageLog(const QLoggingCategory &category, QtMsgType level, Clock *clock = nullptr);

    // A pass failed. Writes `message` if this begins an outage; returns whether it did.
    bool failed(const QString &message);
    // A pass succeeded. If an outage was going on, writes `message` followed by how long it
    // lasted and how many attempts failed, and returns true.
    bool succeeded(const QString &message);

    bool isFailing() const { return m_since.has_value(); }

    // "45 s", "12 min", "3 h 5 min", "2 d 4 h".
    static QString durationText(std::chrono::milliseconds duration);

private:
    void write(QtMsgType level, const QString &message) const;
    std::chrono::milliseconds now() const;

    const QLoggingCategory &m_category;
    QtMsgType m_level;
    Clock *m_clock;
    std::optional<std::chrono::milliseconds> m_since; // monotonic, while failing
    qint64 m_failures = 0;
};
