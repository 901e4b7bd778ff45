#pragma once

#include "core/indicators/indicator_types.h"
#include "core/models/candle.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTimeZone>

#include <optional>

class QPainter;

// The main plot of the full-screen chart: price grid and labels, time grid and labels, the
// volume profile, the candles and the overlay lines, painted in that order from one input.
//
// The plot leaves a price-label gutter on the right and a time-label band at the bottom; the
// candles, the profile and the overlays are clipped to the plot so the labels stay readable.
// Only what can be seen is drawn: the visible candles are found by binary search (candles are
// sorted oldest first), overlay lines are stroked as separate segments from one point beyond
// each edge, coordinates are held to ±1e6 points and values that are not finite are gaps.

// Everything the candle plot is drawn from; two equal inputs draw the same picture.
struct CandleCanvasInput
{
    QList<Candle> candles; // oldest first
    QDateTime scrollX; // the instant at the plot's left edge
    double visibleDomain = 0; // the visible span in seconds
    double yLo = 0; // the price at the plot's bottom edge
    double yHi = 1; // the price at its top edge
    QString timeframe = QStringLiteral("1h");
    QColor axisLabelColor = QColor::fromRgbF(1, 1, 1, 0.55f);
    QList<IndicatorSeries> overlays; // one value per candle each
    std::optional<VolumeProfileMeta> volumeProfile;
    QTimeZone zone = QTimeZone::systemTimeZone(); // the time labels' zone

    friend bool operator==(const CandleCanvasInput &, const CandleCanvasInput &) = default;
};

// What one paint drew, for tests and measurements.
struct CanvasPaintStats
{
    qsizetype candles = 0; // candles (or histogram bars) drawn
    qsizetype segments = 0; // line segments stroked for overlays or pane lines
};

// Paints the plot into the rectangle (0, 0, size). The painter's state is restored afterwards.
CanvasPaintStats paintCandleCanvas(QPainter &painter, QSizeF size, const CandleCanvasInput &input);

// The layout and drawing helpers the chart's canvases share.
namespace ChartCanvas {

inline constexpr qreal priceGutter = 52; // the price labels' width on the right
inline constexpr qreal timeBand = 18; // the time labels' height at the bottom
inline constexpr double coordinateLimit = 1e6; // points; far enough off-screen, safe to rasterise

// The plot's width and height inside a canvas of `size`; never below one point.
qreal plotWidth(QSizeF size);
qreal plotHeight(QSizeF size);

// A coordinate held to ±coordinateLimit.
double held(double coordinate);

// Candle body or bar width: plotW / visible candles × 0.6, held to min…max.
double barWidth(QStringView timeframe, double domain, double plotW, double min, double max);

// The half-open index range of the candles whose time lies in [fromMs, toMs].
struct IndexRange
{
    qsizetype begin = 0;
    qsizetype end = 0;
};
IndexRange candlesWithin(const QList<Candle> &candles, qint64 fromMs, qint64 toMs);

// Time to x over a plot `plotW` wide whose left edge is `scrollX` and which spans `domain`
// seconds (at least one).
class TimeAxis
{
public:
    TimeAxis(const QDateTime &scrollX, double domain, double plotW);
    double x(const QDateTime &t) const;
    qint64 leftMs() const { return m_leftMs; }
    double domain() const { return m_domain; }
    // The instant `seconds` after the left edge, in milliseconds.
    qint64 msAt(double seconds) const;

private:
    qint64 m_leftMs;
    double m_domain;
    double m_plotW;
};

// The font of the axis labels.
QFont labelFont(qreal size, QFont::Weight weight = QFont::Normal);

// Text drawn with the left end of its line vertically centred on `anchor`.
void drawLeadingCentred(QPainter &painter, QPointF anchor, const QString &text);
// Text drawn with the top-left corner of its line at `anchor`.
void drawTopLeading(QPainter &painter, QPointF anchor, const QString &text);

// Price or value to y over a plot `plotH` high from `lo` at the bottom to `hi` at the top; a
// flat or inverted range divides by 1e-9.
class ValueAxis
{
public:
    ValueAxis(double lo, double hi, double plotH);
    double y(double v) const { return m_plotH * (1 - (v - m_lo) / m_span); }
    double lo() const { return m_lo; }
    double hi() const { return m_hi; }

private:
    double m_lo;
    double m_hi;
    double m_span;
    double m_plotH;
};

// Fills the rectangles in `colour`. A translucent colour is drawn opaque into a layer that is
// then laid down once at the colour's opacity: the same picture where the rectangles do not
// overlap, and far cheaper, since Qt blends every translucent fill on its own, handing tall ones
// to helper threads, while opaque rectangles take a fast path.
void fillRects(QPainter &painter, const QList<QRectF> &rects, const QColor &colour);

// The indices [begin, end) widened by one on each side, within 0…count.
IndexRange widened(IndexRange range, qsizetype count);

} // namespace ChartCanvas
