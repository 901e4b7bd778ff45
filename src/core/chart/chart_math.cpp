/*
 * Turns instants, prices and gestures into plot positions, visible spans, value ranges, ticks and
 * labels. Instants are compared as milliseconds since the epoch, while spans are passed around as
 * seconds and rounded to whole milliseconds where they meet an instant. Many guards are written as
 * a negated comparison, such as !(domain > 0), so that NaN is turned away together with zero and
 * negative numbers. The zoom functions share one limiter, and the axis labels are built in layers:
 * a plain label, then the naming of days, then the choice of a naming that fits.
 */
#include "core/chart/chart_math.h"

#include "core/models/chart_detail_codec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace FullscreenChartMath {

namespace {

// Negative when `to` lies before `from`, which is how plotX() gets positions left of the plot.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime addSeconds(const QDateTime &date, double seconds)
{
    return date.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// Applies min first and max second, so max wins if the limits cross; std::clamp would be undefined
// there. With min 180 and max 100, a value of 50 becomes 180 and then 100.
double held(double value, double min, double max)
{
    if (value <= min)
        value = min;
    if (value > max)
        value = max;
    return value;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

double plotX(const QDateTime &t, const QDateTime &scrollX, double domain, double plotW)
{
    // A span below one second counts as one second, which also keeps zero out of the divisor. In a
    // 600 point plot showing 3600 seconds, an instant 900 seconds after the left edge lands at
    // 150.
    return plotW * secondsBetween(scrollX, t) / std::max(domain, 1.0);
}

double plotY(double v, double lo, double hi, double plotH)
{
    // The subtraction from 1 turns the axis over, since y grows downward: with lo 100, hi 200 and
    // a height of 300, price 175 lands at 75.
    return plotH * (1 - (v - lo) / std::max(hi - lo, 1e-9));
}

double zoom(double base, double magnification, double min, double max)
{
    if (!(magnification > 0) || !(base > 0))
        return base;
    return held(base / magnification, min, max);
}

double step(double base, double factor, double min, double max)
{
    if (!(factor > 0) || !(base > 0))
        return base;
    return held(base * factor, min, max);
}

double quantized(double value, double last, double threshold)
{
    // Without a positive earlier value there is nothing to compare with, and the division below
    // would fail for zero. With last 1000 and threshold 0.01, 1005 gives 1000 and 1020 gives 1020.
    if (!(last > 0))
        return value;
    return std::abs(value - last) / last > threshold ? value : last;
}

double defaultDomain(QStringView timeframe, int bars)
{
    return double(ChartDetailCodec::timeframeSeconds(timeframe)) * std::max(bars, 1);
}

QList<Candle> visibleSlice(const QList<Candle> &candles, const QDateTime &start, double domain, double marginFraction)
{
    if (candles.isEmpty() || !(domain > 0))
        return candles;
    const double margin = domain * marginFraction;
    // Both ends are inclusive and the margin lies outside the visible span: a domain of 1000
    // seconds with a fraction of 0.1 keeps candles from 100 seconds before start to 1100 after it.
    // Each candle is tested, so the input need not be sorted.
    const qint64 from = start.toMSecsSinceEpoch() - qint64(std::llround(margin * 1000));
    const qint64 to = start.toMSecsSinceEpoch() + qint64(std::llround((domain + margin) * 1000));
    QList<Candle> slice;
    for (const Candle &candle : candles) {
        const qint64 t = candle.t.toMSecsSinceEpoch();
        if (t >= from && t <= to)
            slice.append(candle);
    }
    return slice;
}

AnchoredZoom zoomAnchored(double domain, double factor, double cursorFraction, const QDateTime &scrollX, double min,
                          double max)
{
    if (!(domain > 0) || !(factor > 0))
        return {domain, scrollX};
    const double f = cursorFraction <= 0 ? 0 : std::min(cursorFraction, 1.0);
    const QDateTime anchor = addSeconds(scrollX, domain * f);
    const double newDomain = held(domain * factor, min, max);
    // Steps back from the anchor by the limited span, not the requested one, so the anchor stays
    // put when a limit is reached. With domain 1000, fraction 0.25 and factor 0.5, the anchor is
    // at 250 seconds, the new span is 500 and the left edge moves forward by 125.
    return {newDomain, addSeconds(anchor, -newDomain * f)};
}

MomentumStep momentumStep(double velocity, double dt, double friction)
{
    if (!(dt > 0) || !(friction > 0) || !(friction < 1))
        return {};
    // Raising friction to dt ties the decay to elapsed time, not to the number of frames. Velocity
    // 100 with friction 0.5 over one second leaves 50 and travels 100.
    return {velocity * std::pow(friction, dt), velocity * dt};
}

std::optional<YRange> seriesYRange(const QList<IndicatorSeries> &series, const QList<QDateTime> &candleTimes,
                                   const QDateTime &start, double domain, bool includeZero, double pad)
{
    if (!(domain > 0) || series.isEmpty())
        return std::nullopt;
    const qint64 from = start.toMSecsSinceEpoch();
    const qint64 to = from + qint64(std::llround(domain * 1000));
    // Starting from the two extremes lets the first counted value replace both bounds.
    double lo = std::numeric_limits<double>::max();
    double hi = -lo;
    bool counted = false;
    for (const IndicatorSeries &one : series) {
        // Values pair with candle times by index, so a series of another length cannot be placed
        // in time.
        if (one.values.isEmpty() || one.values.size() != candleTimes.size())
            continue;
        for (qsizetype i = 0; i < one.values.size(); ++i) {
            const std::optional<double> &value = one.values[i];
            if (!value || !std::isfinite(*value))
                continue;
            const qint64 t = candleTimes[i].toMSecsSinceEpoch();
            if (t < from || t > to)
                continue;
            lo = std::min(lo, *value);
            hi = std::max(hi, *value);
            counted = true;
        }
    }
    if (!counted)
        return std::nullopt;
    // Zero is added before the flat test: a constant 5 then spans 0 to 5, while a constant 0 is
    // still flat and becomes -1 to 1.
    if (includeZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (hi <= lo)
        return YRange{lo - 1, hi + 1};
    const double span = hi - lo;
    return YRange{lo - pad * span, hi + pad * span};
}

QList<double> niceTicks(double lo, double hi, int target)
{
    if (!(lo < hi) || target < 1)
        return {};
    const double raw = (hi - lo) / target;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double n = raw / mag;
    // Rounds the raw step to a round one: 0 to 100 with target 6 gives raw 16.67, mag 10 and n
    // 1.667, hence a step of 20 and six ticks.
    const double step = n < 1.5 ? mag : n < 3 ? 2 * mag : n < 7 ? 5 * mag : 10 * mag;
    if (!(step > 0) || !std::isfinite(step))
        return {};
    QList<double> ticks;
    // The small slack keeps a last tick that repeated addition has pushed just past hi. The cap on
    // the count also ends the loop when the step is too small to change the tick.
    const double bound = hi + step * 1e-9;
    for (double tick = step * std::ceil(lo / step); tick <= bound && ticks.size() < 1000; tick += step)
        ticks.append(tick);
    return ticks;
}

QString axisLabel(const QDateTime &date, QStringView timeframe, const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    if (timeframe == u"1d") {
        const QDate day = local.date();
        return twoDigits(day.day()) + u'-' + twoDigits(day.month()) + u'-' +
            QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'));
    }
    return twoDigits(local.time().hour()) + u':' + twoDigits(local.time().minute());
}

QString crosshairLabel(const QDateTime &date, const QTimeZone &zone)
{
    return axisLabel(date, u"1d", zone) + u' ' + axisLabel(date, u"1m", zone);
}

QStringList timeAxisLabels(const QList<QDateTime> &instants, QStringView timeframe, const QTimeZone &zone,
                           DayNaming naming)
{
    QStringList labels;
    labels.reserve(instants.size());
    for (const QDateTime &instant : instants)
        labels.append(axisLabel(instant, timeframe, zone));
    if (timeframe == u"1d" || naming == DayNaming::None || instants.isEmpty())
        return labels;
    QList<QDate> days;
    days.reserve(instants.size());
    for (const QDateTime &instant : instants)
        days.append(instant.toTimeZone(zone).date());
    if (std::all_of(days.cbegin(), days.cend(), [&](const QDate &day) { return day == days.first(); }))
        return labels;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Only the left neighbour is compared: 23:00, 00:00 and 01:00 get a day on the first two
        // labels and none on the third.
        if (i > 0 && days[i] == days[i - 1])
            continue;
        const QString date = axisLabel(instants[i], u"1d", zone);
        labels[i] = naming == DayNaming::DateAndTime ? date + u' ' + labels[i] : date;
    }
    return labels;
}

QStringList fittedTimeAxisLabels(const QList<QDateTime> &instants, QStringView timeframe, const QTimeZone &zone,
                                 const std::function<double(const QString &)> &width, double room)
{
    for (const DayNaming naming : {DayNaming::DateAndTime, DayNaming::DateOnly}) {
        QStringList labels = timeAxisLabels(instants, timeframe, zone, naming);
        if (std::all_of(labels.cbegin(), labels.cend(), [&](const QString &label) { return width(label) <= room; }))
            return labels;
    }
    // The last resort is not measured, so these plain times may still be wider than the room.
    return timeAxisLabels(instants, timeframe, zone, DayNaming::None);
}

double labelCentreInside(double y, double labelHeight, double paneHeight)
{
    const double half = std::max(labelHeight, 0.0) / 2;
    // Must come before the clamp, whose bounds would cross for a pane lower than its label. A 14
    // point label in a 64 point pane may be centred from 7 to 57.
    if (!(paneHeight > labelHeight))
        return std::max(paneHeight, 0.0) / 2;
    return std::clamp(y, half, paneHeight - half);
}

std::optional<qsizetype> nearestIndex(const QDateTime &date, const QList<Candle> &candles)
{
    if (candles.isEmpty())
        return std::nullopt;
    const qint64 t = date.toMSecsSinceEpoch();
    const qsizetype last = candles.size() - 1;
    // These two exits also cover a single candle, and leave the search below only instants
    // strictly between the first and last candle.
    if (t <= candles.first().t.toMSecsSinceEpoch())
        return 0;
    if (t >= candles.last().t.toMSecsSinceEpoch())
        return last;
    qsizetype lo = 0;
    qsizetype hi = last;
    // Throughout the search the candle at lo is earlier than t and the one at hi is not. It stops
    // when they are neighbours, and the nearer of the two is the answer.
    while (lo + 1 < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (candles[mid].t.toMSecsSinceEpoch() < t)
            lo = mid;
        else
            hi = mid;
    }
    const qint64 toLo = std::abs(t - candles[lo].t.toMSecsSinceEpoch());
    const qint64 toHi = std::abs(candles[hi].t.toMSecsSinceEpoch() - t);
    return toHi < toLo ? hi : lo;
}

} // namespace FullscreenChartMath
