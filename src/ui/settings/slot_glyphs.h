#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

// The slot list's small one-colour symbols: "line.3.horizontal" (drag handle), "pin",
// "pin.fill", "minus.circle.fill", "square.and.pencil" and "plus", drawn here; any name the
// shared symbol set knows ("cloud.sun", "person.2", "cpu" …) is drawn by it. An unknown name
// draws nothing.
namespace SlotGlyphs {

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// The symbol on a transparent square icon of `size` points, sharp on high-density screens.
QIcon icon(const QString &name, const QColor &color, int size);

} // namespace SlotGlyphs
