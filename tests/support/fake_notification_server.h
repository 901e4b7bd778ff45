#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>

// A stand-in for the desktop's notification service (org.freedesktop.Notifications) on a test
// bus. It records every Notify call, answers GetCapabilities with what the test sets, and lets
// the test refuse notifications, hold its answers back, or emit the signals a click or a close
// would:
//
//     FakeNotificationServer server(bus.connect());
//     ASSERT_TRUE(server.isRegistered());
//     … deliver …
//     ASSERT_TRUE(server.waitForNotifications(1));
//     server.emitActionInvoked(server.notifications()[0].id, "default");
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification
    {
        uint id = 0; // what the server answered
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    explicit FakeNotificationServer(const QDBusConnection &bus, QObject *parent = nullptr);
    ~FakeNotificationServer() override;

    bool isRegistered() const { return m_registered; }

    void setCapabilities(const QStringList &capabilities) { m_capabilities = capabilities; }
    // Answers every Notify with a D-Bus error.
    void setRefuseNotifications(bool refuse) { m_refuse = refuse; }
    // Keeps every answer back until releaseAnswers().
    void setHoldAnswers(bool hold) { m_hold = hold; }
    void releaseAnswers();
    qsizetype heldAnswers() const { return m_held.size(); }

    const QList<Notification> &notifications() const { return m_notifications; }
    int capabilityRequests() const { return m_capabilityRequests; }

    bool waitForNotifications(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForCapabilityRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    void emitActionInvoked(uint id, const QString &actionKey);
    void emitNotificationClosed(uint id, uint reason);
    // Sends any signal of the notification interface, with whatever arguments.
    void emitSignal(const QString &name, const QList<QVariant> &arguments);

public Q_SLOTS:
    // The bus interface; only the bus calls these.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();

private:
    void answer(const QDBusMessage &reply);

    QDBusConnection m_bus;
    bool m_registered = false;
    QStringList m_capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    bool m_refuse = false;
    bool m_hold = false;
    QList<QDBusMessage> m_held;
    QList<Notification> m_notifications;
    int m_capabilityRequests = 0;
    uint m_nextId = 1;
};
