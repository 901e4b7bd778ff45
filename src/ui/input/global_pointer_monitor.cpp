#include "ui/input/global_pointer_monitor.h"

#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t *xConnection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : XCB_NONE;
}

} // namespace

GlobalPointerMonitor::GlobalPointerMonitor(QObject *parent) : QObject(parent)
{
    xcb_connection_t *connection = xConnection();
    if (!connection)
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return;
    const std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 0), nullptr),
        &std::free);
    if (!version || version->major_version < 2)
        return;
    m_opcode = extension->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalPointerMonitor::~GlobalPointerMonitor()
{
    if (!isAvailable())
        return;
    m_motion = m_presses = false;
    select();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void GlobalPointerMonitor::setWatchMotion(bool watch)
{
    if (watch == m_motion)
        return;
    m_motion = watch;
    select();
}

void GlobalPointerMonitor::setWatchPresses(bool watch)
{
    if (watch == m_presses)
        return;
    m_presses = watch;
    select();
}

void GlobalPointerMonitor::select()
{
    xcb_connection_t *connection = xConnection();
    if (!connection || !isAvailable())
        return;
    struct
    {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, 0};
    if (m_motion)
        selection.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    if (m_presses)
        selection.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    xcb_input_xi_select_events(connection, rootWindow(connection), 1, &selection.head);
    xcb_flush(connection);
}

bool GlobalPointerMonitor::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !isAvailable())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
        return false;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != m_opcode)
        return false;
    // Raw events carry no position; the pointer's is read when the event is handled.
    if (generic->event_type == XCB_INPUT_RAW_MOTION && m_motion)
        Q_EMIT moved(QCursor::pos());
    else if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS && m_presses)
        Q_EMIT pressed(QCursor::pos());
    return false;
}
