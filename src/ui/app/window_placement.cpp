#include "ui/app/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace WindowPlacement {

QRect centred(const QRect &available, QSize wanted)
{
    const QSize room = available.size().shrunkBy(frameAllowance).expandedTo(QSize(0, 0));
    const QSize content = wanted.boundedTo(room);
    const QSize framed = content.grownBy(frameAllowance);
    const QPoint topLeft(available.left() + (available.width() - framed.width()) / 2,
                         available.top() + (available.height() - framed.height()) / 2);
    return {topLeft, content};
}

QRect areaUnderPointer()
{
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace WindowPlacement
