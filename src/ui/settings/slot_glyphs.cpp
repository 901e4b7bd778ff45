/*
 * Paints the slot list's symbols and wraps them as icons. paint() passes names known to SymbolIcon
 * on to it; for the rest it maps a 16 × 16 box onto the centred square of the target and picks a
 * helper by name. The colour reaches the helpers through the painter's brush, so paint() sets that
 * brush before calling one.
 */
#include "ui/settings/slot_glyphs.h"

#include "ui/menubar/symbol_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

// Every shape is drawn in a 16 × 16 box and scaled to the target.
void lines(QPainter &p)
{
    p.setPen(QPen(p.brush().color(), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (const double y : {4.5, 8.0, 11.5})
        p.drawLine(QPointF(2.5, y), QPointF(13.5, y));
}

QPainterPath pinPath()
{
    // A push pin leaning right: round head, collar, needle.
    QPainterPath path;
    path.addRoundedRect(QRectF(5, 1.5, 6, 6.5), 2, 2);
    path.addRect(QRectF(3.5, 7.5, 9, 1.8));
    return path;
}

void pin(QPainter &p, bool filled)
{
    // The colour is read before the brush is replaced, because the outlined pin clears the brush.
    const QColor color = p.brush().color();
    p.save();
    // Moving the box's centre to the origin and back makes the pin turn 30° clockwise about (8, 8)
    // instead of about the corner.
    p.translate(8, 8);
    p.rotate(30);
    p.translate(-8, -8);
    p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    p.drawPath(pinPath());
    // The needle starts at 9.3, where the collar ends (7.5 + 1.8).
    p.drawLine(QPointF(8, 9.3), QPointF(8, 15));
    p.restore();
}

void minusCircle(QPainter &p)
{
    const QColor color = p.brush().color();
    QPainterPath disc;
    disc.addEllipse(QRectF(1, 1, 14, 14));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(4, 7, 8, 2), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The bar is cut out of the disc, so whatever lies behind the symbol shows through it.
    p.drawPath(disc.subtracted(bar));
}

void squareAndPencil(QPainter &p)
{
    const QColor color = p.brush().color();
    p.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath box;
    // The outline stays open between (9, 3) and (13, 7), leaving a gap at the upper right for the
    // pencil to pass through.
    box.moveTo(9, 3);
    box.lineTo(3.5, 3);
    box.quadTo(2, 3, 2, 4.5);
    box.lineTo(2, 12.5);
    box.quadTo(2, 14, 3.5, 14);
    box.lineTo(11.5, 14);
    box.quadTo(13, 14, 13, 12.5);
    box.lineTo(13, 7);
    p.drawPath(box);
    p.drawLine(QPointF(7, 9), QPointF(14, 2)); // the pencil
}

void plus(QPainter &p)
{
    p.setPen(QPen(p.brush().color(), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

} // namespace

namespace SlotGlyphs {

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    if (SymbolIcon::isKnown(name)) {
        SymbolIcon::paint(painter, rect, name, color);
        return;
    }
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 16, side / 16);
    painter.setBrush(color);
    if (name == u"line.3.horizontal")
        lines(painter);
    else if (name == u"pin")
        pin(painter, false);
    else if (name == u"pin.fill")
        pin(painter, true);
    else if (name == u"minus.circle.fill")
        minusCircle(painter);
    else if (name == u"square.and.pencil")
        squareAndPencil(painter);
    else if (name == u"plus")
        plus(painter);
    painter.restore();
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    constexpr qreal ratio = 2;
    // A size of 14 makes a pixmap of 28 × 28 pixels; with the ratio set, the painting below still
    // uses coordinates from 0 to 14.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, size, size), name, color);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace SlotGlyphs
