#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// The handful of small symbols the pins and their popover show, drawn as simple one-colour
// vector shapes so they look alike on every desktop and icon theme. Known names: "cloud.sun",
// "thermometer.medium", "umbrella", "sun.max", "wind", "person.2", "network", "cpu",
// "arrow.up.right", "arrow.up.left.and.arrow.down.right", "gearshape.fill". An unknown name
// draws nothing.
namespace SymbolIcon {

bool isKnown(const QString &name);
// Draws the symbol filling `rect` (kept square, centred) in `color`.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// The symbol alone on a transparent pixmap of `size` × `size` points at `devicePixelRatio`.
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);

} // namespace SymbolIcon
