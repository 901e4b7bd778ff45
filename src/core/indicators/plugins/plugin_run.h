#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

// The plain data of one plug-in computation, shared by the program and the helper process
// that runs scripts in isolation. Only Qt Core types, so the helper links nothing else.

using PluginClock = std::chrono::steady_clock;
using PluginDeadline = PluginClock::time_point;

// What the script is given.
struct PluginRunRequest
{
    QString source; // the whole entry script
    QString scriptName; // shown in script error messages with the line number
    // The script's second argument, in this order (manifest defaults, then the selection's
    // values, which replace a default of the same key in place).
    QList<std::pair<QString, double>> params;
    // The candle columns, oldest first, all equally long; times in seconds since 1970 UTC.
    QList<double> opens, highs, lows, closes, volumes, times;

    qsizetype count() const { return closes.size(); }
    bool columnsAgree() const;
};

// One series as the script returned it, before the chart's fallbacks are applied: the
// strings are present only where the script gave a string, and `values` holds one number
// per candle, a non-finite number standing for an absent entry.
struct PluginRawSeries
{
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<QString> kind;
    std::optional<QString> style;
    QList<double> values;

    friend bool operator==(const PluginRawSeries &, const PluginRawSeries &) = default;
};

// What one run produced: the series kept (at most maxSeries), or none and, when the script
// failed in a way its author can fix, a short description with the line number.
struct PluginRunOutcome
{
    QList<PluginRawSeries> series;
    QString error;
};

namespace PluginRunLimits {
// Only this many elements of the script's "series" are looked at.
inline constexpr qsizetype maxSeries = 8;
// Strings longer than this (in UTF-16 units) are cut before any further use; the legend and
// colour cuts by character happen later and are much shorter.
inline constexpr qsizetype maxStringUnits = 4096;
} // namespace PluginRunLimits

// The run messages that are not the script's own errors, each prefixed with the script's
// name as those are.
namespace PluginRunMessages {
// A run that was still going at its deadline, `limit` after it started.
QString stoppedAtTimeLimit(const QString &scriptName, std::chrono::milliseconds limit);
// The helper died of a signal: the script made it overflow its stack, say, or its memory.
QString helperCrashed(const QString &scriptName);
// The helper ended without answering, for a reason of its own.
QString helperFailed(const QString &scriptName);
// There is no helper to run the script in.
QString helperMissing(const QString &scriptName);
// compute returned something other than an object with a "series" array.
QString noSeriesArray(const QString &scriptName);
// compute returned an empty "series" array.
QString emptySeries(const QString &scriptName);
// No element of "series" had a "values" array of one entry per candle.
QString noUsableSeries(const QString &scriptName, qsizetype candleCount);
} // namespace PluginRunMessages

inline bool PluginRunRequest::columnsAgree() const
{
    const qsizetype n = count();
    return opens.size() == n && highs.size() == n && lows.size() == n && volumes.size() == n && times.size() == n;
}
