#pragma once

#include "core/engine/alert_engine.h"
#include "core/models/alert_rule.h"
#include "core/platform/clock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

class QDBusPendingCall;

// Turns every firing of the alert engine into one desktop notification, through the
// freedesktop notification service on the session bus, and opens the symbol's chart when the
// user clicks one. Every bus call is asynchronous: a slow, absent or broken notification
// service never holds up the tick that fired the alert.
class AlertNotifier : public QObject
{
    Q_OBJECT
public:
    // Talks to the notification service on `bus`; identifiers are stamped with `clock`.
    explicit AlertNotifier(const QDBusConnection &bus, Clock &clock = Clock::system(), QObject *parent = nullptr);

    // Lives for the whole process, on the session bus.
    static AlertNotifier &shared();

    // Makes `engine` post a notification for each firing; replaces any earlier callback. The
    // callback does nothing once the notifier is gone.
    void install(AlertEngine &engine = AlertEngine::shared());

    // Desktop notifications need no permission; this only logs when nobody on the session bus
    // could show them.
    void requestAuthorizationIfNeeded();

    // Finds out, without blocking, whether a notification service runs on the bus or can be
    // started by it, and tells `done` from the event loop. Without a bus the answer is false.
    // `done` is not called once `context` is gone.
    void checkService(QObject *context, std::function<void(bool available)> done);

    // Posts one notification for `rule`; `value` is the current price for a level rule and the
    // signed move in percent for a move rule.
    void deliver(const AlertRule &rule, double value);

    // Posts one plain notification from the program, with no action and no sound, for
    // something the user must know that is not an alert. `done` learns, from the event loop,
    // whether a notification service took it; it is not called once the notifier is gone.
    void post(const QString &title, const QString &body, std::function<void(bool shown)> done = {});

    // What a click on one of our notifications does; until something sets it, a click is
    // only logged.
    void setChartOpener(std::function<void(const QString &symbol)> opener);

    // "$" and the price in `locale` with grouping: whole numbers from 1000 up, two decimals
    // from 1; below 1 four significant digits (at most eight decimals, so a level of 0.000012
    // still shows), trailing zeros dropped down to two decimals. The alerts pane writes
    // prices the same way. "$—" for a value that is not finite.
    static QString priceText(double value, const QLocale &locale = QLocale::system());
    static QString title(const AlertRule &rule, double value, const QLocale &locale = QLocale::system());
    static QString body(const AlertRule &rule, double value, const QLocale &locale = QLocale::system());
    // "alert-", the rule id in upper case, "-" and the whole seconds since 2001-01-01 UTC.
    static QString identifier(const QUuid &ruleId, const QDateTime &now);

private Q_SLOTS:
    void onActionInvoked(const QDBusMessage &message);
    void onNotificationClosed(const QDBusMessage &message);

private:
    struct Outgoing
    {
        QString title;
        QString body;
        QString symbol;
        QString identifier;
        std::function<void(bool shown)> done;
        bool isAlert = true; // else a plain notification: no action, no sound
    };
    struct Shown
    {
        QString symbol;
        QString server; // unique bus name of the service that showed it
    };
    enum class Markup { Unknown, Asking, Plain, Supported };

    template<class Handler>
    void whenFinished(const QDBusPendingCall &call, Handler handler);
    void askCapabilities();
    void sendQueued();
    void send(const Outgoing &notification);
    void openChart(const QString &symbol);

    QDBusConnection m_bus;
    Clock &m_clock;
    std::function<void(const QString &)> m_chartOpener;
    Markup m_markup = Markup::Unknown;
    QList<Outgoing> m_queued; // waiting for the service's capabilities
    QHash<uint, Shown> m_shown; // notification id → what it was about
};
