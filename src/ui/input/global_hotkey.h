#pragma once

#include <QCommandLineOption>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The global hotkey Ctrl+Alt+T, which opens and closes the drop-down panel from any program.
// Where the desktop grants no global keys (a Wayland session, no X connection) or another
// program holds the combination, status() says so; the user can then bind a shortcut of the
// desktop to `fennerwhisk --toggle` (ToggleRequest below) instead.
class GlobalHotkey : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Off, // not enabled
        Registered, // Ctrl+Alt+T reaches onToggle
        Taken, // another program holds Ctrl+Alt+T (by default the terminal on GNOME, KDE and Xfce)
        Unavailable, // this desktop grants no global keys to programs
    };
    Q_ENUM(Status)

    using Action = std::function<void()>;

    ~GlobalHotkey() override;

    // The hotkey over Qt's X connection; off X, one whose enable() reports Unavailable.
    // `onToggle` runs from the event loop once per press; holding the keys does not repeat it.
    static std::unique_ptr<GlobalHotkey> create(Action onToggle);

    // Takes the keys unless they are already registered. A Taken or Unavailable hotkey tries
    // again, so enabling after the other program let go of the keys succeeds.
    virtual void enable() = 0;
    // Gives the keys back; Off afterwards.
    virtual void disable() = 0;

    Status status() const { return m_status; }

Q_SIGNALS:
    void statusChanged(GlobalHotkey::Status status);

protected:
    GlobalHotkey(Action onToggle, QObject *parent);
    void setStatus(Status status);
    // Runs onToggle on a later turn of the event loop, never inside the event that asked.
    void toggleSoon();

private:
    Action m_onToggle;
    Status m_status = Status::Off;
};

// `fennerwhisk --toggle`: asks the running instance over the session bus to open or close its
// drop-down panel, for a desktop shortcut where the global hotkey is not available. The
// running instance answers through a ToggleService.
namespace ToggleRequest {

QString serviceName(); // "com.caldrumwerk.fennerwhisk"
QString objectPath(); // "/com/caldrumwerk/fennerwhisk"
QString interfaceName(); // "com.caldrumwerk.fennerwhisk"
// The method is "Toggle", without arguments or result.

// The command-line option: `--toggle`.
QCommandLineOption option();

// Calls Toggle on the instance registered on `bus`. Gives the message for the user when it
// could not be reached ("Fennerwhisk is not running."), nothing on success.
QString send(const QDBusConnection &bus);

// All of `fennerwhisk --toggle`: send() on the session bus, any message on standard error.
// Returns the process exit code: 0 when the running instance was reached, else 1.
int run();

} // namespace ToggleRequest

// The running instance's end of ToggleRequest: the D-Bus method Toggle, which runs
// `onToggle` as the hotkey does.
class ToggleService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.caldrumwerk.fennerwhisk")
public:
    explicit ToggleService(std::function<void()> onToggle, QObject *parent = nullptr);

    // Publishes this object at ToggleRequest::objectPath() and takes the service name. False,
    // with nothing left registered, when there is no bus or another instance holds the name.
    bool registerOn(QDBusConnection bus);

public Q_SLOTS:
    // D-Bus takes its method name from the slot, hence the capital.
    Q_SCRIPTABLE void Toggle();

private:
    std::function<void()> m_onToggle;
};
