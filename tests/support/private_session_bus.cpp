/*
 * Runs a dbus-daemon child on a socket in a temporary folder and opens connections to it. The
 * constructor writes the configuration, starts the daemon and reads the address it prints; a step
 * that fails sets m_error and returns with m_address still empty, which is what isRunning() tests.
 * The destructor closes the connections handed out by connect() before it stops the daemon.
 */
#include "private_session_bus.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

QString configuration(const QString &folder)
{
    return uR"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)"_s.arg(folder);
}

// Shared by all buses of the process: QtDBus keeps connections by name process-wide, and
// connecting under a name in use gives back the existing connection.
int nextConnection = 0;

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    if (!m_folder.isValid()) {
        m_error = u"no temporary folder: "_s + m_folder.errorString();
        return;
    }
    const QString configPath = m_folder.filePath(u"bus.conf"_s);
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(configuration(m_folder.path()).toUtf8()) < 0) {
        m_error = u"cannot write the bus configuration: "_s + config.errorString();
        return;
    }
    // Closing flushes the buffered text, so the daemon reads a complete file.
    config.close();

    m_daemon.setProgram(u"dbus-daemon"_s);
    // With --nofork the daemon stays this very child, so terminate() and kill() reach it. The
    // address comes on standard output, which the separate channels keep apart from error text.
    m_daemon.setArguments({u"--config-file="_s + configPath, u"--print-address"_s, u"--nofork"_s});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000)) {
        m_error = u"dbus-daemon did not start: "_s + m_daemon.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    while (!m_daemon.canReadLine()) {
        // The five seconds apply to each wait, not to the loop as a whole; a daemon that exits
        // early also ends up here.
        if (!m_daemon.waitForReadyRead(5000)) {
            m_error = u"dbus-daemon printed no address: "_s + QString::fromLocal8Bit(m_daemon.readAllStandardError());
            return;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // A daemon that ignores the request to terminate is killed after five seconds, and the
        // second wait lets it end before m_daemon is destroyed.
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateSessionBus::connect()
{
    const QString name = u"fennerwhisk-test-bus-"_s + QString::number(++nextConnection);
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

QDBusConnection PrivateSessionBus::unreachable()
{
    const QString name = u"fennerwhisk-test-nobus-"_s + QString::number(++nextConnection);
    // A socket path that cannot exist.
    const QDBusConnection connection = QDBusConnection::connectToBus(u"unix:path=/nonexistent/fennerwhisk/bus"_s, name);
    QDBusConnection::disconnectFromBus(name); // the handle stays, disconnected
    return connection;
}
