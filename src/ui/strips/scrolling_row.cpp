/*
 * Turns item widths and a clock time into item positions, which painting and hit-testing both take
 * from placements(). The constructor cleans the numbers and sums up where each item starts within
 * one pass; the other methods change nothing and work out positions afresh from the time passed
 * in. To hit what was drawn, itemAt() needs the same time, display scale and motion flag as the
 * painting.
 */
#include "ui/strips/scrolling_row.h"

#include "ui/components/paint_scale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Finiteness is tested first because std::max(NaN, 1.0) returns NaN; the floor of 1 keeps later
// divisions by the scale away from zero.
double deviceScale(double displayScale)
{
    return std::isfinite(displayScale) ? std::max(displayScale, 1.0) : 1.0;
}

} // namespace

ScrollingRow::ScrollingRow(double pixelsPerSecond, double frameWidth, double spacing, Qt::Alignment fitsAlignment,
                           QList<double> itemWidths)
    : m_pixelsPerSecond(finiteOrZero(pixelsPerSecond))
    , m_frameWidth(finiteOrZero(frameWidth))
    , m_spacing(finiteOrZero(spacing))
    , m_fitsAlignment(fitsAlignment)
    , m_widths(std::move(itemWidths))
{
    m_starts.reserve(m_widths.size());
    double x = 0;
    // Cleaned in place, as placements() and itemAt() read the widths again. Widths 30 and 50 with
    // spacing 10 give starts 0 and 40 and a content width of 90; only period() adds the gap after
    // the last item, making 100.
    for (double &width : m_widths) {
        width = std::max(finiteOrZero(width), 0.0);
        if (!m_starts.isEmpty())
            x += m_spacing;
        m_starts.append(x);
        x += width;
    }
    m_contentWidth = x;
}

double ScrollingRow::period() const
{
    return std::max(m_contentWidth + m_spacing, 1.0);
}

bool ScrollingRow::scrolls(bool reduceMotion) const
{
    return !reduceMotion && m_frameWidth < m_contentWidth;
}

double ScrollingRow::offset(double time, double pixelsPerSecond, double period, double displayScale)
{
    const double speed = std::isfinite(pixelsPerSecond) ? std::max(pixelsPerSecond, 0.0) : 0.0;
    if (!std::isfinite(time) || !std::isfinite(period) || period <= 0)
        return 0;
    // At speed 10 and period 100, time 12.34 gives phase 23.4; at scale 2 that is 46.8 device
    // pixels, rounded to 47, so the offset is -23.5.
    double phase = std::fmod(time * speed, period);
    // The clock's time is far past zero, where this changes nothing; before it, a negative
    // phase would open a gap at the left edge.
    if (phase < 0)
        phase += period;
    const double scale = deviceScale(displayScale);
    return std::round(-phase * scale) / scale + 0.0; // + 0.0 turns -0 into 0
}

double ScrollingRow::offset(double time, double displayScale) const
{
    return offset(time, m_pixelsPerSecond, period(), displayScale);
}

double ScrollingRow::nextMove(double time, double pixelsPerSecond, double period, double displayScale)
{
    constexpr double never = std::numeric_limits<double>::infinity();
    if (!std::isfinite(time) || !std::isfinite(pixelsPerSecond) || pixelsPerSecond <= 0 || !std::isfinite(period) ||
        period <= 0)
        return never;
    double phase = std::fmod(time * pixelsPerSecond, period);
    if (phase < 0)
        phase += period;
    // offset() rounds the phase in device pixels: it steps where the phase passes a half pixel.
    const double scale = deviceScale(displayScale);
    // Phase 23.4 at scale 2 rounds to pixel 47, so the next step comes at 47.5, phase 23.75: 0.035
    // seconds later at speed 10.
    const double step = (std::floor(phase * scale + 0.5) + 0.5) / scale;
    // The wrap may come first: with period 100 and scale 1, phase 99.7 would step only at 100.5.
    const double next = std::min(step, period);
    const double seconds = (next - phase) / pixelsPerSecond;
    // Far from zero a step can be shorter than the clock's resolution; never answer the past.
    return std::max(time + seconds, std::nextafter(time, never));
}

double ScrollingRow::nextMove(double time, double displayScale) const
{
    return nextMove(time, m_pixelsPerSecond, period(), displayScale);
}

// Under reduced motion the content may be wider than the frame, and the origin then goes negative:
// 90 in a frame of 60, aligned right, starts at -30.
double ScrollingRow::staticOrigin() const
{
    const Qt::Alignment horizontal = m_fitsAlignment & Qt::AlignHorizontal_Mask;
    if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        return m_frameWidth - m_contentWidth;
    if (horizontal & Qt::AlignHCenter)
        return (m_frameWidth - m_contentWidth) / 2;
    return 0;
}

QList<ScrollingRow::Placement> ScrollingRow::placements(double time, double displayScale, bool reduceMotion) const
{
    QList<Placement> shown;
    const auto addPass = [&](double origin) {
        for (qsizetype i = 0; i < m_widths.size(); ++i) {
            const double left = origin + m_starts[i];
            if (left < m_frameWidth && left + m_widths[i] > 0)
                shown.append({i, left});
        }
    };
    if (scrolls(reduceMotion)) {
        const double x = offset(time, displayScale);
        addPass(x);
        // With widths 30 and 50, spacing 10, frame 60 and offset -70, the first copy shows its
        // second item at -30 and this one its first item at 30.
        addPass(x + period());
    } else {
        addPass(staticOrigin());
    }
    return shown;
}

std::optional<qsizetype> ScrollingRow::itemAt(double x, double time, double displayScale, bool reduceMotion) const
{
    // Written as a negation so that NaN is rejected too.
    if (!(x >= 0 && x < m_frameWidth))
        return std::nullopt;
    for (const Placement &placement : placements(time, displayScale, reduceMotion)) {
        if (x >= placement.x && x < placement.x + m_widths[placement.item])
            return placement.item;
    }
    return std::nullopt;
}

void ScrollingRow::paint(QPainter &painter, const QRectF &frame, double time, bool reduceMotion,
                         const ItemPainter &paintItem) const
{
    const double scale = deviceScale(PaintScale::of(painter));
    // The clip follows device pixels exactly, so no edge of the frame is half covered.
    const auto snap = [scale](double value) { return std::round(value * scale) / scale; };
    const QRectF clip(QPointF(snap(frame.left()), snap(frame.top())),
                      QPointF(snap(frame.right()), snap(frame.bottom())));
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    for (const Placement &placement : placements(time, scale, reduceMotion)) {
        const QRectF itemRect(frame.left() + placement.x, frame.top(), m_widths[placement.item], frame.height());
        paintItem(painter, placement.item, itemRect);
    }
    painter.restore();
}
