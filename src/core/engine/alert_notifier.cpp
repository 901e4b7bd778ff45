/*
 * Turns alert firings and plain program messages into desktop notifications over D-Bus and leads a
 * click back to the chart. Each message is queued first; the queue goes out once the service has
 * said whether it reads markup in the body, or has failed to say. The reply to each alert gives an
 * id, which is kept with the symbol and the sender's bus name so that later click and close
 * signals can be matched to it. Replies and signals arrive through the event loop, so the
 * notifier's thread needs a running one for anything beyond sending.
 */
#include "core/engine/alert_notifier.h"

#include "core/platform/log.h"
#include "core/platform/number_format.h"
#include "core/platform/uuid_text.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString notificationService = u"org.freedesktop.Notifications"_s;
const QString notificationPath = u"/org/freedesktop/Notifications"_s;
const QString notificationInterface = u"org.freedesktop.Notifications"_s;

// A service that does not answer within this time is taken to show plain text.
constexpr int capabilitiesTimeoutMs = 5000;

QDBusMessage notificationCall(const QString &method)
{
    return QDBusMessage::createMethodCall(notificationService, notificationPath, notificationInterface, method);
}

// Addresses the bus daemon itself, which answers about the notification service without starting
// it.
QDBusMessage busCall(const QString &method)
{
    return QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                          u"org.freedesktop.DBus"_s, method);
}

QString describe(const QDBusError &error)
{
    return error.name() + u": "_s + error.message();
}

// "%+.1f" without the C locale's help: the sign always shows, "-0.0" included.
QString signedPercent(double pct)
{
    const QString digits = NumberFormat::fixed(pct, 1);
    return digits.startsWith(u'-') ? digits : u'+' + digits;
}

// The body is markup for services that say so; the rest of the text must stay text.
QString escapeMarkup(QString text)
{
    // The ampersand has to go first: done last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    text.replace(u'&', u"&amp;"_s);
    text.replace(u'<', u"&lt;"_s);
    text.replace(u'>', u"&gt;"_s);
    return text;
}

// The first argument of a notification signal: the id the service gave the notification.
std::optional<uint> notificationId(const QDBusMessage &message)
{
    // The type is compared exactly because toUInt() would convert other types, or give 0, and so
    // yield an id nobody sent.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty() || arguments.first().metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    return arguments.first().toUInt();
}

} // namespace

AlertNotifier::AlertNotifier(const QDBusConnection &bus, Clock &clock, QObject *parent)
    : QObject(parent), m_bus(bus), m_clock(clock)
{
    // Without a bus there is nothing to subscribe to, but the object stays usable: its methods
    // check the connection again and log or report the failure.
    if (!m_bus.isConnected())
        return;
    // Signals from any sender: tying the match to the service's name would look its owner up
    // with a blocking call. Each signal is checked against the service that showed the
    // notification instead.
    m_bus.connect(QString(), notificationPath, notificationInterface, u"ActionInvoked"_s, this,
                  SLOT(onActionInvoked(QDBusMessage)));
    m_bus.connect(QString(), notificationPath, notificationInterface, u"NotificationClosed"_s, this,
                  SLOT(onNotificationClosed(QDBusMessage)));
}

AlertNotifier &AlertNotifier::shared()
{
    static AlertNotifier notifier(QDBusConnection::sessionBus());
    return notifier;
}

void AlertNotifier::install(AlertEngine &engine)
{
    engine.onFire = [notifier = QPointer<AlertNotifier>(this)](const AlertRule &rule, double value) {
        if (notifier)
            notifier->deliver(rule, value);
    };
}

void AlertNotifier::requestAuthorizationIfNeeded()
{
    if (!m_bus.isConnected()) {
        qCWarning(Log::data()).noquote() << u"no D-Bus session bus: alert notifications cannot be shown ("_s +
                describe(m_bus.lastError()) + u')';
        return;
    }
    // The notifier is its own context here, so the answer is dropped if it is destroyed first.
    checkService(this, [](bool available) {
        if (!available)
            qCWarning(Log::data()) << "no notification service on the session bus: alert notifications"
                                      " cannot be shown";
    });
}

void AlertNotifier::checkService(QObject *context, std::function<void(bool available)> done)
{
    // The guarded pointer turns null when `context` is deleted, which may happen while the bus
    // calls are under way. An empty `done` is accepted too.
    auto report = [context = QPointer<QObject>(context), done = std::move(done)](bool available) {
        if (context && done)
            done(available);
    };
    if (!m_bus.isConnected()) {
        // Answered from the event loop like the bus calls, so callers see one order of events.
        QTimer::singleShot(0, this, [report] { report(false); });
        return;
    }
    // Two questions at most: is the service running, and if not, or if that call failed, can the
    // bus start it. An error on the second question counts as no.
    QDBusMessage hasOwner = busCall(u"NameHasOwner"_s);
    hasOwner << notificationService;
    whenFinished(m_bus.asyncCall(hasOwner), [this, report](const QDBusPendingCall &call) {
        const QDBusPendingReply<bool> running = call;
        if (!running.isError() && running.value()) {
            report(true);
            return;
        }
        // Not running yet is fine when the bus can start it on the first notification.
        whenFinished(m_bus.asyncCall(busCall(u"ListActivatableNames"_s)), [report](const QDBusPendingCall &names) {
            const QDBusPendingReply<QStringList> activatable = names;
            report(!activatable.isError() && activatable.value().contains(notificationService));
        });
    });
}

void AlertNotifier::deliver(const AlertRule &rule, double value)
{
    // Text and identifier are made now, so a wait for the capabilities changes neither the wording
    // nor the time stamp.
    Outgoing notification{
        title(rule, value), body(rule, value), rule.symbol, identifier(rule.id, m_clock.wallNow()), {}, true};
    if (!m_bus.isConnected()) {
        qCWarning(Log::data()).noquote() << u"alert not shown, no D-Bus session bus: "_s + notification.title;
        return;
    }
    m_queued.append(std::move(notification));
    // In the other two states the notification stays queued behind earlier ones, and the
    // capabilities reply sends them all in order.
    if (m_markup == Markup::Plain || m_markup == Markup::Supported)
        sendQueued();
    else
        askCapabilities();
}

void AlertNotifier::post(const QString &title, const QString &body, std::function<void(bool shown)> done)
{
    if (!m_bus.isConnected()) {
        qCWarning(Log::data()).noquote() << u"notification not shown, no D-Bus session bus: "_s + title;
        // Deferred through a timer so that `done` never runs inside post(); a caller may finish
        // its own setup after the call returns.
        if (done)
            QTimer::singleShot(0, this, [done = std::move(done)] { done(false); });
        return;
    }
    m_queued.append(Outgoing{title, body, QString(), QString(), std::move(done), false});
    if (m_markup == Markup::Plain || m_markup == Markup::Supported)
        sendQueued();
    else
        askCapabilities();
}

void AlertNotifier::setChartOpener(std::function<void(const QString &)> opener)
{
    // Setting an empty function brings back the mere logging of clicks.
    m_chartOpener = std::move(opener);
}

QString AlertNotifier::priceText(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return u"$—"_s;
    // Examples: 0.0123 has a logarithm of about -1.9, rounded down to -2, which gives 5 decimals;
    // 0.000012 gives 8; 0.5 gives 4. Zero and values of -1 or below keep the 4 set here and are
    // trimmed afterwards.
    const double magnitude = std::abs(value);
    int maxDigits = 4;
    if (value >= 1000)
        maxDigits = 0;
    else if (value >= 1)
        maxDigits = 2;
    else if (magnitude > 0 && magnitude < 1)
        // Four significant digits: a level of a small-cap token must not read "$0.00".
        maxDigits = std::clamp(3 - int(std::floor(std::log10(magnitude))), 4, 8);
    const int minDigits = value >= 1000 ? 0 : 2;
    QLocale grouped = locale;
    // Removes the option that leaves out group separators, so that 1234.6 reads "$1,235" in an
    // English locale even if the given locale had grouping switched off.
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    QString text = grouped.toString(value, 'f', maxDigits);
    // Fixed notation always writes maxDigits decimals; drop the trailing zeros down to minDigits.
    const QString zero = grouped.zeroDigit();
    // "0.5000" may lose two zeros and becomes "0.50"; "0.01230" becomes "0.0123". From 1000 up
    // nothing is spare, so the zeros of 1,000 itself are not cut. The locale's own zero is used,
    // and its size, since it may take two code units.
    for (int spare = maxDigits - minDigits; spare > 0 && text.endsWith(zero); --spare)
        text.chop(zero.size());
    return u'$' + text;
}

QString AlertNotifier::title(const AlertRule &rule, double value, const QLocale &locale)
{
    // A level rule's title shows the level, not the current price; the body gives both.
    if (rule.kind == AlertKind::Price)
        return rule.symbol + u"  "_s + priceText(rule.price, locale);
    const QString arrow = value >= 0 ? u"\u25B2"_s : u"\u25BC"_s;
    return rule.symbol + u"  "_s + arrow + u' ' + signedPercent(value) + u'%';
}

QString AlertNotifier::body(const AlertRule &rule, double value, const QLocale &locale)
{
    if (rule.kind == AlertKind::Price) {
        // The direction is read from the side of the level the price is on now; a price exactly at
        // the level reads "rose above".
        const QString movement = value >= rule.price ? u"rose above"_s : u"fell below"_s;
        return rule.symbol + u' ' + movement + u' ' + priceText(rule.price, locale) + u" (now "_s +
            priceText(value, locale) + u")."_s;
    }
    const QString span =
        rule.anchor == AlertAnchor::DailyOpen ? u"from the daily open"_s : u"in the last "_s + rule.timeframe;
    // A window rule with the timeframe "1h" and a move of 5.2 reads "Moved +5.2% in the last 1h."
    return u"Moved "_s + signedPercent(value) + u"% "_s + span + u'.';
}

QString AlertNotifier::identifier(const QUuid &ruleId, const QDateTime &now)
{
    static const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // A moment 90.9 s after the reference date gives 90900 ms and so the suffix "-90".
    const qint64 seconds = referenceDate.msecsTo(now) / 1000; // truncates toward zero
    return u"alert-"_s + UuidText::toString(ruleId) + u'-' + NumberFormat::integer(seconds);
}

template<class Handler>
void AlertNotifier::whenFinished(const QDBusPendingCall &call, Handler handler)
{
    // Owned by the notifier until it reports, so nothing is left behind when the notifier goes.
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    // With the notifier as both parent and receiver, no handler runs after it is destroyed, so
    // handlers may use `this` unguarded.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [handler = std::move(handler)](QDBusPendingCallWatcher *finished) {
                // The watcher is still emitting its signal here, so it may only be deleted later;
                // the handler can go on using it until it returns.
                finished->deleteLater();
                handler(*finished);
            });
}

void AlertNotifier::askCapabilities()
{
    // One question at a time: alerts that fire meanwhile only join the queue and are sent with its
    // reply.
    if (m_markup == Markup::Asking)
        return;
    m_markup = Markup::Asking;
    whenFinished(m_bus.asyncCall(notificationCall(u"GetCapabilities"_s), capabilitiesTimeoutMs),
                 [this](const QDBusPendingCall &call) {
                     const QDBusPendingReply<QStringList> reply = call;
                     if (reply.isError()) {
                         // Asked again with the next alert. A service that is really gone makes
                         // the notification itself fail, and that is reported.
                         qCDebug(Log::data()).noquote()
                             << u"notification capabilities unknown: "_s + describe(reply.error());
                         // Going back to Unknown, not Plain, is what makes the next message ask
                         // again. Once a reply has set Plain or Supported, the question is not
                         // repeated.
                         m_markup = Markup::Unknown;
                     } else {
                         m_markup = reply.value().contains(u"body-markup"_s) ? Markup::Supported : Markup::Plain;
                     }
                     // Sent after an error too, with the body left as plain text, so a failed
                     // question does not hold alerts back.
                     sendQueued();
                 });
}

void AlertNotifier::sendQueued()
{
    // The queue is emptied before the first send, so no notification goes out twice.
    const QList<Outgoing> queued = std::exchange(m_queued, {});
    for (const Outgoing &notification : queued)
        send(notification);
}

void AlertNotifier::send(const Outgoing &notification)
{
    const bool isAlert = notification.isAlert;
    QVariantMap hints{{u"desktop-entry"_s, u"com.caldrumwerk.fennerwhisk"_s}};
    QStringList actions;
    if (isAlert) {
        hints.insert(u"sound-name"_s, u"message-new-instant"_s);
        hints.insert(u"x-fennerwhisk-identifier"_s, notification.identifier);
        hints.insert(u"x-fennerwhisk-symbol"_s, notification.symbol);
        // Actions come in pairs of key and label; "default" is the key a service reports for a
        // click on the notification itself.
        actions = QStringList{u"default"_s, u"Open chart"_s};
    }
    // Only the body is escaped, since the title is not markup. For a service that shows plain
    // text, escaping would make "A&B" appear as "A&amp;B".
    const QString body = m_markup == Markup::Supported ? escapeMarkup(notification.body) : notification.body;
    QDBusMessage notify = notificationCall(u"Notify"_s);
    // Order and types must match the Notify signature exactly, hence the casts. The 0 asks for a
    // new notification and replaces none; the -1 leaves the display time to the service.
    notify.setArguments({u"Fennerwhisk"_s, uint(0), QString(), notification.title, body, actions, hints, int(-1)});
    // The notification is captured as a copy because the list it came from is gone when the reply
    // arrives.
    whenFinished(m_bus.asyncCall(notify), [this, notification, isAlert](const QDBusPendingCall &call) {
        const QDBusPendingReply<uint> reply = call;
        if (notification.done)
            notification.done(!reply.isError());
        if (reply.isError()) {
            qCWarning(Log::data()).noquote()
                << (isAlert ? u"alert notification failed: "_s : u"notification failed: "_s) + notification.title +
                    u" ("_s + describe(reply.error()) + u')';
            return;
        }
        // Only alerts are remembered, so signals about plain notifications find no entry. The
        // reply's sender is stored because ids are unique only within one service; a restarted one
        // may hand out the same numbers under another bus name.
        if (isAlert)
            m_shown.insert(reply.value(), Shown{notification.symbol, reply.reply().service()});
    });
}

void AlertNotifier::onActionInvoked(const QDBusMessage &message)
{
    const auto id = notificationId(message);
    if (!id)
        return;
    // The entry stays after a click and goes when the service reports the notification closed.
    const auto shown = m_shown.constFind(*id);
    if (shown == m_shown.constEnd() || shown->server != message.service())
        return; // another program's notification, or not from the service that showed ours
    // Any action, the default click included, means "show me".
    openChart(shown->symbol);
}

void AlertNotifier::onNotificationClosed(const QDBusMessage &message)
{
    const auto id = notificationId(message);
    if (!id)
        return;
    const auto shown = m_shown.constFind(*id);
    // The sender is checked here as well, since another service closing its own notification with
    // the same id must not remove our entry. Erasing keeps the table from growing with every
    // alert.
    if (shown != m_shown.constEnd() && shown->server == message.service())
        m_shown.erase(shown);
}

void AlertNotifier::openChart(const QString &symbol)
{
    if (m_chartOpener) {
        m_chartOpener(symbol);
        return;
    }
    qCInfo(Log::data()).noquote() << u"open chart for "_s + symbol;
}
