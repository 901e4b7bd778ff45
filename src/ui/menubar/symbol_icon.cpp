/*
 * Draws named symbols as vector paths and turns them into shapes, pixmaps and icons. Each drawing
 * function lays strokes, fills and cut-outs into an Ink in its symbol's grid units, and the order
 * matters because a cut-out must come before the ink that is to stay on top. find() looks a name
 * up in the pin and control tables, and shape() scales the drawing to the wanted rectangle.
 * paint() fills that shape, pixmap() paints onto a transparent picture, and icon() collects
 * pixmaps for two pixel ratios.
 */
#include "ui/menubar/symbol_icon.h"

#include "ui/menubar/symbol_ink.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace SymbolIcon {

namespace Drawing {

namespace {

// The pins' symbols are drawn on a 24 × 24 grid with 2-unit strokes, which stays legible from
// 12 to 18 pixels.
constexpr qreal grid = 24;
constexpr qreal strokeWidth = 2;

// Spaces `count` strokes evenly round `centre`, each running from radius `inner` to `outer`; a
// count of 6 puts them 60° apart.
void rays(Ink &ink, QPointF centre, qreal inner, qreal outer, int count, qreal startDegrees)
{
    for (int i = 0; i < count; ++i) {
        const qreal angle = startDegrees + 360.0 * i / count;
        ink.line(polar(centre, inner, angle), polar(centre, outer, angle), strokeWidth);
    }
}

QPainterPath cloud(qreal left, qreal bottom, qreal width)
{
    // A flat base with two bumps, the right one taller.
    const qreal s = width / 16;
    QPainterPath path;
    path.moveTo(left + 3 * s, bottom);
    path.lineTo(left + 13 * s, bottom);
    // Arc angles run counterclockwise from three o'clock, so 270 with a sweep of 180 climbs the
    // right side from base to top. arcTo() joins each arc to the previous one with a straight
    // line.
    path.arcTo(QRectF(left + 10 * s, bottom - 6 * s, 6 * s, 6 * s), 270, 180);
    path.arcTo(QRectF(left + 5 * s, bottom - 10 * s, 8 * s, 8 * s), 10, 160);
    path.arcTo(QRectF(left, bottom - 6 * s, 6 * s, 6 * s), 90, 180);
    path.closeSubpath();
    return path;
}

void cloudSun(Ink &ink)
{
    const QPointF sun(15.5, 8.5);
    ink.stroke(ellipse(sun, 3.2, 3.2), strokeWidth);
    rays(ink, sun, 5.6, 7.2, 6, 0);
    // The cloud hides what of the sun lies behind it.
    const QPainterPath shape = cloud(2, 20.5, 15);
    // The cut comes before the cloud's own stroke, or it would take part of that outline away too.
    ink.knockOut(shape, strokeWidth);
    ink.stroke(shape, strokeWidth);
}

void thermometer(Ink &ink)
{
    QPainterPath tube;
    tube.moveTo(9.5, 14.2);
    tube.lineTo(9.5, 5);
    tube.arcTo(QRectF(9.5, 2.5, 5, 5), 180, -180);
    tube.lineTo(14.5, 14.2);
    // Runs clockwise round the bulb from 58° to 122°, leaving the top 64° open where the tube
    // enters.
    tube.arcTo(QRectF(7, 12.5, 10, 10), 58, -296);
    ink.stroke(tube, strokeWidth);
    // Mercury to the middle mark.
    ink.fill(ellipse(QPointF(12, 17.5), 2.2, 2.2));
    ink.line(QPointF(12, 16), QPointF(12, 10), strokeWidth);
}

void umbrella(Ink &ink)
{
    QPainterPath canopy;
    canopy.moveTo(2.5, 12);
    canopy.arcTo(QRectF(2.5, 3, 19, 18), 180, -180);
    // Three scallops along the rim.
    canopy.arcTo(QRectF(15.17, 10.5, 6.33, 3), 0, 180);
    // Each scallop is a third of the 19-unit span, about 6.33, and they run right to left so that
    // the rim ends at (2.5, 12), where the canopy began.
    canopy.arcTo(QRectF(8.83, 10.5, 6.33, 3), 0, 180);
    canopy.arcTo(QRectF(2.5, 10.5, 6.33, 3), 0, 180);
    ink.stroke(canopy, strokeWidth);
    QPainterPath handle(QPointF(12, 12));
    handle.lineTo(12, 19);
    // The negative sweep takes the hook under and round to the left, ending at (7, 19).
    handle.arcTo(QRectF(7, 16.5, 5, 5), 0, -180);
    ink.stroke(handle, strokeWidth);
    ink.line(QPointF(12, 3), QPointF(12, 1.5), strokeWidth);
}

void sunMax(Ink &ink)
{
    const QPointF centre(12, 12);
    ink.stroke(ellipse(centre, 4.2, 4.2), strokeWidth);
    rays(ink, centre, 7.2, 10, 8, 0);
}

void wind(Ink &ink)
{
    // Three gusts, each ending in a curl.
    QPainterPath top(QPointF(2.5, 8));
    top.lineTo(14.5, 8);
    top.arcTo(QRectF(12.5, 2.5, 6, 5.5), 270, 270);
    QPainterPath middle(QPointF(2.5, 12));
    middle.lineTo(18.5, 12);
    middle.arcTo(QRectF(16, 7, 5, 5), 270, 270);
    QPainterPath bottom(QPointF(2.5, 16));
    bottom.lineTo(13.5, 16);
    // Starts at the top of its circle and turns the opposite way, so this curl hangs below its
    // line while the other two rise above theirs.
    bottom.arcTo(QRectF(11.5, 16, 5.5, 5.5), 90, -270);
    ink.stroke(top, strokeWidth);
    ink.stroke(middle, strokeWidth);
    ink.stroke(bottom, strokeWidth);
}

// A head and shoulders; `outline` is the silhouette it covers.
void person(Ink &ink, QPointF head, qreal scale, QPainterPath *outline = nullptr)
{
    const QPainterPath face = ellipse(head, 3.2 * scale, 3.2 * scale);
    QPainterPath body;
    const qreal half = 5.8 * scale;
    const qreal top = head.y() + 5.3 * scale;
    body.moveTo(head.x() - half, top + 6.5 * scale);
    body.arcTo(QRectF(head.x() - half, top, 2 * half, 9 * scale), 180, -180);
    body.closeSubpath();
    if (outline)
        *outline = face.united(body);
    // Only the geometry follows `scale`; the stroke keeps its width, so a smaller figure has lines
    // as heavy as a full-size one.
    ink.stroke(face, strokeWidth);
    ink.stroke(body, strokeWidth);
}

void people(Ink &ink)
{
    // The one behind is smaller; the front one covers it.
    person(ink, QPointF(16.5, 6.5), 0.85);
    // The front figure gets an Ink of its own because its silhouette must be cut from the rear
    // figure first. Drawn straight into `ink`, it would be cut away along with what it covers.
    Ink front;
    QPainterPath silhouette;
    person(front, QPointF(9, 8), 1.0, &silhouette);
    ink.knockOut(silhouette, strokeWidth);
    ink.fill(front.shape());
}

void network(Ink &ink)
{
    const QPointF centre(12, 12);
    ink.stroke(ellipse(centre, 9.5, 9.5), strokeWidth);
    ink.stroke(ellipse(centre, 4, 9.5), strokeWidth);
    ink.line(QPointF(2.5, 12), QPointF(21.5, 12), strokeWidth);
    // At 5 units from the centre the circle's half-width is √(9.5² − 5²) ≈ 8.1, so lines from 4 to
    // 20 end on its outline.
    ink.line(QPointF(4, 7), QPointF(20, 7), strokeWidth);
    ink.line(QPointF(4, 17), QPointF(20, 17), strokeWidth);
}

void cpu(Ink &ink)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
    ink.stroke(body, strokeWidth);
    QPainterPath core;
    core.addRect(QRectF(9.5, 9.5, 5, 5));
    ink.stroke(core, strokeWidth);
    // The same three positions serve as x for the pins above and below and as y for those at the
    // sides.
    for (const qreal at : {9.0, 12.0, 15.0}) {
        ink.line(QPointF(at, 2), QPointF(at, 5.5), strokeWidth);
        ink.line(QPointF(at, 18.5), QPointF(at, 22), strokeWidth);
        ink.line(QPointF(2, at), QPointF(5.5, at), strokeWidth);
        ink.line(QPointF(18.5, at), QPointF(22, at), strokeWidth);
    }
}

// `alongX` and `alongY` are offsets from `tip`, not points. A tip of (19, 5) with (-10, 0) and (0,
// 10) draws (9, 5) to (19, 5) to (19, 15) as one path, so the two arms meet in a proper join.
void arrowHead(Ink &ink, QPointF tip, QPointF alongX, QPointF alongY)
{
    QPainterPath head(tip + alongX);
    head.lineTo(tip);
    head.lineTo(tip + alongY);
    ink.stroke(head, strokeWidth);
}

void arrowUpRight(Ink &ink)
{
    ink.line(QPointF(5, 19), QPointF(18.5, 5.5), strokeWidth);
    arrowHead(ink, QPointF(19, 5), QPointF(-10, 0), QPointF(0, 10));
}

void expandArrows(Ink &ink)
{
    ink.line(QPointF(4.5, 4.5), QPointF(10.5, 10.5), strokeWidth);
    arrowHead(ink, QPointF(4, 4), QPointF(7, 0), QPointF(0, 7));
    // The second arrow is the first turned half round about (12, 12): 4.5 becomes 19.5 and 10.5
    // becomes 13.5.
    ink.line(QPointF(19.5, 19.5), QPointF(13.5, 13.5), strokeWidth);
    arrowHead(ink, QPointF(20, 20), QPointF(-7, 0), QPointF(0, -7));
}

void gear(Ink &ink)
{
    const QPointF centre(12, 12);
    constexpr int teeth = 8;
    QPainterPath outline;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: two points on the outer radius, two on the root circle.
        const qreal angle = 360.0 * i / (teeth * 4) - 360.0 / (teeth * 8);
        // The 32 points lie 11.25° apart. The first tooth has its root at −5.625°, its outer
        // points at 5.625° and 16.875°, and its root again at 28.125°.
        const bool outer = (i % 4) == 1 || (i % 4) == 2;
        const QPointF point = polar(centre, outer ? 10.5 : 8, angle);
        if (i == 0)
            outline.moveTo(point);
        else
            outline.lineTo(point);
    }
    outline.closeSubpath();
    ink.fill(outline);
    ink.knockOut(ellipse(centre, 3.2, 3.2), 0);
}

// A row's last value is the grid that shape() divides by, so it must match the units its function
// draws in. Names should be unique, since find() stops at the first match.
constexpr std::array symbols{
    Symbol{u"cloud.sun", cloudSun, grid},
    Symbol{u"thermometer.medium", thermometer, grid},
    Symbol{u"umbrella", umbrella, grid},
    Symbol{u"sun.max", sunMax, grid},
    Symbol{u"wind", wind, grid},
    Symbol{u"person.2", people, grid},
    Symbol{u"network", network, grid},
    Symbol{u"cpu", cpu, grid},
    Symbol{u"arrow.up.right", arrowUpRight, grid},
    Symbol{u"arrow.up.left.and.arrow.down.right", expandArrows, grid},
    Symbol{u"gearshape.fill", gear, grid},
};

} // namespace

std::span<const Symbol> pinSymbols()
{
    return symbols;
}

} // namespace Drawing

namespace {

// Matches the exact, case-sensitive name, pin symbols first. The loop copies spans, not symbols,
// so the pointer refers to the table entry itself.
const Drawing::Symbol *find(const QString &name)
{
    for (const auto part : {Drawing::pinSymbols(), Drawing::controlSymbols()}) {
        for (const Drawing::Symbol &symbol : part) {
            if (symbol.name == name)
                return &symbol;
        }
    }
    return nullptr;
}

} // namespace

bool isKnown(const QString &name)
{
    return find(name) != nullptr;
}

QStringList names()
{
    QStringList all;
    for (const auto part : {Drawing::pinSymbols(), Drawing::controlSymbols()}) {
        for (const Drawing::Symbol &symbol : part)
            all.append(symbol.name.toString());
    }
    return all;
}

QPainterPath shape(const QString &name, const QRectF &rect)
{
    const Drawing::Symbol *symbol = find(name);
    if (!symbol || rect.isEmpty())
        return {};
    Drawing::Ink ink;
    symbol->draw(ink);
    const qreal side = std::min(rect.width(), rect.height());
    QTransform transform;
    // Translation is set first but takes effect last: points are scaled, then moved.
    transform.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    transform.scale(side / symbol->grid, side / symbol->grid);
    return transform.map(ink.shape());
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    const QPainterPath path = shape(name, rect);
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, color);
    painter.restore();
}

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap picture(QSize(size, size) * devicePixelRatio);
    // With the ratio set before painting starts, drawing stays in logical units: size 16 at ratio
    // 2 has 32 × 32 pixels but is still painted as 16 × 16.
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, size, size), name, color);
    return picture;
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    // An unknown name gives a null icon; without this check it would hold blank pixmaps and not
    // count as null.
    if (!isKnown(name))
        return icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(pixmap(name, size, color, ratio));
    return icon;
}

} // namespace SymbolIcon
