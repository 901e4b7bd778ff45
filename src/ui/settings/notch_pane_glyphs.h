#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// The few small symbols of the Layout pane, drawn as one-colour strokes: "chevron.up",
// "chevron.down", "chevron.left", "chevron.right", "minus", "plus", "scope" and "display".
// An unknown name draws nothing.
namespace NotchPaneGlyphs {

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// The symbol as an icon of `size` points, crisp at 1× and 2×.
QIcon icon(const QString &name, int size, const QColor &color);

} // namespace NotchPaneGlyphs
