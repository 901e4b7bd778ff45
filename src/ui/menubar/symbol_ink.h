#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QStringView>

#include <cmath>
#include <numbers>
#include <span>

// The drawing side of SymbolIcon, shared by the files that hold its symbols.
namespace SymbolIcon::Drawing {

// A symbol's ink as one shape: strokes and fills are merged and cut-outs taken away, so one
// fill lays it down, crisp at any scale, and overlapping parts never darken at partial alpha.
// What is cut out shows whatever lies behind the symbol.
class Ink
{
public:
    void stroke(const QPainterPath &path, qreal width)
    {
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        fill(stroker.createStroke(path));
    }
    void line(QPointF from, QPointF to, qreal width)
    {
        QPainterPath path(from);
        path.lineTo(to);
        stroke(path, width);
    }
    void fill(const QPainterPath &path) { m_shape = m_shape.united(path); }
    // Clears the area of `path` from what is drawn so far.
    void cut(const QPainterPath &path) { m_shape = m_shape.subtracted(path); }
    // Clears a stroke along `path`, `width` wide with round ends.
    void cutStroke(const QPainterPath &path, qreal width)
    {
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        cut(stroker.createStroke(path));
    }
    // Clears `path`, grown by `margin`, from what is drawn so far.
    void knockOut(const QPainterPath &path, qreal margin)
    {
        QPainterPathStroker grow;
        grow.setWidth(2 * margin);
        grow.setJoinStyle(Qt::RoundJoin);
        m_shape = m_shape.subtracted(path.united(grow.createStroke(path)));
    }
    const QPainterPath &shape() const { return m_shape; }

private:
    QPainterPath m_shape;
};

using Draw = void (*)(Ink &);

// One named symbol, drawn on a `grid` × `grid` square.
struct Symbol
{
    QStringView name;
    Draw draw;
    qreal grid;
};

inline QPointF polar(QPointF centre, qreal radius, qreal degrees)
{
    const qreal radians = degrees * std::numbers::pi / 180;
    return centre + QPointF(radius * std::cos(radians), -radius * std::sin(radians));
}

inline QPainterPath ellipse(QPointF centre, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

// The pins' weather and system symbols.
std::span<const Symbol> pinSymbols();
// The settings window's control and status symbols.
std::span<const Symbol> controlSymbols();

} // namespace SymbolIcon::Drawing
