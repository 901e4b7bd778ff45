/*
 * Finds the X connection Qt already holds and wraps the raw xcb calls around it: atoms,
 * properties, event masks and the keyboard tables. Replies from xcb are malloc'ed, so each goes
 * straight into a Reply that frees it on every return path. Where several answers are needed, the
 * requests go out together and their cookies are redeemed afterwards. A missing reply becomes a
 * neutral value such as an empty list, XCB_ATOM_NONE or false.
 */
#include "ui/x11/x11_connection.h"

#include <QGuiApplication>

#include <algorithm>
#include <vector>

namespace X11 {

xcb_window_t defaultRoot(xcb_connection_t *connection)
{
    // Passing nullptr makes xcb read DISPLAY: ":0.1" asks for screen 1. The host string is
    // allocated only when parsing succeeds, so only that branch frees it.
    char *host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    else
        screenNumber = 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    xcb_window_t first = XCB_WINDOW_NONE;
    // X has no lookup by screen number, so the roots are walked in order. A number past the last
    // screen falls back to the first root, and a setup without screens gives XCB_WINDOW_NONE.
    for (int index = 0; screens.rem > 0; xcb_screen_next(&screens), ++index) {
        if (first == XCB_WINDOW_NONE)
            first = screens.data->root;
        if (index == screenNumber)
            return screens.data->root;
    }
    return first;
}

std::optional<Connection> qtConnection()
{
    // qGuiApp is null before the application object exists, and the native interface is null on
    // other platforms.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || xcb_connection_has_error(x11->connection()))
        return std::nullopt;
    Connection connection{x11->connection(), defaultRoot(x11->connection())};
    if (connection.root == XCB_WINDOW_NONE)
        return std::nullopt;
    return connection;
}

QList<xcb_atom_t> internAtoms(xcb_connection_t *connection, const QList<QByteArray> &names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(size_t(names.size()));
    // The 0 lets the server create names it doesn't know yet. Cookies keep the order of the names,
    // so result i belongs to name i.
    for (const QByteArray &name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()));
    QList<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (const auto cookie : cookies) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.append(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

xcb_get_property_cookie_t requestProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    // Long enough for any stacking list or class name; the length counts 32-bit units.
    constexpr uint32_t maxLength = 1 << 20;
    // The first 0 keeps the property on the window after the read. Reading starts at offset 0 and
    // stops at 2^20 units, which is 4 MiB.
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLength);
}

Reply<xcb_get_property_reply_t> propertyReply(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    return reply;
}

QList<quint32> values32(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 32 || reply->type == XCB_ATOM_NONE)
        return {};
    // The length is in bytes, so 12 bytes are three items. Unlike Xlib, xcb packs format 32 as
    // true 32-bit values.
    const int count = xcb_get_property_value_length(reply) / 4;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
    return QList<quint32>(values, values + count);
}

QString wmClass(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 8)
        return {};
    const int length = xcb_get_property_value_length(reply);
    const auto *text = static_cast<const char *>(xcb_get_property_value(reply));
    // "instance\0class\0"; a property cut short after the instance has no class.
    const QByteArray value(text, length);
    // For "a\0B\0" the split is 1, the rest is "B\0", and cutting at its terminator leaves "B". A
    // missing final terminator is accepted.
    const qsizetype split = value.indexOf('\0');
    if (split < 0)
        return {};
    QByteArray className = value.mid(split + 1);
    if (const qsizetype end = className.indexOf('\0'); end >= 0)
        className.truncate(end);
    return QString::fromLatin1(className);
}

bool addEventMask(xcb_connection_t *connection, xcb_window_t window, uint32_t mask)
{
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error));
    std::free(error);
    if (!attributes)
        return false;
    // your_event_mask holds this connection's own selection, not that of other clients. When all
    // wanted bits are set, no request is sent.
    if ((attributes->your_event_mask & mask) == mask)
        return true;
    const uint32_t events = attributes->your_event_mask | mask;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
    // No reply is awaited here, so without the flush the change could sit in xcb's output buffer.
    xcb_flush(connection);
    return true;
}

Keymap::Keymap(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    m_firstKeycode = setup->min_keycode;
    // The count includes both ends: key codes 8 to 255 make 248. Both requests leave before the
    // first wait.
    const auto keyboardCookie =
        xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1));
    const auto modifierCookie = xcb_get_modifier_mapping(connection);

    const Reply<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(connection, keyboardCookie, nullptr));
    if (keyboard) {
        m_keysymsPerKeycode = keyboard->keysyms_per_keycode;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
        // A flat table with one row of m_keysymsPerKeycode entries per key code. Without a reply
        // the row length stays 0, which keycodes() checks before dividing.
        m_keysyms = QList<xcb_keysym_t>(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(keyboard.get()));
    }
    const Reply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, modifierCookie, nullptr));
    if (modifiers) {
        m_keycodesPerModifier = modifiers->keycodes_per_modifier;
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        m_modifierKeycodes =
            QList<xcb_keycode_t>(keycodes, keycodes + xcb_get_modifier_mapping_keycodes_length(modifiers.get()));
    }
}

QList<xcb_keycode_t> Keymap::keycodes(xcb_keysym_t keysym) const
{
    QList<xcb_keycode_t> found;
    if (m_keysymsPerKeycode <= 0)
        return found;
    for (qsizetype index = 0; index < m_keysyms.size(); ++index) {
        // The row number gives the key: with first code 8 and 7 columns, index 15 is in row 2, so
        // key code 10. A keysym in several columns of a row adds its key once.
        const auto keycode = xcb_keycode_t(m_firstKeycode + index / m_keysymsPerKeycode);
        if (m_keysyms.at(index) == keysym && !found.contains(keycode))
            found.append(keycode);
    }
    return found;
}

uint16_t Keymap::modifierMask(const QList<xcb_keysym_t> &keysyms) const
{
    QList<xcb_keycode_t> keys;
    for (const xcb_keysym_t keysym : keysyms)
        keys.append(keycodes(keysym));
    uint16_t mask = 0;
    for (qsizetype index = 0; index < m_modifierKeycodes.size(); ++index) {
        const xcb_keycode_t keycode = m_modifierKeycodes.at(index);
        // Key code 0 marks an unused slot. With 4 slots per modifier, index 13 falls in row 3 and
        // sets bit 3, which is Mod1.
        if (keycode != 0 && keys.contains(keycode))
            mask |= uint16_t(1u << (index / m_keycodesPerModifier));
    }
    return mask;
}

} // namespace X11
