#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

// Small helpers over an xcb connection for every part that speaks to the X server itself (the
// input layer, the tray's presence): Qt's own connection, interned atoms, typed property reads
// and the keyboard mapping. Every reading helper comes in two halves, a request that
// returns a cookie and a reply, so that callers can send all their requests before waiting
// for the first answer.
namespace X11 {

struct Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
};

// The connection Qt drew its windows over, with the root window of its screen; nothing when
// the application does not run on X (a Wayland session, the offscreen platform).
std::optional<Connection> qtConnection();

// The root window of the screen that DISPLAY names, on any connection.
xcb_window_t defaultRoot(xcb_connection_t *connection);

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
// An xcb reply, which the caller must free.
template<typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// One round trip for all names: every request is sent before the first reply is read. A
// name the server refuses gives XCB_ATOM_NONE in its place.
QList<xcb_atom_t> internAtoms(xcb_connection_t *connection, const QList<QByteArray> &names);

// Asks for the whole of a property, of any type.
xcb_get_property_cookie_t requestProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property);
// The answer; nothing when the window has gone (the error is consumed, not reported).
Reply<xcb_get_property_reply_t> propertyReply(xcb_connection_t *connection, xcb_get_property_cookie_t cookie);

// The items of a 32-bit property (CARDINAL, ATOM or WINDOW); empty when unset or of another
// format.
QList<quint32> values32(const xcb_get_property_reply_t *reply);
// The class half of a WM_CLASS property: the second of its two strings.
QString wmClass(const xcb_get_property_reply_t *reply);

// Adds `mask` to the events this connection selects on `window`, keeping every event that
// is already selected: selecting replaces the whole mask, and Qt relies on its own bits.
bool addEventMask(xcb_connection_t *connection, xcb_window_t window, uint32_t mask);

// The keyboard and modifier mappings, read in one round trip.
class Keymap
{
public:
    explicit Keymap(xcb_connection_t *connection);

    // The key codes whose mapping holds `keysym` in any column.
    QList<xcb_keycode_t> keycodes(xcb_keysym_t keysym) const;
    // The modifier bits that any key holding one of `keysyms` sets (Alt_L to Mod1, say); 0
    // when no such key is a modifier.
    uint16_t modifierMask(const QList<xcb_keysym_t> &keysyms) const;

private:
    xcb_keycode_t m_firstKeycode = 0;
    int m_keysymsPerKeycode = 0;
    QList<xcb_keysym_t> m_keysyms;
    int m_keycodesPerModifier = 0;
    QList<xcb_keycode_t> m_modifierKeycodes; // eight rows: Shift, Lock, Control, Mod1 to Mod5
};

} // namespace X11
