// The settings window's control and status symbols.
#include "ui/menubar/symbol_ink.h"

#include <QTransform>

#include <array>

namespace SymbolIcon::Drawing {

namespace {

// Drawn on a 16 × 16 grid: the controls show them at 11 to 18 pixels, where the thinner
// strokes below stay sharp.
constexpr qreal grid = 16;
// Widths are in grid units and scale with the symbol: 1.8 comes out as 1.8 pixels at 16 pixels and
// about 1.24 at 11.
constexpr qreal lineWidth = 1.8; // chevrons and outlines
constexpr qreal cutWidth = 1.8; // marks carved out of a filled disc
constexpr qreal fineWidth = 1.36; // the eye and the welcome window's symbols
constexpr qreal arrowWidth = 1.7; // the alert rows' arrows and ring
const QRectF disc(0.5, 0.5, 15, 15); // the filled circles' disc

// The result stays an open path, so stroking it draws no edge from the last point back to the
// first.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF &point : points) {
        // The path is empty only at the first point. Starting with lineTo instead would draw a
        // stray line from (0, 0).
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path = polyline({a, b, c});
    path.closeSubpath();
    return path;
}

QPainterPath discPath(const QRectF &rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

void magnifyingGlass(Ink &ink)
{
    constexpr qreal width = 1.92;
    // The ring has its centre at (6.08, 6.08) and radius 4.8, so the handle's start at (9.47,
    // 9.47) lies on it at 45 degrees. Moving or resizing the ring means recomputing that point.
    ink.stroke(discPath(QRectF(1.28, 1.28, 9.6, 9.6)), width);
    ink.line(QPointF(9.47, 9.47), QPointF(14.72, 14.72), width);
}

void crossedDisc(Ink &ink)
{
    ink.fill(discPath(QRectF(0, 0, 16, 16)));
    QPainterPath cross = polyline({{5.2, 5.2}, {10.8, 10.8}});
    // addPath keeps the second bar a separate subpath, so no line joins the two.
    cross.addPath(polyline({{10.8, 5.2}, {5.2, 10.8}}));
    // Cuts act only on ink already laid down, so the disc has to be filled first.
    ink.cutStroke(cross, cutWidth);
}

void checkmark(Ink &ink)
{
    ink.stroke(polyline({{2.24, 8.64}, {6.4, 12.8}, {14.08, 3.52}}), 2.08);
}

void threeLines(Ink &ink)
{
    for (const qreal y : {4.5, 8.0, 11.5})
        ink.line(QPointF(2.5, y), QPointF(13.5, y), 1.6);
}

// A push pin leaning right: round head, collar, needle.
void pushPin(Ink &ink, bool filled)
{
    // Each call applies before the ones above it: (8, 8) moves to the origin, the shape turns 30
    // degrees clockwise, then moves back. The needle's end at (8, 15) lands near (4.5, 14.06).
    QTransform lean;
    lean.translate(8, 8);
    lean.rotate(30);
    lean.translate(-8, -8);
    QPainterPath cap;
    cap.addRoundedRect(QRectF(5, 1.5, 6, 6.5), 2, 2);
    QPainterPath collar;
    // The collar starts at 7.5, half a unit inside the cap, which ends at 8. Without that overlap
    // the union would not be one solid outline.
    collar.addRect(QRectF(3.5, 7.5, 9, 1.8));
    // One outline around head and collar together.
    const QPainterPath head = lean.map(cap.united(collar));
    if (filled)
        ink.fill(head);
    // Both variants get this stroke, so the filled and the hollow pin have the same outer size.
    ink.stroke(head, 1.2);
    ink.stroke(lean.map(polyline({{8, 9.3}, {8, 15}})), 1.2);
}

void pin(Ink &ink)
{
    pushPin(ink, false);
}

void pinFill(Ink &ink)
{
    pushPin(ink, true);
}

void minusCircle(Ink &ink)
{
    ink.fill(discPath(QRectF(1, 1, 14, 14)));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(4, 7, 8, 2), 1, 1);
    ink.cut(bar);
}

void squareAndPencil(Ink &ink)
{
    // The outline runs from the top edge round to the right side and is left open between (9, 3)
    // and (13, 7). The pencil passes through the middle of that gap at (11, 5).
    QPainterPath box(QPointF(9, 3));
    box.lineTo(3.5, 3);
    box.quadTo(2, 3, 2, 4.5);
    box.lineTo(2, 12.5);
    box.quadTo(2, 14, 3.5, 14);
    box.lineTo(11.5, 14);
    box.quadTo(13, 14, 13, 12.5);
    box.lineTo(13, 7);
    ink.stroke(box, 1.3);
    ink.line(QPointF(7, 9), QPointF(14, 2), 1.3); // the pencil
}

// Plus and minus share their bar, long enough to read beside a button's text.
void minus(Ink &ink)
{
    ink.line(QPointF(2.5, 8), QPointF(13.5, 8), 1.6);
}

void plus(Ink &ink)
{
    minus(ink);
    ink.line(QPointF(8, 2.5), QPointF(8, 13.5), 1.6);
}

// The four chevrons are one shape mirrored about 8 or with x and y swapped, so a change to one
// belongs in all four.
void chevronUp(Ink &ink)
{
    ink.stroke(polyline({{3, 11}, {8, 5.5}, {13, 11}}), lineWidth);
}

void chevronDown(Ink &ink)
{
    ink.stroke(polyline({{3, 5}, {8, 10.5}, {13, 5}}), lineWidth);
}

void chevronLeft(Ink &ink)
{
    ink.stroke(polyline({{11, 3}, {5.5, 8}, {11, 13}}), lineWidth);
}

void chevronRight(Ink &ink)
{
    ink.stroke(polyline({{5, 3}, {10.5, 8}, {5, 13}}), lineWidth);
}

void scope(Ink &ink)
{
    ink.stroke(ellipse(QPointF(8, 8), 5, 5), lineWidth);
    ink.line(QPointF(8, 1), QPointF(8, 5), lineWidth);
    ink.line(QPointF(8, 11), QPointF(8, 15), lineWidth);
    ink.line(QPointF(1, 8), QPointF(5, 8), lineWidth);
    ink.line(QPointF(11, 8), QPointF(15, 8), lineWidth);
}

void display(Ink &ink)
{
    QPainterPath screen;
    screen.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 1.5, 1.5);
    ink.stroke(screen, lineWidth);
    ink.line(QPointF(8, 11.5), QPointF(8, 13.5), lineWidth);
    ink.line(QPointF(5, 13.8), QPointF(11, 13.8), lineWidth);
}

void eye(Ink &ink)
{
    // An almond outline around a round pupil.
    QPainterPath almond(QPointF(0.96, 8));
    // A quadratic curve goes only halfway to its control point, so the upper lid peaks at y =
    // 5.295, not at 2.59.
    almond.quadTo(QPointF(8, 2.59), QPointF(15.04, 8));
    almond.quadTo(QPointF(8, 13.41), QPointF(0.96, 8));
    almond.closeSubpath();
    ink.stroke(almond, fineWidth);
    ink.fill(ellipse(QPointF(8, 8), 2.24, 2.24));
}

void eyeSlash(Ink &ink)
{
    eye(ink);
    // The slash, with a clear gap on either side so it reads against the outline.
    const QPainterPath slash = polyline({{2.56, 1.6}, {13.44, 14.4}});
    // The cut is about 3.54 wide and the slash 1.36, which leaves a gap of about 1.09 on each
    // side. The slash is stroked last, or the cut would erase it.
    ink.cutStroke(slash, fineWidth * 2.6);
    ink.stroke(slash, fineWidth);
}

void checkmarkCircle(Ink &ink)
{
    ink.fill(discPath(disc));
    ink.cutStroke(polyline({{4.4, 8.3}, {7, 10.8}, {11.6, 5.4}}), cutWidth);
}

void circle(Ink &ink)
{
    ink.stroke(discPath(QRectF(1.2, 1.2, 13.6, 13.6)), arrowWidth);
}

void arrow(Ink &ink, qreal x, bool up)
{
    // y grows downwards, so an upward arrow has the smaller tip value. The wings lie 3.8 back
    // towards the tail: at 6.4 pointing up, at 9.6 pointing down.
    const qreal tip = up ? 2.6 : 13.4;
    const qreal tail = up ? 13.4 : 2.6;
    const qreal wing = up ? tip + 3.8 : tip - 3.8;
    ink.line(QPointF(x, tail), QPointF(x, tip), arrowWidth);
    ink.stroke(polyline({{x - 3.4, wing}, {x, tip}, {x + 3.4, wing}}), arrowWidth);
}

void arrowUp(Ink &ink)
{
    arrow(ink, 8, true);
}

void arrowDown(Ink &ink)
{
    arrow(ink, 8, false);
}

void arrowsUpDown(Ink &ink)
{
    arrow(ink, 4.4, true);
    arrow(ink, 11.6, false);
}

void infoCircle(Ink &ink)
{
    ink.stroke(ellipse(QPointF(8, 8), 7.04, 7.04), fineWidth);
    ink.line(QPointF(8, 7.2), QPointF(8, 11.84), fineWidth);
    ink.fill(ellipse(QPointF(8, 4.64), 1.04, 1.04));
}

void antenna(Ink &ink)
{
    // A mast with a dot on top and two waves either side of it.
    const QPointF top(8, 6.4);
    ink.line(QPointF(8, 8), QPointF(8, 15.04), fineWidth);
    for (const qreal radius : {3.2, 6.08}) {
        const QRectF ring(top.x() - radius, top.y() - radius, 2 * radius, 2 * radius);
        // Qt counts angles counterclockwise from three o'clock, so a 90-degree sweep from 135 is
        // centred on the left and one from -45 on the right.
        for (const qreal start : {135.0, -45.0}) {
            QPainterPath wave;
            // Without this move, arcTo would first draw a line from the origin to the start of the
            // arc.
            wave.arcMoveTo(ring, start);
            wave.arcTo(ring, start, 90);
            ink.stroke(wave, fineWidth);
        }
    }
    ink.fill(ellipse(top, 1.28, 1.28));
}

void warningTriangle(Ink &ink)
{
    ink.fill(triangle({8, 1.2}, {15.2, 14.4}, {0.8, 14.4}));
    QPainterPath mark;
    // The bar ends at 10.5 and the dot begins at 11.3, so a strip of the triangle stays between
    // them.
    mark.addRoundedRect(QRectF(7.1, 5.2, 1.8, 5.3), 0.9, 0.9);
    mark.addEllipse(QPointF(8, 12.3), 1, 1);
    ink.cut(mark);
}

void arrowDownCircle(Ink &ink)
{
    ink.fill(discPath(disc));
    // This local path hides the arrow function within this body. Its shaft stops at 11.6, just
    // short of the tip at 11.8, where the head's stroke covers its end.
    QPainterPath arrow = polyline({{8, 3.8}, {8, 11.6}});
    arrow.addPath(polyline({{4.8, 8.6}, {8, 11.8}, {11.2, 8.6}}));
    ink.cutStroke(arrow, cutWidth);
}

void counterclockwise(Ink &ink)
{
    // An open arc with an arrow head at its upper-left end.
    const QRectF ring(2, 2, 12, 12);
    QPainterPath arc;
    arc.arcMoveTo(ring, 135);
    // The negative sweep runs clockwise from 135 degrees to -165, leaving a 60-degree opening on
    // the left. The arc starts near (3.76, 3.76), inside the triangle filled below, so head and
    // arc join.
    arc.arcTo(ring, 135, -300);
    ink.stroke(arc, 1.6);
    ink.fill(triangle({1.2, 2.6}, {6.2, 3.4}, {2.4, 7.4}));
}

// The drawing functions are local to this file and reachable only through this table, so a new
// symbol needs an entry here. The grid given must be the one its coordinates use.
constexpr std::array symbols{
    Symbol{u"magnifyingglass", magnifyingGlass, grid},
    Symbol{u"xmark.circle.fill", crossedDisc, grid},
    Symbol{u"checkmark", checkmark, grid},
    Symbol{u"line.3.horizontal", threeLines, grid},
    Symbol{u"pin", pin, grid},
    Symbol{u"pin.fill", pinFill, grid},
    Symbol{u"minus.circle.fill", minusCircle, grid},
    Symbol{u"square.and.pencil", squareAndPencil, grid},
    Symbol{u"plus", plus, grid},
    Symbol{u"minus", minus, grid},
    Symbol{u"chevron.up", chevronUp, grid},
    Symbol{u"chevron.down", chevronDown, grid},
    Symbol{u"chevron.left", chevronLeft, grid},
    Symbol{u"chevron.right", chevronRight, grid},
    Symbol{u"scope", scope, grid},
    Symbol{u"display", display, grid},
    Symbol{u"eye", eye, grid},
    Symbol{u"eye.slash", eyeSlash, grid},
    Symbol{u"circle", circle, grid},
    Symbol{u"arrow.up", arrowUp, grid},
    Symbol{u"arrow.down", arrowDown, grid},
    Symbol{u"arrow.up.arrow.down", arrowsUpDown, grid},
    Symbol{u"info.circle", infoCircle, grid},
    Symbol{u"antenna.radiowaves.left.and.right", antenna, grid},
    Symbol{u"exclamationmark.triangle.fill", warningTriangle, grid},
    Symbol{u"checkmark.circle.fill", checkmarkCircle, grid},
    Symbol{u"arrow.down.circle.fill", arrowDownCircle, grid},
    Symbol{u"arrow.counterclockwise", counterclockwise, grid},
};

} // namespace

std::span<const Symbol> controlSymbols()
{
    // The span refers to the static table without copying it, so it stays valid for the whole run.
    return symbols;
}

} // namespace SymbolIcon::Drawing
