/*
 * Works out whether the hotkey and the four-finger tap can work, and holds the warnings and texts
 * for them. Both switches live in the settings store; the setters only write there, and the
 * observations made in the constructor lead back to rebuild(), which computes both warnings afresh
 * and emits changed(). A new status of the hotkey takes the same path. Readability of a touchpad
 * is found by opening the event devices and asking libevdev what they support. The hotkey must be
 * handed in before a platform is made from it, since the platform copies the pointer.
 */
#include "ui/settings/controls/controls_pane_model.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"
#include "ui/input/four_finger_tap.h"

#include <QDir>
#include <QFile>

#include <libevdev/libevdev.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A QPointer turns null when the hotkey is destroyed, so a pane opened after that finds no hotkey
// instead of a dangling pointer.
QPointer<GlobalHotkey> &shellHotkey()
{
    static QPointer<GlobalHotkey> hotkey;
    return hotkey;
}

// The devices the tap listens to: touchpads (pointers or clickpads) that track touches in
// slots and can tell four fingers.
bool countsFourFingers(const libevdev *device)
{
    return (libevdev_has_property(device, INPUT_PROP_POINTER) || libevdev_has_property(device, INPUT_PROP_BUTTONPAD)) &&
        libevdev_has_event_code(device, EV_ABS, ABS_MT_SLOT) &&
        libevdev_has_event_code(device, EV_KEY, BTN_TOOL_QUADTAP);
}

} // namespace

ControlsPaneModel::Platform ControlsPaneModel::systemPlatform()
{
    // A tap listener that is already running answers the question by itself, so the devices are
    // opened only when it is not. The hotkey is the one known at this moment; a later
    // setShellHotkey() does not reach a platform already made.
    return Platform{shellHotkey(), [] { return FourFingerTap::shared().running() || canReadTouchpad(); }, [] {}};
}

void ControlsPaneModel::setShellHotkey(GlobalHotkey *hotkey)
{
    shellHotkey() = hotkey;
}

bool ControlsPaneModel::canReadTouchpad(const QString &folder)
{
    const QDir devices(folder);
    // Event devices are character devices, not regular files, and QDir lists those only with
    // QDir::System; without it the list would be empty and no touchpad would ever be found.
    const QStringList names =
        devices.entryList({u"event*"_s}, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        // O_NONBLOCK keeps the probe from waiting on a device, and O_CLOEXEC keeps the descriptor
        // out of programs started meanwhile. A device the user may not open is skipped, so missing
        // permission ends in the same false as having no touchpad.
        const int fd = ::open(QFile::encodeName(devices.filePath(name)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        libevdev *device = nullptr;
        // The capabilities are asked for only after libevdev has accepted the descriptor. On
        // failure the pointer stays null, which libevdev_free() accepts.
        const bool touchpad = libevdev_new_from_fd(fd, &device) == 0 && countsFourFingers(device);
        // Freeing the libevdev device does not close the descriptor, so it is closed separately,
        // and before the early return, so that no path leaks it.
        libevdev_free(device);
        ::close(fd);
        if (touchpad)
            return true;
    }
    return false;
}

ControlsPaneModel::ControlsPaneModel(Platform platform, QObject *parent)
    : QObject(parent), m_platform(std::move(platform))
{
    using namespace SettingsKeys;
    m_hotkeyObservation =
        Prefs::observe(fennerwhiskHotkeyEnabled(), {}, [this](const Prefs::KeyChange<bool> &) { rebuild(); });
    m_tapObservation =
        Prefs::observe(fennerwhiskFourFingerTapEnabled(), {}, [this](const Prefs::KeyChange<bool> &change) {
            // Only a real change counts as turning the tap on or off; a report with equal values
            // just rebuilds. The access request comes before rebuild(), so the warning is worked
            // out from what can be read after the request.
            if (change.newValue != change.oldValue)
                tapChanged(change.newValue);
            rebuild();
        });
    if (m_platform.hotkey)
        connect(m_platform.hotkey.data(), &GlobalHotkey::statusChanged, this, &ControlsPaneModel::rebuild);
    rebuild();
}

ControlsPaneModel::~ControlsPaneModel()
{
    // End the observations first: nothing may call into a model that is going.
    m_tapObservation.reset();
    m_hotkeyObservation.reset();
}

bool ControlsPaneModel::hotkeyEnabled() const
{
    return Prefs::value(SettingsKeys::fennerwhiskHotkeyEnabled());
}

// It is const because no member is touched here: the model's own state follows when the
// observation of the key calls rebuild().
void ControlsPaneModel::setHotkeyEnabled(bool on) const
{
    Prefs::setValue(SettingsKeys::fennerwhiskHotkeyEnabled(), on);
}

bool ControlsPaneModel::fourFingerEnabled() const
{
    return Prefs::value(SettingsKeys::fennerwhiskFourFingerTapEnabled());
}

void ControlsPaneModel::setFourFingerEnabled(bool on) const
{
    Prefs::setValue(SettingsKeys::fennerwhiskFourFingerTapEnabled(), on);
}

void ControlsPaneModel::rebuild()
{
    // The touchpads are looked at only while the tap is on.
    m_tapWarning = fourFingerEnabled() && !(m_platform.touchpadReadable && m_platform.touchpadReadable());

    // Clearing first makes an empty text the default: it stays empty with the switch off, with no
    // hotkey, and for the Off and Registered states below.
    m_hotkeyProblem.clear();
    if (hotkeyEnabled() && m_platform.hotkey) {
        switch (m_platform.hotkey->status()) {
        case GlobalHotkey::Status::Taken:
            m_hotkeyProblem = hotkeyTakenText();
            break;
        case GlobalHotkey::Status::Unavailable:
            m_hotkeyProblem = hotkeyUnavailableText();
            break;
        case GlobalHotkey::Status::Off:
        case GlobalHotkey::Status::Registered:
            break;
        }
    }
    // Emitted after both warnings are settled, and also when neither differs from before, so
    // listeners should be cheap to run again.
    Q_EMIT changed();
}

void ControlsPaneModel::tapChanged(bool on)
{
    if (!on)
        return;
    // A platform without a readability function counts as unreadable, as in rebuild(), so access
    // is still requested when that function exists.
    if (m_platform.touchpadReadable && m_platform.touchpadReadable())
        return;
    if (m_platform.requestTouchpadAccess)
        m_platform.requestTouchpadAccess();
}

QString ControlsPaneModel::keyboardHeader()
{
    return u"Keyboard"_s;
}

QString ControlsPaneModel::hotkeyTitle()
{
    return u"Global hotkey ("_s + u"Ctrl+Alt+T"_s + u")"_s;
}

QString ControlsPaneModel::hotkeyCaption()
{
    return u"Press it anywhere to show or hide the expanded panel. It stays open until you toggle it again."_s;
}

QString ControlsPaneModel::keyboardFooter()
{
    return u"A system-wide shortcut — no permission required."_s;
}

QString ControlsPaneModel::trackpadHeader()
{
    return u"Touchpad"_s;
}

QString ControlsPaneModel::tapTitle()
{
    return u"4-finger tap"_s;
}

QString ControlsPaneModel::tapCaption()
{
    return u"Tap (don't swipe) four fingers on the touchpad to show or hide the expanded panel."_s;
}

QString ControlsPaneModel::tapWarning()
{
    return u"Fennerwhisk can't read a touchpad. Add your user to the \"input\" group, then log in again, for the tap "
           "to work."_s;
}

QString ControlsPaneModel::trackpadFooter()
{
    return u"Reads the touchpad directly — requires membership of the \"input\" group."_s;
}

QString ControlsPaneModel::hotkeyTakenText()
{
    return u"Another program already uses Ctrl+Alt+T, so the hotkey is off. Free it in the desktop's keyboard "
           "shortcuts, or bind a shortcut of your own to \"fennerwhisk --toggle\"."_s;
}

QString ControlsPaneModel::hotkeyUnavailableText()
{
    return u"This desktop doesn't give global keys to programs. Bind a desktop shortcut to \"fennerwhisk --toggle\" "
           "instead."_s;
}
