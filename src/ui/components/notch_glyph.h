#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// A small icon of a screen with a notch cut out of its top edge; struck through by a slash
// when the strips are hidden on that screen. Drawn in one colour, so it follows the text
// colour of whatever shows it.
namespace NotchGlyph {

// The screen: a rounded rectangle filling `rect`, minus a rounded notch centred on its top
// edge (a third of the width wide, reaching 28 % of the height down).
QPainterPath screenPath(const QRectF &rect);

// The slash: one segment from the lower left to the upper right, 6 % in from each edge.
QPainterPath slashPath(const QRectF &rect);

// The glyph filling `rect`. With `hidden`, a gap is cut around the slash through which
// whatever lies behind the icon shows; the gap is cut from the glyph alone, never from what
// the painter already holds.
void paint(QPainter &painter, const QRectF &rect, const QColor &foreground, bool hidden);

// The glyph alone on a transparent image of `size` points at `devicePixelRatio`, e.g. for
// an icon.
QImage image(const QSizeF &size, qreal devicePixelRatio, const QColor &foreground, bool hidden);

} // namespace NotchGlyph
