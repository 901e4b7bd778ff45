// A stand-in so the panel builds before the real symbols exist: it knows no symbol and draws
// nothing.
#include "ui/menubar/symbol_icon.h"

#include <QPainter>

namespace SymbolIcon {

bool isKnown(const QString &)
{
    return false;
}

void paint(QPainter &, const QRectF &, const QString &, const QColor &)
{ }

QPixmap pixmap(const QString &, int size, const QColor &, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace SymbolIcon
