/*
 * Draws small stroke symbols on a 16 × 16 design grid. path() turns a name into outlines, paint()
 * scales the grid to the target square and strokes it with a round pen, and icon() runs paint()
 * into two transparent pixmaps, one per pixel ratio. The pen width is in grid units too, so it
 * grows with the symbol.
 */
#include "ui/settings/notch_pane_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace NotchPaneGlyphs {

namespace {

// The symbol's strokes in a 16 × 16 box.
QPainterPath path(const QString &name)
{
    QPainterPath path;
    if (name == u"chevron.up"_s) {
        path.moveTo(3, 11);
        path.lineTo(8, 5.5);
        path.lineTo(13, 11);
    } else if (name == u"chevron.down"_s) {
        path.moveTo(3, 5);
        path.lineTo(8, 10.5);
        path.lineTo(13, 5);
    } else if (name == u"chevron.left"_s) {
        path.moveTo(11, 3);
        path.lineTo(5.5, 8);
        path.lineTo(11, 13);
    } else if (name == u"chevron.right"_s) {
        path.moveTo(5, 3);
        path.lineTo(10.5, 8);
        path.lineTo(5, 13);
    } else if (name == u"minus"_s) {
        path.moveTo(3, 8);
        path.lineTo(13, 8);
    } else if (name == u"plus"_s) {
        path.moveTo(3, 8);
        path.lineTo(13, 8);
        // The second moveTo starts a new subpath, so no diagonal joins the two bars.
        path.moveTo(8, 3);
        path.lineTo(8, 13);
    } else if (name == u"scope"_s) {
        path.addEllipse(QPointF(8, 8), 5, 5);
        path.moveTo(8, 1);
        path.lineTo(8, 5);
        path.moveTo(8, 11);
        path.lineTo(8, 15);
        path.moveTo(1, 8);
        path.lineTo(5, 8);
        path.moveTo(11, 8);
        path.lineTo(15, 8);
    } else if (name == u"display"_s) {
        path.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 1.5, 1.5);
        path.moveTo(8, 11.5);
        path.lineTo(8, 13.5);
        path.moveTo(5, 13.8);
        path.lineTo(11, 13.8);
    }
    return path;
}

} // namespace

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    const QPainterPath strokes = path(name);
    if (strokes.isEmpty())
        return;
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A 20 × 12 rect gives side 12: the origin moves 4 in from the left and the scale is 0.75,
    // which makes the pen 1.35 wide.
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side / 16, side / 16);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(strokes);
    painter.restore();
}

QIcon icon(const QString &name, int size, const QColor &color)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        // For size 14 at ratio 2 this is 28 × 28 pixels; the device pixel ratio set next keeps the
        // painter's coordinates at 0…14.
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size, size), name, color);
        // The painter has to let go of the pixmap before it is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace NotchPaneGlyphs
