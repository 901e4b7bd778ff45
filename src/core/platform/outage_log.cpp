/*
 * Condenses a run of failed and successful attempts into one log line when an outage begins and
 * one when it ends. m_since holds the monotonic start time and doubles as the flag that an outage
 * is going on, while m_failures counts its failed attempts. failed sets both and succeeded clears
 * both; their lines go out through write, which passes the text through Log::printable and picks
 * the logging macro for the level.
 */
#include "core/platform/outage_log.h"

#include "core/platform/log.h"
#include "core/platform/number_format.h"

using namespace Qt::StringLiterals;

// The category is kept by reference and the clock by pointer, so both must outlive this object.
OutageLog::OutageLog(const QLoggingCategory &category, QtMsgType level, Clock *clock)
    : m_category(category), m_level(level), m_clock(clock)
{ }

bool OutageLog::failed(const QString &message)
{
    // Counted before the early return, so the failure that opens the outage is part of the total.
    ++m_failures;
    if (m_since)
        return false;
    m_since = now();
    write(m_level, message);
    return true;
}

bool OutageLog::succeeded(const QString &message)
{
    if (!m_since)
        return false;
    const std::chrono::milliseconds lasted = now() - *m_since;
    // Takes the count for the message and zeroes it in one step, so the next outage starts from 0.
    const qint64 failures = std::exchange(m_failures, 0);
    m_since.reset();
    write(m_level == QtDebugMsg ? QtDebugMsg : QtInfoMsg,
          message + u" after "_s + durationText(lasted) + u" ("_s + NumberFormat::integer(failures) +
              (failures == 1 ? u" failed attempt)"_s : u" failed attempts)"_s));
    return true;
}

std::chrono::milliseconds OutageLog::now() const
{
    return (m_clock ? *m_clock : Clock::system()).monotonicNow();
}

QString OutageLog::durationText(std::chrono::milliseconds duration)
{
    using namespace std::chrono;
    // A negative duration is shown as "0 s".
    const qint64 total = std::max<qint64>(duration_cast<seconds>(duration).count(), 0);
    const qint64 days = total / 86'400;
    const qint64 hours = total % 86'400 / 3'600;
    const qint64 minutes = total % 3'600 / 60;
    const auto part = [](qint64 value, QStringView unit) -> QString {
        return NumberFormat::integer(value) + u' ' + unit;
    };
    // At most two units are shown and the rest is cut off, not rounded: 3725 seconds give "1 h 2
    // min".
    if (days > 0)
        return hours > 0 ? QString(part(days, u"d") + u' ' + part(hours, u"h")) : part(days, u"d");
    if (hours > 0)
        return minutes > 0 ? QString(part(hours, u"h") + u' ' + part(minutes, u"min")) : part(hours, u"h");
    if (minutes > 0)
        return part(minutes, u"min");
    return part(total, u"s");
}

void OutageLog::write(QtMsgType level, const QString &text) const
{
    // An outage is told in the words of whatever failed: a server, libcurl, a path from the
    // environment.
    const QString message = Log::printable(text);
    switch (level) {
    case QtDebugMsg:
        qCDebug(m_category).noquote() << message;
        break;
    case QtInfoMsg:
        qCInfo(m_category).noquote() << message;
        break;
    case QtWarningMsg:
        qCWarning(m_category).noquote() << message;
        break;
    case QtCriticalMsg:
    case QtFatalMsg: // never ends the program over a service that is out of reach
        qCCritical(m_category).noquote() << message;
        break;
    }
}
