/*
 * Tells whether another program's window fills a screen by asking the X server about the windows
 * there and passing the picture to FullscreenDetect::detect(). X11WindowList gathers a snapshot:
 * the window list, each window's properties and frame, the screens and the active window's class.
 * FullscreenObserver takes one on start(), on a repeating timer and soon after the window list
 * reports a change, then stores the result and signals what differs. The X event filter only asks
 * for a check; the snapshot is read later from the event loop. shouldHidePanels() combines the
 * stored result with the user's setting.
 */
#include "ui/input/fullscreen_observer.h"

#include "core/models/settings_keys.h"
#include "core/platform/log.h"
#include "ui/x11/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Every atom the window list reads, interned together once.
enum Atom {
    // These values index both atomNames() and Private::atoms, so a new atom must go at the same
    // position here and in the name list.
    ClientListStacking,
    CurrentDesktop,
    ActiveWindow,
    WmState,
    WmStateFullscreen,
    WmStateHidden,
    WmWindowType,
    WmDesktop,
    FrameExtents,
    WmClass,
    // The window types, in the window-type atoms' order below.
    TypeNormal,
    TypeDesktop,
    TypeDock,
    TypeToolbar,
    TypeMenu,
    TypeUtility,
    TypeSplash,
    TypeDialog,
    TypeDropdownMenu,
    TypePopupMenu,
    TypeTooltip,
    TypeNotification,
    TypeCombo,
    TypeDnd,
    AtomCount
};

const QList<QByteArray> &atomNames()
{
    static const QList<QByteArray> names{
        "_NET_CLIENT_LIST_STACKING",
        "_NET_CURRENT_DESKTOP",
        "_NET_ACTIVE_WINDOW",
        "_NET_WM_STATE",
        "_NET_WM_STATE_FULLSCREEN",
        "_NET_WM_STATE_HIDDEN",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_DESKTOP",
        "_NET_FRAME_EXTENTS",
        "WM_CLASS",
        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DESKTOP",
        "_NET_WM_WINDOW_TYPE_DOCK",
        "_NET_WM_WINDOW_TYPE_TOOLBAR",
        "_NET_WM_WINDOW_TYPE_MENU",
        "_NET_WM_WINDOW_TYPE_UTILITY",
        "_NET_WM_WINDOW_TYPE_SPLASH",
        "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_TOOLTIP",
        "_NET_WM_WINDOW_TYPE_NOTIFICATION",
        "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_WINDOW_TYPE_DND",
    };
    // Catches a name added or dropped on one side only, but not two names swapped; the order has
    // to be kept by hand.
    Q_ASSERT(names.size() == AtomCount);
    return names;
}

using FullscreenDetect::WindowType;

// The first type in the list that EWMH defines decides.
WindowType windowType(const QList<quint32> &types, const QList<xcb_atom_t> &atoms)
{
    // A window may list several types in order of preference, and types outside the known range
    // are passed over. With an unknown type first and _NET_WM_WINDOW_TYPE_DOCK second, the result
    // is Dock. An empty list, or one with no known type, counts as Normal.
    for (const quint32 type : types) {
        for (int atom = TypeNormal; atom <= TypeDnd; ++atom) {
            if (atoms.at(atom) != type)
                continue;
            switch (atom) {
            case TypeDesktop:
                return WindowType::Desktop;
            case TypeDock:
                return WindowType::Dock;
            case TypeMenu:
            case TypeDropdownMenu:
            case TypePopupMenu:
                return WindowType::Menu;
            case TypeTooltip:
                return WindowType::Tooltip;
            case TypeNotification:
                return WindowType::Notification;
            // Toolbar, utility, splash, dialog, combo and drag-and-drop windows are treated like
            // normal ones.
            default:
                return WindowType::Normal;
            }
        }
    }
    return WindowType::Normal;
}

// The requests for one window, all sent before any answer is read.
struct WindowRequests
{
    // Each cookie stands for a reply still on its way; describe() collects every one of them once,
    // including those whose window has vanished.
    xcb_window_t window;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t type;
    xcb_get_property_cookie_t desktop;
    xcb_get_property_cookie_t extents;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
};

// Waits for the reply to one cookie and gives an empty pointer when the request failed. Passing an
// error pointer makes xcb hand the error over here, instead of putting it in the event queue that
// Qt reads.
template<typename Reply, typename Cookie, typename Read>
X11::Reply<Reply> answer(xcb_connection_t *connection, Cookie cookie, Read read)
{
    xcb_generic_error_t *error = nullptr;
    X11::Reply<Reply> reply(read(connection, cookie, &error));
    std::free(error); // the window went away meanwhile
    return reply;
}

// Qt's top-level windows as the X server knows them.
QSet<quint32> ownWindows()
{
    QSet<quint32> windows;
    for (QWindow *window : QGuiApplication::allWindows()) {
        // winId() would create a native window for one that has none yet.
        if (window->handle())
            windows.insert(quint32(window->winId()));
    }
    return windows;
}

// Screens in X's own pixels: Qt keeps a screen's origin but scales its size.
QList<QRect> screenRects()
{
    QList<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // For example, a screen of 1280x720 at ratio 1.5 becomes 1920x1080 with its top-left
        // corner unchanged, which can be compared with window frames in X pixels.
        rects.append(
            QRect(geometry.topLeft(),
                  QSize(int(std::lround(geometry.width() * ratio)), int(std::lround(geometry.height() * ratio)))));
    }
    return rects;
}

} // namespace

// Holds the X side of the window list and is itself the native event filter, so it has to be
// removed from the application before it is destroyed.
struct X11WindowList::Private : public QAbstractNativeEventFilter
{
    std::optional<X11::Connection> x11;
    QList<xcb_atom_t> atoms;
    std::function<void()> changed;
    bool filtering = false;

    // Connects on first need and keeps the connection and atoms afterwards. A failure is not
    // remembered, so the next snapshot tries again.
    bool connect()
    {
        if (x11)
            return true;
        x11 = X11::qtConnection();
        if (!x11)
            return false;
        atoms = X11::internAtoms(x11->connection, atomNames());
        return true;
    }

    xcb_connection_t *connection() const { return x11->connection; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !changed)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit of the response type marks events sent by another client with SendEvent;
        // masking it off leaves the plain event number.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (property->window == x11->root &&
            (property->atom == atoms.at(CurrentDesktop) || property->atom == atoms.at(ActiveWindow)))
            changed();
        return false; // Qt watches root properties of its own
    }

    // Reads the answers to one window's requests.
    FullscreenDetect::WindowInfo describe(const WindowRequests &requests) const;
};

// Blocks until the answers for this window are in. A window that closed after the list was read
// yields no attributes and is therefore reported hidden, not as an error.
FullscreenDetect::WindowInfo X11WindowList::Private::describe(const WindowRequests &requests) const
{
    xcb_connection_t *const c = connection();
    FullscreenDetect::WindowInfo info;
    info.wmClass = X11::wmClass(X11::propertyReply(c, requests.wmClass).get());

    const QList<quint32> states = X11::values32(X11::propertyReply(c, requests.state).get());
    info.fullscreenState = states.contains(atoms.at(WmStateFullscreen));
    info.type = windowType(X11::values32(X11::propertyReply(c, requests.type).get()), atoms);
    // A window without this property keeps the default desktop of WindowInfo.
    if (const QList<quint32> desktop = X11::values32(X11::propertyReply(c, requests.desktop).get()); !desktop.isEmpty())
        info.desktop = desktop.first();
    const QList<quint32> extents = X11::values32(X11::propertyReply(c, requests.extents).get());

    const auto attributes =
        answer<xcb_get_window_attributes_reply_t>(c, requests.attributes, xcb_get_window_attributes_reply);
    const auto geometry = answer<xcb_get_geometry_reply_t>(c, requests.geometry, xcb_get_geometry_reply);
    const auto origin = answer<xcb_translate_coordinates_reply_t>(c, requests.origin, xcb_translate_coordinates_reply);
    info.hidden =
        !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || states.contains(atoms.at(WmStateHidden));
    // Without both replies the frame keeps its default value, since neither size nor position
    // alone can place the window.
    if (geometry && origin) {
        // The origin is inside the border; the frame extents lie outside it.
        const int border = geometry->border_width;
        int left = 0, right = 0, top = 0, bottom = 0;
        if (extents.size() == 4) {
            // The property holds unsigned 32-bit numbers set by another program; capping each at
            // 65535 keeps the conversion and the sums below within int.
            left = int(std::min<quint32>(extents.at(0), 0xffff));
            right = int(std::min<quint32>(extents.at(1), 0xffff));
            top = int(std::min<quint32>(extents.at(2), 0xffff));
            bottom = int(std::min<quint32>(extents.at(3), 0xffff));
        }
        // With the origin at (100, 130), no border, a size of 800x600 and extents of 5, 5, 30 and
        // 5, the frame starts at (95, 100) and measures 810x635.
        info.frame = QRect(origin->dst_x - border - left, origin->dst_y - border - top,
                           geometry->width + 2 * border + left + right, geometry->height + 2 * border + top + bottom);
    }
    return info;
}

X11WindowList::X11WindowList() : d(std::make_unique<Private>())
{ }

X11WindowList::~X11WindowList()
{
    // The window list may outlive the application object, and then there is nothing left to remove
    // the filter from.
    if (d->filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
}

// Works in two rounds, first the root window's properties and then all the windows at once, so the
// waiting does not grow by a round trip for each window.
FullscreenDetect::Snapshot X11WindowList::snapshot()
{
    FullscreenDetect::Snapshot snapshot;
    if (!d->connect())
        return snapshot;
    xcb_connection_t *const c = d->connection();
    const xcb_window_t root = d->x11->root;

    const auto stackingCookie = X11::requestProperty(c, root, d->atoms.at(ClientListStacking));
    const auto desktopCookie = X11::requestProperty(c, root, d->atoms.at(CurrentDesktop));
    const auto activeCookie = X11::requestProperty(c, root, d->atoms.at(ActiveWindow));
    const QList<quint32> stacking = X11::values32(X11::propertyReply(c, stackingCookie).get());
    if (const QList<quint32> desktop = X11::values32(X11::propertyReply(c, desktopCookie).get()); !desktop.isEmpty())
        snapshot.currentDesktop = desktop.first();
    const QList<quint32> active = X11::values32(X11::propertyReply(c, activeCookie).get());

    std::vector<WindowRequests> requests;
    requests.reserve(size_t(stacking.size()));
    for (const quint32 window : stacking) {
        requests.push_back(WindowRequests{
            window,
            X11::requestProperty(c, window, d->atoms.at(WmClass)),
            X11::requestProperty(c, window, d->atoms.at(WmState)),
            X11::requestProperty(c, window, d->atoms.at(WmWindowType)),
            X11::requestProperty(c, window, d->atoms.at(WmDesktop)),
            X11::requestProperty(c, window, d->atoms.at(FrameExtents)),
            xcb_get_window_attributes(c, window),
            xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, root, 0, 0),
        });
    }
    const bool hasActive = !active.isEmpty() && active.first() != XCB_WINDOW_NONE;
    // The active window is asked separately because it need not be in the stacking list. The blank
    // cookie is never read, as the same condition guards the reply.
    const auto activeClassCookie =
        hasActive ? X11::requestProperty(c, active.first(), d->atoms.at(WmClass)) : xcb_get_property_cookie_t{};

    const QSet<quint32> ours = ownWindows();
    for (const WindowRequests &window : requests) {
        FullscreenDetect::WindowInfo info = d->describe(window);
        info.ours = ours.contains(window.window);
        // Keeps the order of the window manager's list, which EWMH defines as bottom to top.
        snapshot.stacking.append(info);
    }
    if (hasActive)
        snapshot.activeClass = X11::wmClass(X11::propertyReply(c, activeClassCookie).get());
    snapshot.screens = screenRects();
    return snapshot;
}

void X11WindowList::watch(std::function<void()> changed)
{
    if (!d->connect()) {
        qCInfo(Log::launch()) << "no X11 connection: windows of other programs going full-screen cannot be seen";
        return;
    }
    // Set before the filter is installed, because the filter ignores events while there is no
    // callback.
    d->changed = std::move(changed);
    if (!d->filtering) {
        QCoreApplication::instance()->installNativeEventFilter(d.get());
        d->filtering = true;
    }
    // The X server reports property changes on the root window only to clients that selected them;
    // without this the filter would have nothing to see.
    X11::addEventMask(d->connection(), d->x11->root, XCB_EVENT_MASK_PROPERTY_CHANGE);
}

// The clock is kept by reference and must outlive the observer; the window list is owned.
FullscreenObserver::FullscreenObserver(Clock &clock, std::unique_ptr<WindowList> windows, QObject *parent)
    : QObject(parent), m_clock(clock), m_windows(std::move(windows))
{ }

FullscreenObserver::~FullscreenObserver()
{
    m_poll.cancel();
}

FullscreenObserver &FullscreenObserver::shared()
{
    static FullscreenObserver *const observer = // lives as long as the process
        new FullscreenObserver(Clock::system(), std::make_unique<X11WindowList>());
    return *observer;
}

void FullscreenObserver::start()
{
    recheck();
    if (!m_watching) {
        m_watching = true;
        m_windows->watch([this] { recheckSoon(); });
    }
    // Cancelling drops the pending poll, and the new generation stops a callback from the earlier
    // schedule: after a second start() the counter is 2, so a poll carrying 1 returns without
    // scheduling another.
    m_poll.cancel();
    schedulePoll(++m_generation);
}

bool FullscreenObserver::shouldHidePanels() const
{
    // The setting is read on each call, whereas the two flags date from the last check.
    // HideWhileMedia needs both flags, so a full-screen window that is not media leaves the panels
    // visible.
    switch (Prefs::value(SettingsKeys::fennerwhiskFullscreenBehavior())) {
    case FullscreenBehavior::Show:
        return false;
    case FullscreenBehavior::Hide:
        return m_anyAppFullscreen;
    case FullscreenBehavior::HideWhileMedia:
        return m_anyAppFullscreen && m_fullscreenIsMedia;
    }
    return false;
}

void FullscreenObserver::schedulePoll(quint64 generation)
{
    // A single shot that renews itself after its check, so the interval runs from the end of one
    // check and slow checks cannot pile up.
    m_poll = m_clock.singleShot(pollInterval, this, [this, generation] {
        if (generation != m_generation)
            return;
        recheck();
        schedulePoll(generation);
    });
}

void FullscreenObserver::recheckSoon()
{
    // Never inside the event that asked: a burst of changes costs one check.
    if (m_recheckPending)
        return;
    m_recheckPending = true;
    m_clock.singleShot(0ms, this, [this] {
        // Cleared before the check, so a change reported while it runs can queue another one.
        m_recheckPending = false;
        recheck();
    });
}

// Compares with the old values first, then stores both before emitting, so a slot on the first
// signal already reads the new media flag. Going from neither to a full-screen media window emits
// all three signals; a change of the media flag alone emits two.
void FullscreenObserver::recheck()
{
    const FullscreenDetect::Detection detection = FullscreenDetect::detect(m_windows->snapshot());
    const bool media = detection.isMedia;
    const bool fullscreenMoved = detection.found != m_anyAppFullscreen;
    const bool mediaMoved = media != m_fullscreenIsMedia;
    m_anyAppFullscreen = detection.found;
    m_fullscreenIsMedia = media;
    if (fullscreenMoved)
        Q_EMIT anyAppFullscreenChanged(m_anyAppFullscreen);
    if (mediaMoved)
        Q_EMIT fullscreenIsMediaChanged(m_fullscreenIsMedia);
    if (fullscreenMoved || mediaMoved)
        Q_EMIT fullscreenChanged();
}
