// The X connection helpers against a real X server: what they read back is what another client
// wrote, and what they change leaves everything else as it was.
#include "ui/x11/x11_connection.h"

#include "x11_client.h"

#include <QRect>

using namespace Qt::StringLiterals;

namespace {

using X11ConnectionTest = X11Test;

TEST_F(X11ConnectionTest, QtsConnectionComesWithTheRootOfItsScreen)
{
    const std::optional<X11::Connection> x11 = X11::qtConnection();
    ASSERT_TRUE(x11);
    X11Client other;
    EXPECT_EQ(x11->root, other.root());
}

TEST_F(X11ConnectionTest, AtomsKeepTheOrderOfTheirNames)
{
    X11Client other;
    // WM_CLASS is predefined by the protocol with a fixed number, while the other two get theirs
    // from the server at run time. Atoms are shared by all clients of a server, so the second
    // connection must get the same numbers for the same names.
    const QList<xcb_atom_t> atoms =
        X11::internAtoms(X11::qtConnection()->connection, {"WM_CLASS", "_FENNERWHISK_TEST", "_NET_WM_STATE"});
    ASSERT_EQ(atoms.size(), 3);
    EXPECT_EQ(atoms[0], xcb_atom_t(XCB_ATOM_WM_CLASS));
    EXPECT_EQ(atoms[1], other.atom("_FENNERWHISK_TEST"));
    EXPECT_EQ(atoms[2], other.atom("_NET_WM_STATE"));
}

// One property as raw bytes, with what each of the two readers must make of it. Both readers run
// on every case, so a string case expects no 32-bit values and the cardinals case expects an empty
// class.
struct PropertyCase
{
    const char *name;
    QByteArray value; // as another program wrote it
    // Bits per item, which also decides how the byte count is turned into a length for the
    // request.
    uint8_t format;
    QString wmClass;
    QList<quint32> values32;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of a dump of the struct's bytes.
void PrintTo(const PropertyCase &c, std::ostream *os)
{
    *os << c.name;
}

class X11PropertyTest : public X11Test, public testing::WithParamInterface<PropertyCase>
{ };

// Whatever another program put in a property is read without overrunning it.
TEST_P(X11PropertyTest, ReadsWhatAnotherProgramWrote)
{
    const PropertyCase &c = GetParam();
    X11Client other;
    const xcb_window_t window = other.createWindow(QRect(0, 0, 10, 10), "Probe");
    const xcb_atom_t property = other.atom("_FENNERWHISK_TEST");
    // The length is in items: 7 bytes at format 8 make 7, 8 bytes at format 32 make 2. The type is
    // STRING even for the cardinals case, so values32() has to deliver {1, 2} without the type
    // being CARDINAL.
    xcb_change_property(other.connection(), XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, c.format,
                        uint32_t(c.value.size() / (c.format / 8)), c.value.constData());
    // The read below goes over Qt's connection and could otherwise overtake the write.
    other.sync();

    xcb_connection_t *connection = X11::qtConnection()->connection;
    const X11::Reply<xcb_get_property_reply_t> reply =
        X11::propertyReply(connection, X11::requestProperty(connection, window, property));
    ASSERT_TRUE(reply);
    EXPECT_EQ(X11::wmClass(reply.get()), c.wmClass);
    EXPECT_EQ(X11::values32(reply.get()), c.values32);
}

// The explicit sizes keep the embedded NULs, since QByteArray would otherwise stop at the first
// one. "\1\0\0\0" is 1 in little-endian order. The names become part of the test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, X11PropertyTest,
                         testing::Values(PropertyCase{"wmClass", QByteArray("vlc\0VLC\0", 8), 8, u"VLC"_s, {}},
                                         PropertyCase{"classWithoutItsNul", QByteArray("vlc\0VLC", 7), 8, u"VLC"_s, {}},
                                         PropertyCase{"instanceOnly", QByteArray("vlc\0", 4), 8, u""_s, {}},
                                         PropertyCase{"noNulAtAll", QByteArray("vlc"), 8, u""_s, {}},
                                         PropertyCase{"empty", QByteArray(), 8, u""_s, {}},
                                         PropertyCase{
                                             "cardinals", QByteArray("\1\0\0\0\2\0\0\0", 8), 32, u""_s, {1, 2}}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(X11ConnectionTest, APropertyOfAWindowThatWentIsNothing)
{
    X11Client other;
    const xcb_window_t window = other.createWindow(QRect(0, 0, 10, 10), "Gone");
    xcb_destroy_window(other.connection(), window);
    other.sync();
    xcb_connection_t *connection = X11::qtConnection()->connection;
    // The server answers a request for a destroyed window with an error instead of a reply, which
    // must come back as an empty result.
    EXPECT_FALSE(X11::propertyReply(connection, X11::requestProperty(connection, window, XCB_ATOM_WM_CLASS)));
}

// Selecting replaces a connection's whole mask; adding keeps what was selected before.
TEST_F(X11ConnectionTest, AddingEventsKeepsTheOnesSelected)
{
    X11Client other;
    const xcb_window_t window = other.createWindow(QRect(0, 0, 10, 10), "Mask");
    xcb_connection_t *connection = X11::qtConnection()->connection;
    const uint32_t before = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The server keeps a separate event mask per client and window, so this is set through Qt's
    // connection, the same one that addEventMask() gets.
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &before);
    ASSERT_TRUE(X11::addEventMask(connection, window, XCB_EVENT_MASK_PROPERTY_CHANGE));
    const X11::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    ASSERT_TRUE(attributes);
    // your_event_mask covers only the asking connection, so what other clients selected on the
    // window cannot disturb the comparison.
    EXPECT_EQ(attributes->your_event_mask, before | XCB_EVENT_MASK_PROPERTY_CHANGE);

    xcb_destroy_window(other.connection(), window);
    other.sync();
    // With the window gone there is no mask to extend, and the call must report that by returning
    // false.
    EXPECT_FALSE(X11::addEventMask(connection, window, XCB_EVENT_MASK_PROPERTY_CHANGE));
}

// The expected masks rely on the server's keymap having left Control on the Control modifier and
// left Alt on Mod1, the same pair grabHotkey() uses. A plain letter is bound to no modifier, so
// its mask is 0.
TEST_F(X11ConnectionTest, KeymapFindsKeysAndTheirModifiers)
{
    constexpr xcb_keysym_t letterT = 0x74;
    constexpr xcb_keysym_t controlL = 0xffe3;
    constexpr xcb_keysym_t altL = 0xffe9;
    const X11::Keymap keymap(X11::qtConnection()->connection);
    EXPECT_FALSE(keymap.keycodes(letterT).isEmpty());
    EXPECT_EQ(keymap.modifierMask({controlL}), XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(keymap.modifierMask({altL}), XCB_MOD_MASK_1);
    EXPECT_EQ(keymap.modifierMask({letterT}), 0);
}

} // namespace
