#include "ui/chart/chart_interaction.h"

#include "core/chart/chart_math.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QRectF>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pointer movement this recent sets the glide's speed at release.
constexpr qint64 velocityWindowMs = 100;
// Qt reports no predicted end of a drag; the glide is sized as if the pointer went on for
// this long at its release speed (predicted end − translation = velocity × 0.25 s) …
constexpr double predictionSeconds = 0.25;
// … and turned into a speed by this factor.
constexpr double predictionToVelocity = 4;
// A pinch starts once its magnification differs from 1 by this much.
constexpr double minimumPinchChange = 0.01;
// Wheel zoom: span change per unit of delta, precise (touchpad pixels) and line-based.
constexpr double preciseZoomPerDelta = 0.0025;
constexpr double lineZoomPerDelta = 0.1;
// One wheel event changes the span by at most e^0.25.
constexpr double maxWheelZoomExponent = 0.25;
constexpr double wheelDegreesPerLine = 120;

// Far beyond any chart (about 3000 years), yet well inside what QDateTime can hold.
constexpr double maxShiftMs = 1e14;

QDateTime shifted(const QDateTime &t, double seconds)
{
    if (!std::isfinite(seconds))
        return t;
    return t.addMSecs(qint64(std::llround(std::clamp(seconds * 1000, -maxShiftMs, maxShiftMs))));
}

double clampedSpan(double span)
{
    if (span <= FullscreenChartMath::minDomainSeconds)
        span = FullscreenChartMath::minDomainSeconds;
    if (span > FullscreenChartMath::maxDomainSeconds)
        span = FullscreenChartMath::maxDomainSeconds;
    return span;
}

} // namespace

ChartInteraction::ChartInteraction(ChartNavigationTarget &target, Clock &clock, QObject *parent)
    : QObject(parent), m_target(target), m_momentum(clock)
{ }

ChartInteraction::~ChartInteraction()
{
    detach();
}

void ChartInteraction::attach(QWidget *card, QWidget *plot)
{
    detach();
    m_card = card;
    m_plot = plot;
    if (m_card)
        watch(m_card);
}

void ChartInteraction::detach()
{
    m_momentum.stop();
    if (m_card)
        unwatch(m_card);
    m_card = nullptr;
    m_plot = nullptr;
    m_pressPos.reset();
    m_dragStartScrollX.reset();
    m_sampleCount = 0;
    pinchEnded();
}

void ChartInteraction::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    const auto descendants = widget->findChildren<QWidget *>();
    for (QWidget *child : descendants)
        child->installEventFilter(this);
}

void ChartInteraction::unwatch(QWidget *widget)
{
    widget->removeEventFilter(this);
    const auto descendants = widget->findChildren<QWidget *>();
    for (QWidget *child : descendants)
        child->removeEventFilter(this);
}

bool ChartInteraction::isInsidePlot(const QWidget *widget) const
{
    return m_plot && (widget == m_plot || m_plot->isAncestorOf(widget));
}

double ChartInteraction::plotWidth() const
{
    return m_plot ? std::max(m_plot->width() - priceGutterWidth, 1.0) : m_lastPlotWidth;
}

QDateTime ChartInteraction::clampedScroll(const QDateTime &wanted) const
{
    const auto bounds = m_target.candleBounds();
    if (!bounds)
        return wanted;
    const double span = m_target.visibleDomain();
    const QDateTime lower = shifted(bounds->first, -0.1 * span);
    const QDateTime upper = shifted(bounds->last, 0.1 * span - span);
    if (!(upper > lower))
        return wanted;
    if (wanted < lower)
        return lower;
    if (wanted > upper)
        return upper;
    return wanted;
}

void ChartInteraction::scrollToLatest()
{
    if (const auto bounds = m_target.candleBounds())
        m_target.setScrollX(shifted(bounds->last, -m_target.visibleDomain()));
}

void ChartInteraction::setScroll(const QDateTime &wanted)
{
    m_target.setScrollX(clampedScroll(wanted));
}

bool ChartInteraction::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !m_card)
        return false;
    auto *widget = static_cast<QWidget *>(watched);

    if (event->type() == QEvent::ChildAdded) {
        // Widgets added later (an indicator pane, say) are watched too. A widget announces
        // itself while it is being built, before its own children exist; those announce
        // themselves to it in turn.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(static_cast<QWidget *>(child));
        return false;
    }
    // A widget moved out of the card is left alone from now on.
    if (widget != m_card && !m_card->isAncestorOf(widget)) {
        widget->removeEventFilter(this);
        return false;
    }

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (!isInsidePlot(widget))
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF plotPos = widget->mapTo(m_plot, mouse->position());
        if (event->type() == QEvent::MouseButtonPress)
            return mousePress(mouse, plotPos);
        if (event->type() == QEvent::MouseButtonRelease)
            return mouseRelease(mouse, plotPos);
        if (event->type() == QEvent::MouseButtonDblClick)
            return doubleClick(mouse);
        return mouseMove(mouse, plotPos);
    }
    case QEvent::HoverMove:
        if (isInsidePlot(widget))
            noteHover(widget->mapTo(m_plot, static_cast<QHoverEvent *>(event)->position()));
        return false;
    case QEvent::NativeGesture:
        return isInsidePlot(widget) && nativeGesture(static_cast<QNativeGestureEvent *>(event));
    case QEvent::Wheel:
        // A scroll bar in the card (its content in a very short window) scrolls as usual.
        if (qobject_cast<QScrollBar *>(widget))
            return false;
        return wheel(static_cast<QWheelEvent *>(event), widget);
    case QEvent::KeyPress:
        return key(static_cast<QKeyEvent *>(event));
    default:
        return false;
    }
}

void ChartInteraction::noteHover(const QPointF &plotPos)
{
    const double width = plotWidth();
    const double fraction = plotPos.x() / width;
    m_hoverFraction = fraction > 0 ? std::min(fraction, 1.0) : 0;
    m_lastPlotWidth = width;
}

// ---- pan ---------------------------------------------------------------------------------

bool ChartInteraction::mousePress(QMouseEvent *event, const QPointF &plotPos)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // Touching a gliding chart catches it.
    m_momentum.stop();
    m_pressPos = plotPos;
    m_dragStartScrollX.reset();
    m_sampleCount = 0;
    addSample(qint64(event->timestamp()), plotPos.x());
    return true;
}

bool ChartInteraction::mouseMove(QMouseEvent *event, const QPointF &plotPos)
{
    noteHover(plotPos);
    if (!m_pressPos)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: the pan ends where it is, without a glide.
        m_pressPos.reset();
        m_dragStartScrollX.reset();
        return false;
    }
    addSample(qint64(event->timestamp()), plotPos.x());
    const QPointF translation = plotPos - *m_pressPos;
    if (!m_dragStartScrollX && std::hypot(translation.x(), translation.y()) < minimumDragDistance)
        return true;
    panChanged(translation.x(), plotWidth());
    return true;
}

bool ChartInteraction::mouseRelease(QMouseEvent *event, const QPointF &plotPos)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (m_pressPos && m_dragStartScrollX) {
        // The release point is the pan's last position.
        const qint64 timestamp = qint64(event->timestamp());
        addSample(timestamp, plotPos.x());
        const double width = plotWidth();
        panChanged(plotPos.x() - m_pressPos->x(), width);
        panEnded(releaseVelocity(timestamp, plotPos.x()), width);
    }
    m_pressPos.reset();
    return true;
}

void ChartInteraction::panChanged(double translationX, double width)
{
    m_momentum.stop();
    if (!m_dragStartScrollX)
        m_dragStartScrollX = m_target.scrollX();
    const double secondsPerPoint = m_target.visibleDomain() / std::max(width, 1.0);
    // Dragging to the right shows earlier times.
    setScroll(shifted(*m_dragStartScrollX, -translationX * secondsPerPoint));
}

void ChartInteraction::panEnded(double pointerVelocityX, double width)
{
    const double secondsPerPoint = m_target.visibleDomain() / std::max(width, 1.0);
    const double predictedBeyondRelease = pointerVelocityX * predictionSeconds;
    const double velocity = -predictionToVelocity * predictedBeyondRelease * secondsPerPoint;
    m_dragStartScrollX.reset();
    m_momentum.start(
        velocity, [this](double step) { setScroll(shifted(m_target.scrollX(), step)); },
        [this] {
            // Blocked only when neither direction can move: at one bound the glide keeps
            // decaying in place, so it ends by speed, as a free one does.
            const QDateTime x = m_target.scrollX();
            return clampedScroll(shifted(x, 1)) == x && clampedScroll(shifted(x, -1)) == x;
        });
}

void ChartInteraction::addSample(qint64 timestamp, double x)
{
    m_samples[std::size_t(m_sampleHead)] = {timestamp, x};
    m_sampleHead = (m_sampleHead + 1) % qsizetype(m_samples.size());
    m_sampleCount = std::min(m_sampleCount + 1, qsizetype(m_samples.size()));
}

double ChartInteraction::releaseVelocity(qint64 timestamp, double x) const
{
    // The oldest sample of the last 100 ms; a pointer that rested before release has none
    // but the release itself, and no speed.
    const auto size = qsizetype(m_samples.size());
    for (qsizetype i = m_sampleCount; i > 0; --i) {
        const PointerSample &sample = m_samples[std::size_t((m_sampleHead - i + size) % size)];
        if (sample.timestamp >= timestamp - velocityWindowMs && sample.timestamp < timestamp)
            return (x - sample.x) * 1000.0 / double(timestamp - sample.timestamp);
    }
    return 0;
}

bool ChartInteraction::doubleClick(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_momentum.stop();
    m_pressPos.reset();
    m_dragStartScrollX.reset();
    m_target.resetZoom();
    scrollToLatest();
    return true;
}

// ---- pinch -------------------------------------------------------------------------------

bool ChartInteraction::nativeGesture(QNativeGestureEvent *event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        m_magnification = 1;
        m_pinchActive = false;
        return false;
    case Qt::ZoomNativeGesture: {
        // Touchpads report the change since the previous event; their sum is the pinch.
        const double delta = event->value();
        if (!std::isfinite(delta))
            return true;
        m_magnification += delta;
        if (!m_pinchActive && std::abs(m_magnification - 1) < minimumPinchChange)
            return true;
        m_pinchActive = true;
        pinchChanged(m_magnification);
        return true;
    }
    case Qt::EndNativeGesture:
        pinchEnded();
        return false;
    default:
        return false;
    }
}

void ChartInteraction::pinchChanged(double magnification)
{
    m_momentum.stop();
    if (m_pinchBase == 0) {
        m_pinchBase = m_target.visibleDomain();
        m_pinchAnchorScrollX = m_target.scrollX();
    }
    const double base = m_pinchBase;
    const QDateTime anchor = m_pinchAnchorScrollX.value_or(m_target.scrollX());
    const double inverse = magnification == 0 ? std::numeric_limits<double>::infinity() : 1 / magnification;

    double span = base;
    QDateTime left = anchor;
    if (base > 0 && inverse > 0) {
        // The time at the centre of the view when the pinch began stays at the centre.
        const QDateTime centre = shifted(anchor, base / 2);
        span = clampedSpan(base * inverse);
        left = shifted(centre, -span / 2);
    }
    m_target.setVisibleDomain(span);
    setScroll(left);
}

void ChartInteraction::pinchEnded()
{
    m_pinchBase = 0;
    m_pinchAnchorScrollX.reset();
    m_magnification = 1;
    m_pinchActive = false;
}

// ---- wheel and keys ----------------------------------------------------------------------

bool ChartInteraction::wheel(QWheelEvent *event, const QWidget *receiver)
{
    // A scroll that began over the card may go on reaching it after the pointer has left;
    // outside the card it belongs to whatever is there.
    const QPointF cardPos = receiver->mapTo(m_card, event->position());
    if (!QRectF(m_card->rect()).contains(cardPos))
        return false;

    const bool precise = !event->pixelDelta().isNull();
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / wheelDegreesPerLine;

    if (event->modifiers() & Qt::ShiftModifier) {
        const double along = delta.x() != 0 ? delta.x() : delta.y();
        if (along != 0) {
            m_momentum.stop();
            const double secondsPerPoint = m_target.visibleDomain() / std::max(m_lastPlotWidth, 1.0);
            setScroll(shifted(m_target.scrollX(), -along * secondsPerPoint));
        }
        return true;
    }

    const double raw = delta.y() * (precise ? preciseZoomPerDelta : lineZoomPerDelta);
    if (raw == 0)
        return true;
    const double exponent = std::clamp(raw, -maxWheelZoomExponent, maxWheelZoomExponent);
    // Rolling away from the user (a positive delta) narrows the span.
    const double factor = std::exp(-exponent);
    m_momentum.stop();
    setScroll(m_target.zoomAnchored(factor, m_hoverFraction, m_target.scrollX()));
    return true;
}

bool ChartInteraction::key(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    if (!event->isAutoRepeat())
        Q_EMIT dismissRequested();
    return true;
}
