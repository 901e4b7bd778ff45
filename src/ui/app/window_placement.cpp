/*
 * Works out where a window can open without hiding under the strip. `areaUnderPointer` picks the
 * screen and cuts the strip off its usable area; `centred` then fits a window into such an area.
 */
#include "ui/app/window_placement.h"

#include "core/models/panel_frame.h"
#include "ui/notch/screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace WindowPlacement {

QRect centred(const QRect &available, QSize wanted)
{
    // With 1000×600 available and 580×640 wanted, the room is 984×556, the content 580×556 and the
    // frame 596×600, placed at 202, 0.
    const QSize room = available.size().shrunkBy(frameAllowance).expandedTo(QSize(0, 0));
    const QSize content = wanted.boundedTo(room);
    const QSize framed = content.grownBy(frameAllowance);
    const QPoint topLeft(available.left() + (available.width() - framed.width()) / 2,
                         available.top() + (available.height() - framed.height()) / 2);
    return {topLeft, content};
}

QRect clearOfStrip(const QRect &area, const ScreenInfo &screen)
{
    // The strip as it stands closed: an open panel goes away on its own.
    const QRectF strip = PanelFrame::frame(screen, false, 0);
    const bool besideIt = strip.right() <= area.left() || strip.left() >= area.left() + area.width();
    const int stripBottom = int(std::ceil(strip.bottom()));
    if (besideIt || stripBottom <= area.top())
        return area;
    QRect clear = area;
    // Capped at the area's last row, so a strip reaching below the area leaves one row rather than
    // an invalid rectangle.
    clear.setTop(std::min(stripBottom, area.bottom()));
    return clear;
}

QRect clearOfStrip(const QRect &area)
{
    const QScreen *screen = QGuiApplication::screenAt(area.center());
    return screen ? clearOfStrip(area, Screens::infoOf(*screen)) : area;
}

QRect areaUnderPointer()
{
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? clearOfStrip(screen->availableGeometry(), Screens::infoOf(*screen)) : QRect();
}

} // namespace WindowPlacement
