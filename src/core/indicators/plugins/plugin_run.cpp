/*
 * Fills fixed English templates with the script's name and, in two of them, a number as well, and
 * returns the finished line; no call keeps any state or depends on another.
 */
#include "core/indicators/plugins/plugin_run.h"

using namespace Qt::StringLiterals;

namespace PluginRunMessages {

// A limit of 497 ms becomes 0.497 and reads 0.5, while 12000 ms reads 12.
QString stoppedAtTimeLimit(const QString &scriptName, std::chrono::milliseconds limit)
{
    // Two significant digits: a limit measured a moment after the run began still reads 0.5.
    const QString seconds = QString::number(double(limit.count()) / 1000.0, 'g', 2);
    // One arg call takes both texts, so a name that itself contains %2 stays as it is.
    return u"%1: stopped at the time limit (%2 s)"_s.arg(scriptName, seconds);
}

QString helperCrashed(const QString &scriptName)
{
    return u"%1: the script crashed the plug-in helper"_s.arg(scriptName);
}

QString helperFailed(const QString &scriptName)
{
    return u"%1: the plug-in helper ended without an answer"_s.arg(scriptName);
}

QString helperMissing(const QString &scriptName)
{
    return u"%1: not run, the plug-in helper fennerwhisk-plugin-runner is missing beside the program"_s.arg(scriptName);
}

QString noSeriesArray(const QString &scriptName)
{
    return u"%1: compute must return an object with a \"series\" array"_s.arg(scriptName);
}

QString emptySeries(const QString &scriptName)
{
    return u"%1: compute returned no series"_s.arg(scriptName);
}

QString noUsableSeries(const QString &scriptName, qsizetype candleCount)
{
    return u"%1: no series has one value per candle (%2)"_s.arg(scriptName).arg(candleCount);
}

} // namespace PluginRunMessages
