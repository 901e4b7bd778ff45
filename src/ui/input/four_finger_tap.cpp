/*
 * Watches touchpads through libevdev and runs the toggle handler when the recogniser reports a
 * tap. start() opens the event devices, keeps those that can report four fingers and gives each a
 * socket notifier. When a device has data, read() drains it, passing events to the frame builder
 * and finished frames to the recogniser. Each Touchpad owns its descriptor and device, and an
 * empty list goes with not running: stop() and the loss of the last device both end there.
 */
#include "ui/input/four_finger_tap.h"

#include "core/platform/log.h"
#include "core/platform/number_format.h"
#include "core/services/tap_recogniser.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

#include <libevdev/libevdev.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

FourFingerTap::FourFingerTap(QObject *parent) : QObject(parent)
{ }

FourFingerTap::~FourFingerTap() = default;

FourFingerTap &FourFingerTap::shared()
{
    // The static is a pointer, so no destructor runs at process exit, when Qt may already be gone.
    static FourFingerTap *const tap = new EvdevFourFingerTap(); // lives as long as the process
    return *tap;
}

void FourFingerTap::setRunning(bool running)
{
    if (running == m_running)
        return;
    // Stored before the signal, so a listener that acts on it meets the new state; a repeated
    // value emits nothing.
    m_running = running;
    Q_EMIT runningChanged(running);
}

void FourFingerTap::toggleSoon()
{
    // Queued because the handler may call stop(), which would free the touchpad that read() is
    // still looping over. Qt drops the call if this object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_onToggle)
                m_onToggle();
        },
        Qt::QueuedConnection);
}

struct EvdevFourFingerTap::Touchpad
{
    QString path;
    int fd = -1;
    libevdev *device = nullptr;
    QPointer<QSocketNotifier> notifier;
    TouchpadFrames frames;
    TapRecogniser recogniser;

    Touchpad(QString devicePath, int descriptor, libevdev *evdev)
        : path(std::move(devicePath)), fd(descriptor), device(evdev)
    { }
    ~Touchpad()
    {
        // Later, not now: this may run inside the notifier's own signal.
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        // The device goes before the descriptor it was made from; libevdev_free() does not close
        // the descriptor itself.
        libevdev_free(device);
        ::close(fd);
    }
    Q_DISABLE_COPY_MOVE(Touchpad)
};

namespace {

// A touchpad (a pointer, or a clickpad) that tracks touches in slots and can tell four fingers.
bool countsFourFingers(const libevdev *device)
{
    return (libevdev_has_property(device, INPUT_PROP_POINTER) || libevdev_has_property(device, INPUT_PROP_BUTTONPAD)) &&
        libevdev_has_event_code(device, EV_ABS, ABS_MT_SLOT) &&
        libevdev_has_event_code(device, EV_KEY, BTN_TOOL_QUADTAP);
}

TouchpadFrames::Event frameEvent(const input_event &event)
{
    // Seconds and microseconds become one number of seconds: 12 s and 500000 µs give 12.5.
    return TouchpadFrames::Event{event.type, event.code, event.value,
                                 double(event.input_event_sec) + double(event.input_event_usec) / 1e6};
}

// Brings the frames up to the state the device had when it was opened.
void seed(TouchpadFrames &frames, const libevdev *device)
{
    for (const quint16 tool : TouchpadFrames::fingerTools) {
        if (libevdev_get_event_value(device, EV_KEY, tool) != 0)
            frames.feed({EV_KEY, tool, 1, 0});
    }
    for (int slot = 0; slot < libevdev_get_num_slots(device); ++slot) {
        const int tracking = libevdev_get_slot_value(device, unsigned(slot), ABS_MT_TRACKING_ID);
        // A tracking id of -1 marks an empty slot; zero is a valid id.
        if (tracking >= 0) {
            frames.feed({EV_ABS, ABS_MT_SLOT, slot, 0});
            frames.feed({EV_ABS, ABS_MT_TRACKING_ID, tracking, 0});
        }
    }
    // The kernel reports a slot only when it changes, so the frames must end on the device's
    // current slot. Otherwise the next touch event would be booked to the last slot fed above.
    frames.feed({EV_ABS, ABS_MT_SLOT, libevdev_get_current_slot(device), 0});
    // Fingers already down: the contact began before we could see it.
    if (frames.fingers() > 0)
        frames.markDropped();
}

} // namespace

EvdevFourFingerTap::EvdevFourFingerTap(QString devicesFolder, QObject *parent)
    : FourFingerTap(parent), m_devicesFolder(std::move(devicesFolder))
{ }

// Defined here, where Touchpad is a complete type, because destroying the list deletes its
// elements. It emits no runningChanged().
EvdevFourFingerTap::~EvdevFourFingerTap() = default;

void EvdevFourFingerTap::start()
{
    if (running())
        return;
    int unreadable = 0;
    const QDir folder(m_devicesFolder);
    // QDir::System is needed because device nodes are not regular files and would otherwise be
    // left out.
    const QStringList names =
        folder.entryList({u"event*"_s}, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        // O_NONBLOCK makes an empty queue answer -EAGAIN, which is how read() knows it is
        // finished; a blocking descriptor would hang the event loop there.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM)
                ++unreadable;
            continue;
        }
        libevdev *device = nullptr;
        // Nothing owns the descriptor yet, so a failure closes it by hand. The :: selects the
        // system call rather than the member close().
        if (libevdev_new_from_fd(fd, &device) < 0) {
            ::close(fd);
            continue;
        }
        // From here the Touchpad frees the device and descriptor, also when the next check skips
        // it.
        auto touchpad = std::make_unique<Touchpad>(path, fd, device);
        if (!countsFourFingers(device))
            continue;
        // Frame times from a clock that no time adjustment moves.
        libevdev_set_clock_id(device, CLOCK_MONOTONIC);
        seed(touchpad->frames, device);
        touchpad->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // The raw pointer stays valid while the list grows, since only the unique_ptr moves. The
        // Touchpad's destructor disables the notifier, so no later activation reaches a freed
        // object.
        Touchpad *const raw = touchpad.get();
        connect(touchpad->notifier, &QSocketNotifier::activated, this, [this, raw] { read(*raw); });
        qCInfo(Log::fourFinger()).noquote()
            << u"touchpad "_s + path + u": "_s + QString::fromUtf8(libevdev_get_name(device));
        m_touchpads.push_back(std::move(touchpad));
    }

    if (m_touchpads.empty()) {
        qCInfo(Log::fourFinger()) << "4-finger start aborted — no readable touchpad yet.";
        if (unreadable > 0)
            qCInfo(Log::fourFinger()).noquote() << NumberFormat::integer(unreadable) +
                    u" input device(s) not readable: the user must be in the \"input\" group"_s;
        return;
    }
    qCInfo(Log::fourFinger()) << "4-finger start: RUNNING";
    setRunning(true);
}

void EvdevFourFingerTap::stop()
{
    if (!running())
        return;
    // Emptied before the signal, so a listener that calls start() again begins with no old
    // touchpads.
    m_touchpads.clear();
    setRunning(false);
}

void EvdevFourFingerTap::read(Touchpad &touchpad)
{
    // Drains all waiting events in one call, switching between live and sync mode as libevdev
    // asks. The flag starts at normal on each call, and the loop leaves sync mode before it
    // returns for lack of events.
    unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event{};
        const int status = libevdev_next_event(touchpad.device, flag, &event);
        if (status == -EAGAIN) {
            // In sync mode: the state is resynced; back to the live events.
            if (flag == LIBEVDEV_READ_FLAG_SYNC) {
                flag = LIBEVDEV_READ_FLAG_NORMAL;
                continue;
            }
            return;
        }
        if (status < 0) {
            close(touchpad); // unplugged; `touchpad` is gone now
            return;
        }
        // SYN_DROPPED comes with the sync status; the resync events follow in sync mode.
        if (status == LIBEVDEV_READ_STATUS_SYNC)
            flag = LIBEVDEV_READ_FLAG_SYNC;

        // Gives a frame only once the events fed so far complete one; until then the loop reads
        // on.
        const std::optional<TouchFrame> frame = touchpad.frames.feed(frameEvent(event));
        if (!frame)
            continue;
        // Logged once in this object's life: stop() leaves the flag set.
        if (!m_sawFirstFrame) {
            m_sawFirstFrame = true;
            qCInfo(Log::fourFinger()).noquote()
                << u"MT callback ALIVE — receiving touch frames (first frame fingers="_s +
                    NumberFormat::integer(frame->fingers) + u")."_s;
        }
        const std::optional<TapRecogniser::ContactEnd> end = touchpad.recogniser.feed(*frame);
        if (!end || !end->worthLogging())
            continue;
        qCInfo(Log::fourFinger()).noquote() << u"MT contact end: peak="_s + NumberFormat::integer(end->peak) +
                u" dur="_s + NumberFormat::fixed(end->duration, 3) + u"s tap="_s + (end->tap ? u"true"_s : u"false"_s);
        if (end->tap)
            toggleSoon();
    }
}

void EvdevFourFingerTap::close(Touchpad &touchpad)
{
    // Logged first, because erasing the entry destroys the path along with the Touchpad.
    qCInfo(Log::fourFinger()).noquote() << u"touchpad "_s + touchpad.path + u" went away"_s;
    // Matched by address, as the caller holds only a reference. That reference dangles afterwards,
    // so read() must return at once.
    std::erase_if(m_touchpads, [&](const auto &open) { return open.get() == &touchpad; });
    if (m_touchpads.empty())
        setRunning(false); // the next start() looks again
}
