#include "ui/settings/settings_glyph.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

SettingsGlyph::SettingsGlyph(QString name, QColor color, int size, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SettingsGlyph::setName(const QString &name)
{
    m_name = name;
    update();
}

void SettingsGlyph::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool SettingsGlyph::isKnown(const QString &name)
{
    return name == u"exclamationmark.triangle.fill"_s || name == u"checkmark.circle.fill"_s ||
        name == u"arrow.down.circle.fill"_s || name == u"arrow.counterclockwise"_s;
}

void SettingsGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16 × 16 grid, scaled to the widget.
    const qreal side = std::min(width(), height());
    painter.translate((width() - side) / 2, (height() - side) / 2);
    painter.scale(side / 16.0, side / 16.0);

    // The filled shapes carve their inner mark out of the fill (odd-even), so the mark shows
    // the background.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    QPen cut(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (m_name == u"exclamationmark.triangle.fill"_s) {
        QPainterPath triangle;
        triangle.moveTo(8, 1.2);
        triangle.lineTo(15.2, 14.4);
        triangle.lineTo(0.8, 14.4);
        triangle.closeSubpath();
        path.addPath(triangle);
        path.addRoundedRect(QRectF(7.1, 5.2, 1.8, 5.3), 0.9, 0.9);
        path.addEllipse(QPointF(8, 12.3), 1.0, 1.0);
    } else if (m_name == u"checkmark.circle.fill"_s) {
        path.addEllipse(QRectF(0.5, 0.5, 15, 15));
        QPainterPath check;
        check.moveTo(4.4, 8.3);
        check.lineTo(7, 10.8);
        check.lineTo(11.6, 5.4);
        QPainterPathStroker stroker(cut);
        path.addPath(stroker.createStroke(check).simplified());
    } else if (m_name == u"arrow.down.circle.fill"_s) {
        path.addEllipse(QRectF(0.5, 0.5, 15, 15));
        QPainterPath arrow;
        arrow.moveTo(8, 3.8);
        arrow.lineTo(8, 11.6);
        arrow.moveTo(4.8, 8.6);
        arrow.lineTo(8, 11.8);
        arrow.lineTo(11.2, 8.6);
        QPainterPathStroker stroker(cut);
        path.addPath(stroker.createStroke(arrow).simplified());
    } else if (m_name == u"arrow.counterclockwise"_s) {
        // An open arc with an arrow head at its upper-left end, stroked rather than filled.
        QPainterPath arc;
        arc.arcMoveTo(QRectF(2, 2, 12, 12), 135);
        arc.arcTo(QRectF(2, 2, 12, 12), 135, -300);
        painter.setPen(QPen(m_color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arc);
        QPainterPath head;
        head.moveTo(1.2, 2.6);
        head.lineTo(6.2, 3.4);
        head.lineTo(2.4, 7.4);
        head.closeSubpath();
        painter.fillPath(head, m_color);
        return;
    } else {
        return;
    }
    painter.fillPath(path, m_color);
}
