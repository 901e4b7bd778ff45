#include "ui/input/global_hotkey.h"

#include "core/platform/log.h"
#include "ui/x11/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

GlobalHotkey::GlobalHotkey(Action onToggle, QObject *parent) : QObject(parent), m_onToggle(std::move(onToggle))
{ }

GlobalHotkey::~GlobalHotkey() = default;

void GlobalHotkey::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

void GlobalHotkey::toggleSoon()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_onToggle)
                m_onToggle();
        },
        Qt::QueuedConnection);
}

namespace {

// Keysyms, from the X protocol's keysym table.
constexpr xcb_keysym_t keysymLowerT = 0x74;
constexpr xcb_keysym_t keysymUpperT = 0x54;
constexpr xcb_keysym_t keysymAltL = 0xffe9;
constexpr xcb_keysym_t keysymAltR = 0xffea;
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr uint8_t badAccess = 10;
// Shift, Lock, Control and Mod1 to Mod5: the bits a passive grab compares.
constexpr uint16_t modifierBits = 0xff;

// Ctrl+Alt+T as a passive grab on the root window. The X server matches modifiers exactly, so
// the combination is grabbed once more for each of Caps Lock, Num Lock and both, or it would
// stop working whenever a lock is on.
class X11GlobalHotkey final : public GlobalHotkey, private QAbstractNativeEventFilter
{
public:
    explicit X11GlobalHotkey(Action onToggle) : GlobalHotkey(std::move(onToggle), nullptr) { }

    ~X11GlobalHotkey() override { release(); }

    void enable() override
    {
        if (status() == Status::Registered)
            return;
        const std::optional<X11::Connection> x11 = X11::qtConnection();
        if (!x11) {
            becomeUnavailable("no X11 connection");
            return;
        }
        const X11::Keymap keymap(x11->connection);
        QList<xcb_keycode_t> keycodes = keymap.keycodes(keysymLowerT);
        for (const xcb_keycode_t keycode : keymap.keycodes(keysymUpperT)) {
            if (!keycodes.contains(keycode))
                keycodes.append(keycode);
        }
        if (keycodes.isEmpty()) {
            becomeUnavailable("no key of the keyboard types T");
            return;
        }
        uint16_t alt = keymap.modifierMask({keysymAltL, keysymAltR});
        if (alt == 0)
            alt = XCB_MOD_MASK_1;
        m_combination = uint16_t(XCB_MOD_MASK_CONTROL | alt);
        m_locks = uint16_t(XCB_MOD_MASK_LOCK | keymap.modifierMask({keysymNumLock}));
        grab(*x11, keycodes);
    }

    void disable() override
    {
        release();
        setStatus(Status::Off);
    }

private:
    struct Grab
    {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    void becomeUnavailable(const char *why)
    {
        if (status() != Status::Unavailable)
            qCInfo(Log::launch()).nospace() << "global hotkey Ctrl+Alt+T unavailable (" << why
                                            << "); bind a desktop shortcut to \"fennerwhisk --toggle\" instead";
        setStatus(Status::Unavailable);
    }

    // Every combination of the lock bits, the plain combination first.
    QList<uint16_t> variants() const
    {
        QList<uint16_t> variants;
        for (uint16_t locks = 0;; locks = uint16_t((locks - m_locks) & m_locks)) {
            variants.append(uint16_t(m_combination | locks));
            if (locks == m_locks)
                break;
        }
        return variants;
    }

    void grab(const X11::Connection &x11, const QList<xcb_keycode_t> &keycodes)
    {
        xcb_connection_t *const c = x11.connection;
        m_connection = x11;
        // All grabs go out before the first check waits for an answer.
        std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
        for (const xcb_keycode_t keycode : keycodes) {
            for (const uint16_t modifiers : variants()) {
                requests.emplace_back(
                    Grab{keycode, modifiers},
                    xcb_grab_key_checked(c, 0, x11.root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
        bool taken = false;
        bool failed = false;
        for (const auto &[grab, cookie] : requests) {
            xcb_generic_error_t *const error = xcb_request_check(c, cookie);
            if (!error) {
                m_grabs.append(grab);
                continue;
            }
            if (error->error_code == badAccess)
                taken = true;
            else
                failed = true;
            std::free(error);
        }
        if (taken || failed) {
            // Half a hotkey, working only with some lock on, would puzzle more than none.
            release();
            if (taken && status() != Status::Taken)
                qCWarning(Log::launch())
                    << "global hotkey Ctrl+Alt+T is taken by another program; it stays off until that one lets go";
            if (taken)
                setStatus(Status::Taken);
            else
                becomeUnavailable("the X server refused the key grab");
            return;
        }
        m_held = false;
        QCoreApplication::instance()->installNativeEventFilter(this);
        setStatus(Status::Registered);
    }

    void release()
    {
        // The connection goes with the application object; so do the grabs.
        if (m_connection && QCoreApplication::instance()) {
            for (const Grab &grab : std::as_const(m_grabs))
                xcb_ungrab_key(m_connection->connection, grab.keycode, m_connection->root, grab.modifiers);
            // A round trip, not just a flush: once off, the keys are free for the next program
            // that asks, even one whose request reaches the server first.
            std::free(xcb_get_input_focus_reply(m_connection->connection, xcb_get_input_focus(m_connection->connection),
                                                nullptr));
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
        m_grabs.clear();
        m_connection.reset();
    }

    // A grabbed key is reported to the root window; the same key typed into one of our own
    // windows is reported to that window and is none of the hotkey's business.
    bool ours(const xcb_key_press_event_t &key) const
    {
        return key.event == m_connection->root &&
            std::any_of(m_grabs.cbegin(), m_grabs.cend(),
                        [&key](const Grab &grab) { return grab.keycode == key.detail; });
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !m_connection)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        const auto *key = static_cast<const xcb_key_press_event_t *>(message);
        if (!ours(*key))
            return false;
        if (type == XCB_KEY_RELEASE) {
            m_held = false;
            m_lastRelease = key->time;
            return true;
        }
        if ((key->state & modifierBits & ~m_locks) != m_combination)
            return false;
        // Auto-repeat: either presses without a release between (when repeats are detectable)
        // or a release and a press with the same time stamp.
        const bool repeat = m_held || (m_lastRelease && *m_lastRelease == key->time);
        m_held = true;
        if (!repeat)
            toggleSoon();
        return true;
    }

    std::optional<X11::Connection> m_connection; // set while the keys are grabbed
    QList<Grab> m_grabs;
    uint16_t m_combination = 0;
    uint16_t m_locks = 0;
    bool m_held = false;
    std::optional<xcb_timestamp_t> m_lastRelease;
};

} // namespace

std::unique_ptr<GlobalHotkey> GlobalHotkey::create(Action onToggle)
{
    return std::make_unique<X11GlobalHotkey>(std::move(onToggle));
}

namespace ToggleRequest {

QString serviceName()
{
    return u"com.caldrumwerk.fennerwhisk"_s;
}

QString objectPath()
{
    return u"/com/caldrumwerk/fennerwhisk"_s;
}

QString interfaceName()
{
    return u"com.caldrumwerk.fennerwhisk"_s;
}

QCommandLineOption option()
{
    return QCommandLineOption(u"toggle"_s, u"Open or close the drop-down panel of the running Fennerwhisk."_s);
}

QString send(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return u"Couldn't reach Fennerwhisk: no D-Bus session bus."_s;
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(), u"Toggle"_s);
    constexpr int timeoutMs = 5000;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    if (reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown"_s)
        return u"Fennerwhisk is not running."_s;
    return u"Couldn't reach Fennerwhisk: "_s + reply.errorMessage();
}

int run()
{
    const QString message = send(QDBusConnection::sessionBus());
    if (message.isEmpty())
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

} // namespace ToggleRequest

ToggleService::ToggleService(std::function<void()> onToggle, QObject *parent)
    : QObject(parent), m_onToggle(std::move(onToggle))
{ }

bool ToggleService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(ToggleRequest::objectPath(), this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus.registerService(ToggleRequest::serviceName())) {
        bus.unregisterObject(ToggleRequest::objectPath());
        return false;
    }
    return true;
}

void ToggleService::Toggle()
{
    if (m_onToggle)
        m_onToggle();
}
