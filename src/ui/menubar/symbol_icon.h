#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The program's small named symbols, drawn as simple one-colour vector shapes so they look
// alike on every desktop and icon theme; one drawing per name. An unknown name draws nothing.
// Parts a symbol cuts out of itself (the bar of "minus.circle.fill") show what lies behind it.
//
// The pins and their popover: "cloud.sun", "thermometer.medium", "umbrella", "sun.max", "wind",
// "person.2", "network", "cpu", "arrow.up.right", "arrow.up.left.and.arrow.down.right",
// "gearshape.fill".
// The settings window's controls: "magnifyingglass", "xmark.circle.fill", "checkmark",
// "line.3.horizontal", "pin", "pin.fill", "minus.circle.fill", "square.and.pencil", "plus",
// "minus", "chevron.up", "chevron.down", "chevron.left", "chevron.right", "scope", "display",
// "eye", "eye.slash", "circle", "arrow.up", "arrow.down", "arrow.up.arrow.down",
// "info.circle", "antenna.radiowaves.left.and.right".
// Its status marks: "exclamationmark.triangle.fill", "checkmark.circle.fill",
// "arrow.down.circle.fill", "arrow.counterclockwise".
namespace SymbolIcon {

bool isKnown(const QString &name);
// Every known name, in table order.
QStringList names();
// The symbol's outline filling `rect` (kept square, centred); empty for an unknown name.
QPainterPath shape(const QString &name, const QRectF &rect);
// Draws the symbol filling `rect` (kept square, centred) in `color`.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// The symbol alone on a transparent pixmap of `size` × `size` points at `devicePixelRatio`.
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// The symbol as an icon of `size` points, sharp at 1× and 2×; a null icon for an unknown name.
QIcon icon(const QString &name, const QColor &color, int size);

} // namespace SymbolIcon
