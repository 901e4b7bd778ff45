#include "ui/menubar/tray_presence.h"

#include "ui/x11/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <xcb/xfixes.h>

#include <cstdlib>

namespace {

class FixedTrayPresence final : public TrayPresence
{
public:
    explicit FixedTrayPresence(bool available) : m_available(available) { }
    bool isAvailable() const override { return m_available; }

private:
    const bool m_available;
};

// The screen DISPLAY names; trays are per screen.
int screenNumber()
{
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        return 0;
    std::free(host);
    return screen;
}

// Follows "_NET_SYSTEM_TRAY_S<screen>" through XFixes, which reports a new owner, an owner
// giving the selection up, and an owner's window or connection going away alike.
class X11TrayPresence final : public TrayPresence, public QAbstractNativeEventFilter
{
public:
    X11TrayPresence(X11::Connection x11, xcb_atom_t selection, uint8_t firstEvent)
        : m_x11(x11), m_selection(selection), m_notifyEvent(uint8_t(firstEvent + XCB_XFIXES_SELECTION_NOTIFY))
    {
        select(XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
               XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
               XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // Asked after selecting, so that no change falls between the answer and the events.
        const X11::Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            m_x11.connection, xcb_get_selection_owner(m_x11.connection, m_selection), nullptr));
        m_available = owner && owner->owner != XCB_WINDOW_NONE;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11TrayPresence() override
    {
        // Gone with the application object, the connection is gone too, and with it what it
        // selected.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        app->removeNativeEventFilter(this);
        if (const std::optional<X11::Connection> x11 = X11::qtConnection(); x11 && x11->connection == m_x11.connection)
            select(0);
    }

    bool isAvailable() const override { return m_available; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != m_notifyEvent)
            return false;
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (notify->selection != m_selection)
            return false;
        const bool available =
            notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_WINDOW_NONE;
        // Told from the event loop: the listeners make and drop windows on this connection,
        // and Qt's own tray tracking sees the same change in the events that follow.
        QMetaObject::invokeMethod(
            this, [this, available] { update(available); }, Qt::QueuedConnection);
        return false; // Qt follows selections of its own
    }

private:
    void select(uint32_t mask)
    {
        xcb_xfixes_select_selection_input(m_x11.connection, m_x11.root, m_selection, mask);
        xcb_flush(m_x11.connection);
    }

    void update(bool available)
    {
        if (available == m_available)
            return;
        m_available = available;
        Q_EMIT availabilityChanged(available);
    }

    const X11::Connection m_x11;
    const xcb_atom_t m_selection;
    const uint8_t m_notifyEvent;
    bool m_available = false;
};

std::unique_ptr<TrayPresence> x11Presence()
{
    const std::optional<X11::Connection> x11 = X11::qtConnection();
    if (!x11)
        return nullptr;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(x11->connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return nullptr;
    // Qt has agreed on a version over this connection already, asking for the newest these
    // headers know; the server records the version of the last query, so asking for less would
    // lower Qt's. Asking for the same gets the version in force. Selection events need XFixes 2.
    xcb_generic_error_t *error = nullptr;
    const X11::Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        x11->connection, xcb_xfixes_query_version(x11->connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        &error));
    std::free(error);
    if (!version || version->major_version < 2)
        return nullptr;
    const QList<xcb_atom_t> atoms =
        X11::internAtoms(x11->connection, {"_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber())});
    if (atoms.value(0, XCB_ATOM_NONE) == XCB_ATOM_NONE)
        return nullptr;
    return std::make_unique<X11TrayPresence>(*x11, atoms.first(), xfixes->first_event);
}

} // namespace

std::unique_ptr<TrayPresence> TrayPresence::forDesktop()
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    std::unique_ptr<TrayPresence> x11 = x11Presence();
    // A tray that Qt reaches over D-Bus (a StatusNotifier host) holds no X selection; Qt
    // settles on it once, so the pins stay there.
    if (x11 && (x11->isAvailable() || !available))
        return x11;
    return std::make_unique<FixedTrayPresence>(available);
}
