#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A short tap of four fingers on the touchpad, which opens and closes the drop-down panel.
class FourFingerTap : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    ~FourFingerTap() override;

    // The program's tap over the touchpads in /dev/input; created on first use, not started.
    static FourFingerTap &shared();

    // Runs from the event loop once per tap.
    void setOnToggle(Action onToggle) { m_onToggle = std::move(onToggle); }

    // Starts recognising taps unless running. When no touchpad can be read it stays stopped,
    // and calling it again (the application does on every activation) tries again.
    virtual void start() = 0;
    // Stops recognising and forgets any contact in progress; nothing when not running.
    virtual void stop() = 0;

    bool running() const { return m_running; }

Q_SIGNALS:
    void runningChanged(bool running);

protected:
    explicit FourFingerTap(QObject *parent);
    void setRunning(bool running);
    // Runs onToggle on a later turn of the event loop, never inside the read that found the tap.
    void toggleSoon();

private:
    Action m_onToggle;
    bool m_running = false;
};

// The tap read from the kernel's event devices. It opens, read-only and without grabbing
// them (the pointer keeps working), the touchpads that can count four fingers, and reads them
// on the main thread as their events arrive. The devices are readable by the "input" group;
// a user outside it has no readable touchpad and the tap stays off.
class EvdevFourFingerTap final : public FourFingerTap
{
    Q_OBJECT
public:
    explicit EvdevFourFingerTap(QString devicesFolder = QStringLiteral("/dev/input"), QObject *parent = nullptr);
    ~EvdevFourFingerTap() override;

    void start() override;
    void stop() override;

private:
    struct Touchpad;

    void read(Touchpad &touchpad);
    void close(Touchpad &touchpad);

    QString m_devicesFolder;
    std::vector<std::unique_ptr<Touchpad>> m_touchpads;
    bool m_sawFirstFrame = false;
};
