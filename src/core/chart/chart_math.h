#pragma once

#include "core/indicators/indicator_types.h"
#include "core/models/candle.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

// The geometry and number arithmetic of the full-screen chart, shared by its view model, its
// canvases and its gestures. Pure functions: no state, no views.
//
// The horizontal axis is absolute time: `scrollX` is the instant at the plot's left edge and
// `domain` the visible span in seconds, so a plot `plotW` points wide shows exactly `domain`
// seconds. The price axis runs from `lo` at the bottom edge to `hi` at the top.
namespace FullscreenChartMath {

// The narrowest and widest visible spans: three minutes and 500 days.
inline constexpr double minDomainSeconds = 180;
inline constexpr double maxDomainSeconds = 43'200'000;

// x in points of instant `t`; negative before the left edge, beyond plotW after the right one.
double plotX(const QDateTime &t, const QDateTime &scrollX, double domain, double plotW);
// y in points of price `v`, 0 at the top; a flat range divides by 1e-9.
double plotY(double v, double lo, double hi, double plotH);

// The span after a pinch of `magnification` (above 1 zooms in), held to min…max (max wins);
// a magnification or base that is not positive changes nothing.
double zoom(double base, double magnification, double min, double max);
// The span after multiplying by `factor` (below 1 zooms in), held like zoom().
double step(double base, double factor, double min, double max);

// `value`, unless it differs from a positive `last` by no more than `threshold` of it: then
// `last`, so small wobbles do not move anything.
double quantized(double value, double last, double threshold);

// Seconds per candle of a timeframe ("1m", "5m", "15m", "1h", "1d"; anything else 300) times
// at least one bar.
double defaultDomain(QStringView timeframe, int bars);

// The candles within [start − margin, start + domain + margin], margin = domain × fraction,
// in their input order; the input unchanged when it is empty or the domain not positive.
QList<Candle> visibleSlice(const QList<Candle> &candles, const QDateTime &start, double domain, double marginFraction);

struct AnchoredZoom
{
    double domain = 0;
    QDateTime scrollX;
    friend bool operator==(const AnchoredZoom &, const AnchoredZoom &) = default;
};
// Zooms by `factor` about the instant under the pointer (at `cursorFraction` of the plot's
// width, held to 0…1), which keeps its horizontal position.
AnchoredZoom zoomAnchored(double domain, double factor, double cursorFraction, const QDateTime &scrollX, double min,
                          double max);

struct MomentumStep
{
    double velocity = 0;
    double deltaSeconds = 0;
    friend bool operator==(const MomentumStep &, const MomentumStep &) = default;
};
// One frame of glide: the velocity decayed by friction^dt and the distance travelled at the
// velocity before decay. Nothing moves unless dt > 0 and 0 < friction < 1.
MomentumStep momentumStep(double velocity, double dt, double friction);

struct YRange
{
    double lo = 0;
    double hi = 0;
    friend bool operator==(const YRange &, const YRange &) = default;
};
// The range of the finite values of `series` at the candles within [start, start + domain],
// widened to include 0 when asked and padded by `pad` of its span (a flat range by 1 each
// way). A series whose length differs from the candles' is skipped. None without values.
std::optional<YRange> seriesYRange(const QList<IndicatorSeries> &series, const QList<QDateTime> &candleTimes,
                                   const QDateTime &start, double domain, bool includeZero, double pad);

// About `target` ticks at round steps (1, 2 or 5 × a power of ten) from lo to hi; at most 1000.
QList<double> niceTicks(double lo, double hi, int target);

// "HH:mm" in `zone`, or "dd-MM-yyyy" for the daily timeframe.
QString axisLabel(const QDateTime &date, QStringView timeframe, const QTimeZone &zone);
// "dd-MM-yyyy HH:mm" in `zone`.
QString crosshairLabel(const QDateTime &date, const QTimeZone &zone);

// How a time label that crosses a day names it.
enum class DayNaming { DateAndTime, DateOnly, None };

// The labels of a time axis at `instants` (left to right): axisLabel() of each, except that on
// an axis whose labels fall on more than one day (in `zone`) the first label and each label on
// another day than the one before it name their day: "dd-MM-yyyy HH:mm", "dd-MM-yyyy" or, with
// DayNaming::None, the plain time. Daily labels are dates already and stay as they are.
QStringList timeAxisLabels(const QList<QDateTime> &instants, QStringView timeframe, const QTimeZone &zone,
                           DayNaming naming);
// timeAxisLabels() with the first naming, in the order above, under which every label is at
// most `room` wide as measured by `width`.
QStringList fittedTimeAxisLabels(const QList<QDateTime> &instants, QStringView timeframe, const QTimeZone &zone,
                                 const std::function<double(const QString &)> &width, double room);

// Where to centre a label `labelHeight` high that belongs at height `y` of a pane `paneHeight`
// high (0 at the top): at `y`, moved inward just enough to keep the whole label inside the
// pane; a pane lower than the label centres it.
double labelCentreInside(double y, double labelHeight, double paneHeight);

// The index of the candle nearest `date` in candles sorted oldest first (a tie goes to the
// earlier); none for no candles.
std::optional<qsizetype> nearestIndex(const QDateTime &date, const QList<Candle> &candles);

} // namespace FullscreenChartMath
