/*
 * Acts as a tray manager over a raw xcb connection. The constructor connects and interns the
 * atoms, take() creates a window and claims the tray selection with it, and from then on a socket
 * notifier feeds dock requests to readEvents(), which records, optionally embeds and then signals
 * each icon. A nonzero m_window is what marks the selection as held, so take() and drop() both
 * turn on it.
 */
#include "fake_system_tray.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int iconSize = 22;
constexpr uint32_t requestDock = 0;
constexpr uint32_t embeddedNotify = 0;

xcb_atom_t intern(xcb_connection_t *connection, const QByteArray &name)
{
    // Waits for the server's reply. The zero argument has a missing atom created, so XCB_ATOM_NONE
    // comes back only when the request itself failed.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

FakeSystemTray::FakeSystemTray(bool embedding, QObject *parent) : QObject(parent), m_embedding(embedding)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even on failure, and that object must still be released.
    // m_connection stays null, which makes isConnected() and take() return false.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to the default screen that DISPLAY names. For ":0.1" the number is 1, so this takes
    // one step and the selection below ends in "S1".
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_connection = connection;
    m_screen = screens.data;
    m_selection = intern(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
    m_manager = intern(connection, "MANAGER");
    m_opcode = intern(connection, "_NET_SYSTEM_TRAY_OPCODE");
    m_xembed = intern(connection, "_XEMBED");
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FakeSystemTray::readEvents);
}

FakeSystemTray::~FakeSystemTray()
{
    // The notifier watches the connection's descriptor, so it has to go before xcb_disconnect()
    // closes that descriptor.
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool FakeSystemTray::take()
{
    if (!m_connection || owns())
        return false;
    m_docked.clear();
    m_window = xcb_generate_id(m_connection);
    // xcb reads these by ascending mask bit, whatever the order in the mask expression: back
    // pixel, override-redirect, event mask. Override-redirect keeps a window manager from handling
    // the window.
    const uint32_t values[] = {m_screen->white_pixel, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 8 * iconSize, iconSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_window);
    xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
    // Setting the owner has no reply of its own, so asking who owns the selection is how a refusal
    // shows.
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    const bool taken = owner && owner->owner == m_window;
    std::free(owner);
    if (!taken) {
        // m_window is already set, so drop() treats the tray as owned and destroys the unused
        // window.
        drop();
        return false;
    }
    // "A new tray is here", to everyone who listens on the root window.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = m_screen->root;
    manager.type = m_manager;
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = m_selection;
    manager.data.data32[2] = m_window;
    xcb_send_event(m_connection, 0, m_screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&manager));
    xcb_flush(m_connection);
    // Events read while waiting for the answer above wake no notifier.
    readEvents();
    return true;
}

void FakeSystemTray::drop()
{
    if (!owns())
        return;
    // The X server clears a selection whose owner window is destroyed, so no separate release is
    // needed. Icons reparented into the window are destroyed with it, while m_docked keeps their
    // ids until the next take().
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
    m_window = XCB_WINDOW_NONE;
}

void FakeSystemTray::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events made by SendEvent, as client messages are: 161 & 0x7f gives 33,
        // XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (owns() && message->window == m_window && message->type == m_opcode &&
                message->data.data32[1] == requestDock) {
                const xcb_window_t icon = message->data.data32[2];
                m_docked.append(icon);
                if (m_embedding)
                    embed(icon);
                Q_EMIT dockRequested(icon);
            }
        }
        std::free(event);
    }
}

void FakeSystemTray::embed(xcb_window_t icon)
{
    // The icon is already in m_docked, hence the minus one: the third lands at x = 2 * 22 = 44.
    // The window is eight icons wide, so a ninth would start at 176, just past its edge.
    const int16_t x = int16_t((m_docked.size() - 1) * iconSize);
    xcb_reparent_window(m_connection, icon, m_window, x, 0);
    const uint32_t geometry[] = {iconSize, iconSize};
    xcb_configure_window(m_connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
    xcb_client_message_event_t notify{};
    notify.response_type = XCB_CLIENT_MESSAGE;
    notify.format = 32;
    notify.window = icon;
    notify.type = m_xembed;
    notify.data.data32[0] = XCB_CURRENT_TIME;
    notify.data.data32[1] = embeddedNotify;
    notify.data.data32[3] = m_window;
    // With an empty event mask the message goes to the client that created the icon window.
    xcb_send_event(m_connection, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    xcb_map_window(m_connection, icon);
    xcb_flush(m_connection);
}
