#include "ui/components/notch_glyph.h"

#include "ui/components/paint_scale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace NotchGlyph {

namespace {

constexpr qreal gapWidth = 3.0; // the erased band around the slash
constexpr qreal slashWidth = 1.4;

void strokeSlash(QPainter &painter, const QRectF &rect, const QColor &color, qreal width)
{
    painter.strokePath(slashPath(rect), QPen(color, width, Qt::SolidLine, Qt::RoundCap));
}

} // namespace

QPainterPath screenPath(const QRectF &rect)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal notchDepth = h * 0.28;

    QPainterPath screen;
    screen.setFillRule(Qt::WindingFill);
    const qreal screenRadius = std::min(w, h) * 0.22;
    screen.addRoundedRect(rect, screenRadius, screenRadius);

    // Twice as tall as it cuts, with its upper half above the screen, so only its rounded
    // bottom corners show.
    QPainterPath notch;
    notch.setFillRule(Qt::WindingFill);
    const QRectF notchRect(rect.center().x() - w * 0.17, rect.top() - notchDepth, w * 0.34, 2 * notchDepth);
    const qreal notchRadius = notchDepth * 0.55;
    notch.addRoundedRect(notchRect, notchRadius, notchRadius);

    QPainterPath glyph = screen.subtracted(notch);
    glyph.setFillRule(Qt::WindingFill);
    return glyph;
}

QPainterPath slashPath(const QRectF &rect)
{
    const qreal dx = rect.width() * 0.06;
    const qreal dy = rect.height() * 0.06;
    QPainterPath slash;
    slash.moveTo(rect.left() + dx, rect.bottom() - dy);
    slash.lineTo(rect.right() - dx, rect.top() + dy);
    return slash;
}

QImage image(const QSizeF &size, qreal devicePixelRatio, const QColor &foreground, bool hidden)
{
    if (!(size.width() > 0 && size.height() > 0))
        return {};
    const qreal dpr = PaintScale::usable(devicePixelRatio);
    // An icon; anything larger than this is a caller's mistake, not a request to honour.
    constexpr qreal largest = 1024;
    const auto side = [&](qreal length) { return int(std::ceil(std::min(length * dpr, largest))); };
    QImage group(QSize(side(size.width()), side(size.height())), QImage::Format_ARGB32_Premultiplied);
    if (group.isNull())
        return group;
    group.setDevicePixelRatio(dpr);
    group.fill(Qt::transparent);

    const QRectF rect(QPointF(0, 0), size);
    QPainter painter(&group);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(screenPath(rect), foreground);
    if (hidden) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        strokeSlash(painter, rect, Qt::black, gapWidth);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        strokeSlash(painter, rect, foreground, slashWidth);
    }
    return group;
}

void paint(QPainter &painter, const QRectF &rect, const QColor &foreground, bool hidden)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!hidden) {
        painter.fillPath(screenPath(rect), foreground);
    } else {
        // The gap must not erase what the painter already holds: draw the glyph on its own
        // layer first.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect.topLeft(), image(rect.size(), PaintScale::of(painter), foreground, true));
    }
    painter.restore();
}

} // namespace NotchGlyph
