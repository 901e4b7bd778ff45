#include "ui/input/global_pointer_monitor.h"

#include "ui/x11/x11_connection.h"

#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

// The server keeps the first version a client agreed on for the whole connection and answers
// a later query asking for less with BadValue; Qt has already agreed on its own version over
// this connection. Asking for the newest version these headers know is never less than that,
// and the server then answers with the version already in force.
constexpr std::uint16_t wantedMajor = XCB_INPUT_MAJOR_VERSION;
constexpr std::uint16_t wantedMinor = XCB_INPUT_MINOR_VERSION;

// Buttons 4 to 7 are the wheel's notches: scrolling is not a press.
bool isWheel(std::uint32_t button)
{
    return button >= 4 && button <= 7;
}

} // namespace

GlobalPointerMonitor::GlobalPointerMonitor(QObject *parent) : QObject(parent)
{
    const std::optional<X11::Connection> x11 = X11::qtConnection();
    if (!x11)
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(x11->connection, &xcb_input_id);
    if (!extension || !extension->present)
        return;
    xcb_generic_error_t *error = nullptr;
    const X11::Reply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        x11->connection, xcb_input_xi_query_version(x11->connection, wantedMajor, wantedMinor), &error));
    std::free(error);
    // Raw events reach every client that selected them, grabs or not, from 2.1 on.
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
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
    const std::optional<X11::Connection> x11 = X11::qtConnection();
    if (!x11 || !isAvailable())
        return;
    // Qt selects its own events on the root window for all devices; this selection is for the
    // master devices only, so neither replaces the other.
    struct
    {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, 0};
    if (m_motion)
        selection.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    if (m_presses)
        selection.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    xcb_input_xi_select_events(x11->connection, x11->root, 1, &selection.head);
    xcb_flush(x11->connection);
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
    if (generic->event_type == XCB_INPUT_RAW_MOTION && m_motion) {
        Q_EMIT moved(QCursor::pos());
    } else if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS && m_presses) {
        const auto *press = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
        if (!isWheel(press->detail))
            Q_EMIT pressed(QCursor::pos());
    }
    return false;
}
