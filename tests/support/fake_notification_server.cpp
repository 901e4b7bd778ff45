/*
 * Plays the notification service on a D-Bus connection. Incoming calls land in the two exported
 * slots, which record what they were given and build their own reply; answer() then either sends
 * that reply or parks it until releaseAnswers(). The waiting methods spin the event loop, through
 * which bus calls reach the slots, and signals travel the other way through emitSignal().
 */
#include "fake_notification_server.h"

#include <QDBusVariant>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;

// Hint values arrive wrapped as bus variants; the test compares plain values.
QVariantMap unwrapped(QVariantMap hints)
{
    for (QVariant &value : hints) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
    }
    return hints;
}

} // namespace

FakeNotificationServer::FakeNotificationServer(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
    // The object goes up before the name, so a client that sees the service appear already finds
    // its object. If the first step fails, the name is not requested.
    m_registered = m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots) && m_bus.registerService(service);
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
}

void FakeNotificationServer::releaseAnswers()
{
    // Clearing the flag alone would leave parked replies unsent; they go out here in the order
    // they were asked for.
    m_hold = false;
    for (const QDBusMessage &reply : std::exchange(m_held, {}))
        m_bus.send(reply);
}

bool FakeNotificationServer::waitForNotifications(qsizetype count, std::chrono::milliseconds timeout) const
{
    // The count is a total since construction, so a second wait for one more call must ask for the
    // old total plus one.
    return QTest::qWaitFor([&] { return m_notifications.size() >= count; }, int(timeout.count()));
}

bool FakeNotificationServer::waitForCapabilityRequests(int count, std::chrono::milliseconds timeout) const
{
    return QTest::qWaitFor([&] { return m_capabilityRequests >= count; }, int(timeout.count()));
}

void FakeNotificationServer::emitActionInvoked(uint id, const QString &actionKey)
{
    emitSignal(u"ActionInvoked"_s, {id, actionKey});
}

void FakeNotificationServer::emitNotificationClosed(uint id, uint reason)
{
    emitSignal(u"NotificationClosed"_s, {id, reason});
}

void FakeNotificationServer::emitSignal(const QString &name, const QList<QVariant> &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, service, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                    const QString &summary, const QString &body, const QStringList &actions,
                                    const QVariantMap &hints, int expireTimeout)
{
    // A refused call is recorded and uses up an id too, and a replacement gets a fresh id rather
    // than replacesId.
    const uint id = m_nextId++;
    m_notifications.append(
        Notification{id, appName, replacesId, appIcon, summary, body, actions, unwrapped(hints), expireTimeout});
    if (m_refuse) {
        answer(message().createErrorReply(u"org.freedesktop.Notifications.Error.Refused"_s,
                                          u"notifications are switched off"_s));
        return 0;
    }
    answer(message().createReply(QVariant::fromValue(id)));
    return id;
}

QStringList FakeNotificationServer::GetCapabilities()
{
    ++m_capabilityRequests;
    answer(message().createReply(m_capabilities));
    return m_capabilities;
}

void FakeNotificationServer::answer(const QDBusMessage &reply)
{
    // Stops Qt from replying with the slot's return value, which would reach the caller even while
    // answers are held.
    setDelayedReply(true);
    if (m_hold)
        m_held.append(reply);
    else
        m_bus.send(reply);
}
