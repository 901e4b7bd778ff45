/*
 * Strokes one symbol per settings tab in a single colour. paint() maps a 20 × 20 grid onto the
 * largest centred square of the target, sets a round-ended pen with no fill and calls the helper
 * chosen by the switch. The helpers work in grid units and rely on the pen and brush set there.
 * Some widen the pen for dots; the closing restore() gives the caller its own painter state back.
 */
#include "ui/settings/settings_tab_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Shapes are drawn on a 20 × 20 grid, scaled into the target square.
void barChart(QPainter &p)
{
    p.drawRoundedRect(QRectF(3, 11, 3.5, 6), 0.8, 0.8);
    p.drawRoundedRect(QRectF(8.25, 6, 3.5, 11), 0.8, 0.8);
    p.drawRoundedRect(QRectF(13.5, 3, 3.5, 14), 0.8, 0.8);
}

void newspaper(QPainter &p)
{
    p.drawRoundedRect(QRectF(2.5, 3.5, 15, 13), 1.8, 1.8);
    p.drawRect(QRectF(5, 6, 4.5, 4));
    p.drawLine(QPointF(11.5, 6.5), QPointF(15, 6.5));
    p.drawLine(QPointF(11.5, 9.5), QPointF(15, 9.5));
    p.drawLine(QPointF(5, 13), QPointF(15, 13));
}

void letters(QPainter &p)
{
    QPainterPath big; // a capital A
    big.moveTo(2, 17);
    big.lineTo(7, 3.5);
    big.lineTo(12, 17);
    big.moveTo(3.8, 12.5);
    big.lineTo(10.2, 12.5);
    p.drawPath(big);
    // a small a: bowl and stem
    p.drawEllipse(QRectF(12.5, 11, 4.5, 6));
    p.drawLine(QPointF(17, 10.5), QPointF(17, 17));
}

void metronome(QPainter &p)
{
    QPainterPath body;
    body.moveTo(7.5, 2.5);
    body.lineTo(12.5, 2.5);
    body.lineTo(16.5, 17.5);
    body.lineTo(3.5, 17.5);
    body.closeSubpath();
    p.drawPath(body);
    p.drawLine(QPointF(10, 14), QPointF(15.5, 5));
}

void splitRectangle(QPainter &p)
{
    p.drawRoundedRect(QRectF(2, 4.5, 16, 11), 2, 2);
    p.drawLine(QPointF(10, 4.5), QPointF(10, 15.5));
}

void bell(QPainter &p)
{
    QPainterPath shell;
    shell.moveTo(3, 15);
    shell.lineTo(17, 15);
    shell.cubicTo(15, 13, 15.5, 11, 15.5, 8.5);
    shell.cubicTo(15.5, 5, 13, 3, 10, 3);
    shell.cubicTo(7, 3, 4.5, 5, 4.5, 8.5);
    shell.cubicTo(4.5, 11, 5, 13, 3, 15);
    shell.closeSubpath();
    p.drawPath(shell);
    // Angles count in sixteenths of a degree: starting at 180° and sweeping 180° counter-clockwise
    // gives the lower half of the ellipse, a clapper below the shell's edge at y = 15.
    p.drawArc(QRectF(8, 15, 4, 3.5), 180 * 16, 180 * 16);
}

void keyboard(QPainter &p)
{
    p.drawRoundedRect(QRectF(1.5, 5, 17, 10.5), 1.8, 1.8);
    // The keys are dots from a wider pen; the incoming pen is kept so that the space bar can be
    // drawn at the normal width again.
    const QPen pen = p.pen();
    QPen dot = pen;
    dot.setCapStyle(Qt::RoundCap);
    dot.setWidthF(pen.widthF() * 1.3);
    p.setPen(dot);
    // Two rows of five keys: x runs from 4.5 to 15.5, y is 7.8 or 10.4, inside the outline and
    // above the space bar at 12.9.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column)
            p.drawPoint(QPointF(4.5 + column * 2.75, 7.8 + row * 2.6));
    }
    p.setPen(pen);
    p.drawLine(QPointF(6.5, 12.9), QPointF(13.5, 12.9));
}

void wand(QPainter &p)
{
    p.drawLine(QPointF(3, 17), QPointF(12, 8));
    QPainterPath star; // a four-pointed sparkle
    const QPointF c(14.5, 5.5);
    star.moveTo(c + QPointF(0, -3.5));
    // The centre as control point makes each side bow inwards, which gives the sparkle its thin
    // points.
    star.quadTo(c, c + QPointF(3.5, 0));
    star.quadTo(c, c + QPointF(0, 3.5));
    star.quadTo(c, c + QPointF(-3.5, 0));
    star.quadTo(c, c + QPointF(0, -3.5));
    p.drawPath(star);
    p.drawPoint(QPointF(6, 5));
    p.drawPoint(QPointF(16, 14));
}

void info(QPainter &p)
{
    p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    p.drawLine(QPointF(10, 9), QPointF(10, 14));
    QPen dot = p.pen();
    dot.setCapStyle(Qt::RoundCap);
    dot.setWidthF(dot.widthF() * 1.5);
    p.setPen(dot);
    p.drawPoint(QPointF(10, 6.3));
}

} // namespace

void SettingsTabIcons::paint(QPainter &painter, const QRectF &rect, SettingsTab tab, const QColor &color)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A 40 × 20 target has side 20, so the grid's origin lands 10 left of and 10 above the centre.
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side / 20.0, side / 20.0);
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (tab) {
    case SettingsTab::Tickers:
        barChart(painter);
        break;
    case SettingsTab::News:
        newspaper(painter);
        break;
    case SettingsTab::Text:
        letters(painter);
        break;
    case SettingsTab::Motion:
        metronome(painter);
        break;
    case SettingsTab::Notch:
        splitRectangle(painter);
        break;
    case SettingsTab::Alerts:
        bell(painter);
        break;
    case SettingsTab::Controls:
        keyboard(painter);
        break;
    case SettingsTab::Experimental:
        wand(painter);
        break;
    case SettingsTab::About:
        info(painter);
        break;
    }
    painter.restore();
}
