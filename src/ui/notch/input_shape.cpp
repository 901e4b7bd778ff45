/*
 * Sets where a window takes pointer input, over the X connection Qt already holds. Each apply()
 * asks again whether a compositor owns its selection, so one that has started or stopped counts
 * from the next call on. The answer picks between an X input shape and a widget mask.
 */
#include "ui/notch/input_shape.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Null when Qt does not run on X11, or before the application object exists.
xcb_connection_t *xConnection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

bool InputShape::compositorRunning()
{
    xcb_connection_t *connection = xConnection();
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S0";
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

void InputShape::apply(QWidget &window, const QRegion &region)
{
    xcb_connection_t *connection = xConnection();
    // Without an X connection there is no shape to send, so the mask serves there too.
    if (!connection || !compositorRunning()) {
        window.setMask(region);
        return;
    }
    // A mask left by an earlier call would go on clipping what is drawn.
    window.clearMask();
    // The region is in device-independent pixels; the X server counts device pixels.
    const qreal ratio = window.devicePixelRatioF();
    std::vector<xcb_rectangle_t> rectangles;
    // At a ratio of 1.5, a rectangle 100 wide at x = 30 becomes 150 wide at 45. An empty region
    // gives no rectangles, and the window then takes no pointer input.
    for (const QRect &rect : region) {
        rectangles.push_back({qint16(qRound(rect.x() * ratio)), qint16(qRound(rect.y() * ratio)),
                              quint16(qRound(rect.width() * ratio)), quint16(qRound(rect.height() * ratio))});
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window.winId()), 0, 0, quint32(rectangles.size()), rectangles.data());
    // xcb only queues the request; without the flush the new shape could wait for later traffic.
    xcb_flush(connection);
}
