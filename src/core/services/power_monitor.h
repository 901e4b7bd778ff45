#pragma once

#include "core/platform/clock.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>

class QDBusMessage;

// Whether the machine runs on battery, so that animations can save energy: the marquee rows
// cap their frame rate while `onBattery` is true, the shader backgrounds observe it too.
//
// The answer comes from UPower's "OnBattery" property on the system bus, followed through its
// change signal. Every bus call is asynchronous, so a slow or hung UPower never holds up the
// caller; until its first answer `onBattery` is false. Without UPower (no system bus, the
// service missing, or an answer that is not one), the power supplies under
// /sys/class/power_supply are read at once and then every 60 s; UPower taking the name later
// takes over again, and UPower leaving the bus hands back to the files. A machine without a
// battery is never on battery.
class PowerMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool onBattery READ onBattery NOTIFY onBatteryChanged)
public:
    enum class Source {
        Waiting, // asked UPower, no answer yet
        UPower,
        PowerSupplyFiles,
    };

    static constexpr std::chrono::milliseconds pollInterval{60000};
    // How long UPower may take to answer before the files are read instead.
    static constexpr std::chrono::milliseconds answerTimeout{5000};

    // Starts at once: asks UPower on `systemBus`; the files are read under `powerSupplyFolder`
    // on `clock`'s timers.
    explicit PowerMonitor(const QDBusConnection &systemBus, Clock &clock = Clock::system(),
                          QString powerSupplyFolder = defaultPowerSupplyFolder(), QObject *parent = nullptr);

    // The program's monitor on the system bus; created and started on first use, alive for
    // the rest of the process.
    static PowerMonitor &shared();

    static QString defaultPowerSupplyFolder();

    bool onBattery() const { return m_onBattery; }
    Source source() const { return m_source; }

    // The reading of the power-supply folder: true when a system battery (or UPS) reports
    // "Discharging" and no mains or USB supply reports itself online. Peripheral batteries
    // (scope "Device"), unreadable entries and a missing folder count for nothing.
    static bool readOnBattery(const QString &powerSupplyFolder);

Q_SIGNALS:
    // Only on a change of the value.
    void onBatteryChanged(bool onBattery);

private Q_SLOTS:
    void onPropertiesChanged(const QDBusMessage &message);
    void onNameOwnerChanged(const QDBusMessage &message);

private:
    void askUPower();
    void usePowerSupplyFiles();
    void stopPolling();
    void poll(quint64 generation);
    void publish(bool onBattery);

    QDBusConnection m_bus;
    Clock &m_clock;
    QString m_folder;
    bool m_onBattery = false;
    Source m_source = Source::Waiting;
    QString m_upowerOwner; // unique bus name of the UPower that answered; signals from others are ignored
    quint64 m_request = 0; // an answer to an earlier question finds it moved on and is dropped
    quint64 m_pollGeneration = 0; // likewise for a poll scheduled before the source changed
    Clock::Timer m_pollTimer;
};
