/*
 * Paints a rounded popup and positions it: popup() sizes the frame, then hands the anchor's global
 * rectangle and the screen area to placement(), a pure calculation that needs no window. However
 * the frame gets hidden, hideEvent() reports it with closed().
 */
#include "ui/settings/kit/popover_frame.h"

#include "ui/settings/kit/pane_style.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

PopoverFrame::PopoverFrame(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(4, 4, 4, 4);
}

QPoint PopoverFrame::placement(const QRect &anchor, const QSize &size, const QRect &screen)
{
    // Qt's right() and bottom() are one less than the true edge, hence the + 1s: an anchor at x
    // 100, 40 wide, has its center at 119, so a popover 80 wide starts at 80.
    int x = anchor.center().x() + 1 - size.width() / 2;
    int y = anchor.bottom() + 1 + gap;
    if (y + size.height() > screen.bottom() + 1 && anchor.top() - gap - size.height() >= screen.top())
        y = anchor.top() - gap - size.height();
    // Keep it on the screen; a popover larger than the screen keeps its top-left corner visible.
    x = std::max(std::min(x, screen.right() + 1 - size.width()), screen.left());
    y = std::max(std::min(y, screen.bottom() + 1 - size.height()), screen.top());
    return {x, y};
}

void PopoverFrame::popup(QWidget *anchor)
{
    // Has to run first, because placement() is given size().
    adjustSize();
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : anchorRect.adjusted(-2000, -2000, 2000, 2000);
    move(placement(anchorRect, size(), area));
    show();
}

void PopoverFrame::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

void PopoverFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PaneStyle::separatorColor(palette()).darker(), 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PaneStyle::groupRadius,
                            PaneStyle::groupRadius);
}
