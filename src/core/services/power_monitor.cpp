#include "core/services/power_monitor.h"

#include "core/platform/regular_file.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString upowerService = u"org.freedesktop.UPower"_s;
const QString upowerPath = u"/org/freedesktop/UPower"_s;
const QString upowerInterface = u"org.freedesktop.UPower"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString busService = u"org.freedesktop.DBus"_s;
const QString onBatteryProperty = u"OnBattery"_s;

// One attribute of a power supply ("Battery", "Discharging", "1"); empty when unreadable.
QString readAttribute(const QDir &supply, const QString &name)
{
    return QString::fromUtf8(RegularFile::read(supply.filePath(name), 256).bytes).trimmed();
}

// A bus value as the plain value it carries.
QVariant unwrapped(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

} // namespace

PowerMonitor::PowerMonitor(const QDBusConnection &systemBus, Clock &clock, QString powerSupplyFolder, QObject *parent)
    : QObject(parent), m_bus(systemBus), m_clock(clock), m_folder(std::move(powerSupplyFolder))
{
    if (!m_bus.isConnected()) {
        usePowerSupplyFiles();
        return;
    }
    // Signals from any sender: tying a match to a service name would look its owner up with a
    // blocking call. Each signal is checked against its sender instead.
    m_bus.connect(QString(), upowerPath, propertiesInterface, u"PropertiesChanged"_s, {upowerInterface}, QString(),
                  this, SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.connect(QString(), u"/org/freedesktop/DBus"_s, busService, u"NameOwnerChanged"_s, {upowerService}, QString(),
                  this, SLOT(onNameOwnerChanged(QDBusMessage)));
    askUPower();
}

PowerMonitor &PowerMonitor::shared()
{
    static PowerMonitor *const monitor = new PowerMonitor(QDBusConnection::systemBus()); // lives as long as the process
    return *monitor;
}

QString PowerMonitor::defaultPowerSupplyFolder()
{
    return u"/sys/class/power_supply"_s;
}

bool PowerMonitor::readOnBattery(const QString &powerSupplyFolder)
{
    bool discharging = false;
    bool lineOnline = false;
    const QDir folder(powerSupplyFolder);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QDir supply(folder.filePath(name));
        const QString type = readAttribute(supply, u"type"_s);
        if (type == u"Mains"_s || type.startsWith(u"USB"_s)) {
            lineOnline = lineOnline || readAttribute(supply, u"online"_s) == u"1"_s;
        } else if (type == u"Battery"_s || type == u"UPS"_s) {
            // A mouse or headset battery says nothing about what feeds the machine.
            if (readAttribute(supply, u"scope"_s) == u"Device"_s)
                continue;
            discharging = discharging || readAttribute(supply, u"status"_s) == u"Discharging"_s;
        }
    }
    // Some batteries report discharging for a moment under load while the charger is in.
    return discharging && !lineOnline;
}

void PowerMonitor::askUPower()
{
    const quint64 request = ++m_request;
    QDBusMessage get = QDBusMessage::createMethodCall(upowerService, upowerPath, propertiesInterface, u"Get"_s);
    get << upowerInterface << onBatteryProperty;
    // Owned by the monitor until it reports, so nothing is left behind when the monitor goes.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, int(answerTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        if (request != m_request)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        const QVariant value = reply.isError() ? QVariant() : reply.value().variant();
        if (value.metaType() != QMetaType::fromType<bool>()) {
            usePowerSupplyFiles();
            return;
        }
        stopPolling();
        m_source = Source::UPower;
        m_upowerOwner = reply.reply().service();
        publish(value.toBool());
    });
}

void PowerMonitor::onPropertiesChanged(const QDBusMessage &message)
{
    if (m_upowerOwner.isEmpty() || message.service() != m_upowerOwner || message.signature() != u"sa{sv}as"_s)
        return;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.at(0).toString() != upowerInterface)
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    if (const auto entry = changed.constFind(onBatteryProperty); entry != changed.constEnd()) {
        const QVariant value = unwrapped(*entry);
        if (value.metaType() == QMetaType::fromType<bool>())
            publish(value.toBool());
        return;
    }
    // Changed without its value: ask for it.
    if (qdbus_cast<QStringList>(arguments.at(2)).contains(onBatteryProperty))
        askUPower();
}

void PowerMonitor::onNameOwnerChanged(const QDBusMessage &message)
{
    if (message.service() != busService || message.signature() != u"sss"_s)
        return;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.at(0).toString() != upowerService)
        return;
    // Whoever held the name before has nothing more to say.
    m_upowerOwner.clear();
    if (arguments.at(2).toString().isEmpty()) {
        ++m_request; // an answer still on its way comes from the one that left
        usePowerSupplyFiles();
    } else {
        askUPower();
    }
}

void PowerMonitor::usePowerSupplyFiles()
{
    if (m_source == Source::PowerSupplyFiles)
        return;
    m_source = Source::PowerSupplyFiles;
    m_upowerOwner.clear();
    poll(++m_pollGeneration);
}

void PowerMonitor::stopPolling()
{
    m_pollTimer.cancel();
    ++m_pollGeneration;
}

void PowerMonitor::poll(quint64 generation)
{
    publish(readOnBattery(m_folder));
    m_pollTimer = m_clock.singleShot(pollInterval, this, [this, generation] {
        if (generation == m_pollGeneration)
            poll(generation);
    });
}

void PowerMonitor::publish(bool onBattery)
{
    if (onBattery == m_onBattery)
        return;
    m_onBattery = onBattery;
    Q_EMIT onBatteryChanged(m_onBattery);
}
