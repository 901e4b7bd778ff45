#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A message bus of the test's own: a dbus-daemon child process with a minimal session
// configuration (no service activation, so nothing on the machine is ever started), listening
// in a temporary folder. Each connect() opens a separate connection, as a separate program
// would have:
//
//     PrivateSessionBus bus;
//     ASSERT_TRUE(bus.isRunning()) << bus.errorString();
//     FakeNotificationServer server(bus.connect());
//     AlertNotifier notifier(bus.connect());
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString errorString() const { return m_error; }
    QString address() const { return m_address; }

    // A new connection under a name of its own; closed when the bus goes.
    QDBusConnection connect();

    // A connection that never reached any bus, as a session without one would give.
    static QDBusConnection unreachable();

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};
