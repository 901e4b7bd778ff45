/*
 * Speaks the window manager's side of X over one xcb connection: the constructor claims the root
 * window's redirect, and from then on handleEvents() answers map, configure and iconify requests.
 * It runs when the notifier sees data on the socket, and again after the round trips of the
 * constructor and the queries, because xcb may read events into its own queue while it waits for a
 * reply and the notifier says nothing of those. setState() records the outcome in WM_STATE, which
 * state() reads back.
 */
#include "stand_in_window_manager.h"

#include <QList>

#include <cstdlib>

namespace {

template<class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes over a reply or error that xcb allocated with malloc. Null is fine: the pointer then tests
// false and nothing is freed.
template<class Reply>
Owned<Reply> owned(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    const auto reply = owned(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A configure request carried out as asked: its values come in the order of their mask bits.
void configureAsAsked(xcb_connection_t *connection, const xcb_configure_request_event_t &request)
{
    // The server reads one value per set bit, lowest bit first, so a field left out takes no slot:
    // X and HEIGHT alone (1 | 8) send two values. Negative positions are sign-extended, -5
    // becoming 0xfffffffb.
    QList<uint32_t> values;
    const uint16_t mask = request.value_mask;
    if (mask & XCB_CONFIG_WINDOW_X)
        values << uint32_t(int32_t(request.x));
    if (mask & XCB_CONFIG_WINDOW_Y)
        values << uint32_t(int32_t(request.y));
    if (mask & XCB_CONFIG_WINDOW_WIDTH)
        values << request.width;
    if (mask & XCB_CONFIG_WINDOW_HEIGHT)
        values << request.height;
    if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
        values << request.border_width;
    if (mask & XCB_CONFIG_WINDOW_SIBLING)
        values << request.sibling;
    if (mask & XCB_CONFIG_WINDOW_STACK_MODE)
        values << request.stack_mode;
    xcb_configure_window(connection, request.window, mask, values.constData());
}

} // namespace

StandInWindowManager::StandInWindowManager(const QString &display)
    : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
{
    // xcb_connect() returns an object even on failure, which the destructor still has to
    // disconnect; with no notifier made, isRunning() stays false.
    if (xcb_connection_has_error(m_connection)) {
        m_error = QStringLiteral("cannot connect to %1").arg(display);
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_wmState = intern(m_connection, "WM_STATE");
    m_wmChangeState = intern(m_connection, "WM_CHANGE_STATE");
    // Only one client may redirect the root's children: the window manager.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Waits for the server's verdict; null means the redirect was granted.
    if (const auto error = owned(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask)))) {
        m_error = QStringLiteral("another window manager runs on %1").arg(display);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { handleEvents(); });
    handleEvents();
}

StandInWindowManager::~StandInWindowManager()
{
    // Goes first, since disconnecting closes the descriptor it watches.
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

void StandInWindowManager::handleEvents()
{
    while (const auto event = owned(xcb_poll_for_event(m_connection))) {
        // The top bit marks events that a client sent with SendEvent, as WM_CHANGE_STATE messages
        // are: 161 & 0x7f gives 33, XCB_CLIENT_MESSAGE.
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST: {
            const auto *request = reinterpret_cast<const xcb_map_request_event_t *>(event.get());
            xcb_map_window(m_connection, request->window);
            setState(request->window, State::Normal);
            break;
        }
        case XCB_CONFIGURE_REQUEST:
            configureAsAsked(m_connection, *reinterpret_cast<const xcb_configure_request_event_t *>(event.get()));
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
            if (message->type == m_wmChangeState && message->format == 32 &&
                message->data.data32[0] == uint32_t(State::Iconic)) {
                xcb_unmap_window(m_connection, message->window);
                setState(message->window, State::Iconic);
            }
            break;
        }
        default:
            break;
        }
    }
    // The requests made above may sit in xcb's buffer until this.
    xcb_flush(m_connection);
}

void StandInWindowManager::setState(xcb_window_t window, State state)
{
    const uint32_t values[] = {uint32_t(state), XCB_WINDOW_NONE};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2, values);
}

StandInWindowManager::State StandInWindowManager::state(xcb_window_t window)
{
    const auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, false, window, m_wmState, m_wmState, 0, 2), nullptr));
    // The reply is already taken, so a state changed here shows only at the next call.
    handleEvents();
    // A window that is gone gives no reply, and one without the property gives format 0. The
    // length is in bytes: 4 make up the one state value read below.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return State::Withdrawn;
    return State(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get())));
}

bool StandInWindowManager::isViewable(xcb_window_t window)
{
    const auto reply =
        owned(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    handleEvents();
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t StandInWindowManager::focus()
{
    const auto reply = owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    handleEvents();
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}
