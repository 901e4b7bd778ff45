/*
 * Everything here goes out on a connection separate from Qt's, so the code under test sees its
 * windows, properties and key grabs as those of a foreign client. The property setters all funnel
 * into changeProperty(), which writes 32-bit items and ends in sync(). That round trip matters
 * because the server keeps requests in order only within one connection, not between this one and
 * Qt's.
 */
#include "x11_client.h"

#include <cstdlib>

namespace {

constexpr xcb_keysym_t keysymT = 0x74;

} // namespace

X11Client::X11Client()
{
    // A null display name makes xcb read DISPLAY, so the variable must be set before a client is
    // constructed.
    m_connection = xcb_connect(nullptr, nullptr);
    m_root = X11::defaultRoot(m_connection);
}

X11Client::~X11Client()
{
    for (const xcb_window_t window : std::as_const(m_windows))
        xcb_destroy_window(m_connection, window);
    // Leave the root as this client found it for the next test.
    for (const char *property : {"_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP"})
        xcb_delete_property(m_connection, m_root, atom(property));
    // xcb_disconnect() does not flush, so without this round trip the deletions could still be
    // queued and get lost.
    sync();
    xcb_disconnect(m_connection);
}

xcb_atom_t X11Client::atom(const char *name)
{
    return X11::internAtoms(m_connection, {QByteArray(name)}).first();
}

xcb_window_t X11Client::createWindow(const QRect &geometry, const QByteArray &wmClass)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, int16_t(geometry.x()), int16_t(geometry.y()),
                      uint16_t(geometry.width()), uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // WM_CLASS holds two NUL-terminated strings, instance then class: "Probe" is stored as
    // "probe\0Probe\0", 12 bytes.
    const QByteArray value = wmClass.toLower() + '\0' + wmClass + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(value.size()), value.constData());
    xcb_map_window(m_connection, window);
    m_windows.append(window);
    sync();
    return window;
}

void X11Client::changeProperty(xcb_window_t window, const char *property, xcb_atom_t type, const QList<quint32> &values)
{
    // With format 32 the length counts items, not bytes.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32, uint32_t(values.size()),
                        values.constData());
    sync();
}

void X11Client::setCardinals(xcb_window_t window, const char *property, const QList<quint32> &values)
{
    changeProperty(window, property, XCB_ATOM_CARDINAL, values);
}

void X11Client::setAtoms(xcb_window_t window, const char *property, const QList<const char *> &atoms)
{
    QList<quint32> values;
    for (const char *name : atoms)
        values.append(atom(name));
    changeProperty(window, property, XCB_ATOM_ATOM, values);
}

void X11Client::setWindows(xcb_window_t window, const char *property, const QList<xcb_window_t> &windows)
{
    changeProperty(window, property, XCB_ATOM_WINDOW, QList<quint32>(windows.cbegin(), windows.cend()));
}

bool X11Client::grabHotkey()
{
    const X11::Keymap keymap(m_connection);
    const auto cookie =
        xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                             keymap.keycodes(keysymT).value(0), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Blocks until the server has answered, so no sync() is needed; null means the grab was
    // granted.
    xcb_generic_error_t *const error = xcb_request_check(m_connection, cookie);
    const bool granted = !error;
    std::free(error);
    return granted;
}

void X11Client::ungrabHotkey()
{
    // Any key with any modifier releases all grabs this client holds on the root, but none of
    // another client's.
    xcb_ungrab_key(m_connection, XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
    sync();
}

void X11Client::sync()
{
    // The reply can only arrive after the server has processed the earlier requests of this
    // connection. It is allocated by xcb and freed unread.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
