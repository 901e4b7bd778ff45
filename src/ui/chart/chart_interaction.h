#pragma once

#include "core/chart/momentum_scroller.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <array>
#include <optional>

class Clock;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWidget;

// What the chart's navigation moves: the left edge the view shows and the visible span its
// view model holds. The chart view implements it over its own scroll position and the view
// model's zoom operations.
class ChartNavigationTarget
{
public:
    struct CandleBounds
    {
        QDateTime first; // time of the first candle, by array order
        QDateTime last; // time of the last candle, by array order
    };

    virtual ~ChartNavigationTarget() = default;

    // The visible span in seconds; 0 before a symbol is opened.
    virtual double visibleDomain() const = 0;
    // Sets the span; a change of 1 % or less keeps the current one.
    virtual void setVisibleDomain(double seconds) = 0;
    // Multiplies the span by `factor` (held to the span limits, 1 % rule) about the instant at
    // `cursorFraction` of the plot's width; returns the left edge that keeps that instant put.
    virtual QDateTime zoomAnchored(double factor, double cursorFraction, const QDateTime &scrollX) = 0;
    // The default span of the current timeframe (80 candles), without the 1 % rule.
    virtual void resetZoom() = 0;
    // None while there are no candles.
    virtual std::optional<CandleBounds> candleBounds() const = 0;

    // The instant at the plot's left edge.
    virtual QDateTime scrollX() const = 0;
    virtual void setScrollX(const QDateTime &left) = 0;
};

// The full-screen chart's navigation: dragging the plot pans, gliding on after release;
// pinching zooms about the centre; the wheel zooms about the pointer, or pans with Shift; a
// double click on the plot resets the zoom and shows the newest candle; Escape asks for the
// chart to close. Every move keeps the left edge within clampedScroll().
//
// It watches the card (the whole chart) and every widget inside it, including ones added
// later, through an event filter; the plot is the price chart area within the card. Tests
// feed it synthetic events with QCoreApplication::sendEvent() or eventFilter().
class ChartInteraction final : public QObject
{
    Q_OBJECT

public:
    // The price chart's right-hand label gutter: the plot proper is this much narrower.
    static constexpr double priceGutterWidth = 52;
    // A press must move this far before it pans, so a click stays a click.
    static constexpr double minimumDragDistance = 3;

    ChartInteraction(ChartNavigationTarget &target, Clock &clock, QObject *parent = nullptr);
    ~ChartInteraction() override;

    // Starts watching `card` and its descendants; `plot` is the price chart area inside it.
    void attach(QWidget *card, QWidget *plot);
    // Stops watching and ends any pan, pinch or glide.
    void detach();

    // The allowed left edge nearest to `wanted`: the oldest candle may sit up to a tenth of
    // the span right of the left edge, the newest up to a tenth left of the right edge. When
    // every candle fits with room to spare, or there are none, `wanted` passes unchanged.
    QDateTime clampedScroll(const QDateTime &wanted) const;
    // Puts the newest candle at the right edge; nothing without candles.
    void scrollToLatest();

    // The pointer's last position over the plot as a fraction of its width (0.5 before any).
    double hoverFraction() const { return m_hoverFraction; }
    // The plot width seen with the last pointer movement over the plot.
    double lastPlotWidth() const { return m_lastPlotWidth; }
    bool isPanning() const { return m_dragStartScrollX.has_value(); }
    bool isPinching() const { return m_pinchBase != 0; }

    MomentumScroller &momentum() { return m_momentum; }

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // Escape was typed inside the card: the chart should close.
    void dismissRequested();

private:
    struct PointerSample
    {
        qint64 timestamp = 0; // ms
        double x = 0; // plot coordinates
    };

    void watch(QWidget *widget);
    void unwatch(QWidget *widget);
    bool isInsidePlot(const QWidget *widget) const;
    double plotWidth() const;
    void noteHover(const QPointF &plotPos);

    bool mousePress(QMouseEvent *event, const QPointF &plotPos);
    bool mouseMove(QMouseEvent *event, const QPointF &plotPos);
    bool mouseRelease(QMouseEvent *event, const QPointF &plotPos);
    bool doubleClick(QMouseEvent *event);
    bool nativeGesture(QNativeGestureEvent *event);
    bool wheel(QWheelEvent *event, const QWidget *receiver);
    bool key(QKeyEvent *event);

    void panChanged(double translationX, double width);
    void panEnded(double pointerVelocityX, double width);
    void pinchChanged(double magnification);
    void pinchEnded();

    void addSample(qint64 timestamp, double x);
    double releaseVelocity(qint64 timestamp, double x) const;
    void setScroll(const QDateTime &wanted);

    ChartNavigationTarget &m_target;
    MomentumScroller m_momentum;
    QPointer<QWidget> m_card;
    QPointer<QWidget> m_plot;

    double m_hoverFraction = 0.5;
    double m_lastPlotWidth = 800;

    // Pan: the press that may become one, and the left edge when it did.
    std::optional<QPointF> m_pressPos;
    std::optional<QDateTime> m_dragStartScrollX;
    std::array<PointerSample, 32> m_samples{};
    qsizetype m_sampleCount = 0;
    qsizetype m_sampleHead = 0;

    // Pinch: 0 = none in progress; the magnification sums the gesture's deltas.
    double m_pinchBase = 0;
    std::optional<QDateTime> m_pinchAnchorScrollX;
    double m_magnification = 1;
    bool m_pinchActive = false;
};
