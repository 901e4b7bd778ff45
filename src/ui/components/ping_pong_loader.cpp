/*
 * Computes where the loading dot is, and how opaque, purely from elapsed time, then draws it. No
 * state is kept between frames: pingPong() turns time into a progress that rises and falls,
 * easeInOut() bends it, and frameAt() applies it to position or opacity. paint() draws the frame
 * for its track.
 */
#include "ui/components/ping_pong_loader.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QEasingCurve makeEaseInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

double PingPongLoader::easeInOut(double progress)
{
    // Built on the first call and reused for later frames.
    static const QEasingCurve curve = makeEaseInOut();
    return curve.valueForProgress(std::clamp(finiteOrZero(progress), 0.0, 1.0));
}

double PingPongLoader::pingPong(double elapsed, double halfCycle)
{
    if (!std::isfinite(halfCycle) || halfCycle <= 0)
        return 0;
    // With a half cycle of 0.7, 0.875 seconds is 1.25 halves: whole is 1, within is 0.25, and as 1
    // is odd the result runs backward, at 0.75.
    const double halves = std::max(finiteOrZero(elapsed), 0.0) / halfCycle;
    const double whole = std::floor(halves);
    const double within = halves - whole;
    return std::fmod(whole, 2.0) == 0.0 ? within : 1.0 - within;
}

PingPongLoader::Frame PingPongLoader::frameAt(double elapsed, double trackWidth, double dotSize, double period,
                                              bool reduceMotion)
{
    const double travel = std::max(finiteOrZero(trackWidth) - finiteOrZero(dotSize), 0.0);
    if (reduceMotion) {
        // With a period of 0.7 each fade takes 0.98 seconds. Halfway through, eased is 0.5 and the
        // opacity 0.675.
        const double eased = easeInOut(pingPong(elapsed, period * pulseSlowdown));
        return {travel * 0.5, 1.0 + (pulseOpacity - 1.0) * eased};
    }
    return {travel * easeInOut(pingPong(elapsed, period)), 1.0};
}

PingPongLoader::Frame PingPongLoader::frameAt(double elapsed, double trackWidth) const
{
    return frameAt(elapsed, trackWidth, dotSize, period, reduceMotion);
}

void PingPongLoader::paint(QPainter &painter, const QRectF &track, double elapsed) const
{
    const double size = std::max(finiteOrZero(dotSize), 0.0);
    if (size <= 0)
        return;
    const Frame frame = frameAt(elapsed, track.width());
    const QRectF dot(track.left() + frame.offset, track.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Multiplied so that an opacity the caller has already set on the painter still applies.
    painter.setOpacity(painter.opacity() * frame.opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(dot);
    painter.restore();
}

QString PingPongLoader::accessibleName()
{
    return QCoreApplication::translate("PingPongLoader", "Loading news");
}
