// Alert notifications: their texts and identifiers, and the round trip through a notification
// service on a private bus: delivery, clicks, refusals, markup, and no service at all.
#include "core/engine/alert_notifier.h"

#include "core/engine/alert_engine.h"

#include "fake_clock.h"
#include "fake_notification_server.h"
#include "private_session_bus.h"
#include "qt_printers.h"

#include <QDBusMessage>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Passed explicitly wherever a literal text is expected, so that the result does not depend on the
// locale of the machine running the tests.
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
// Written in lower case on purpose of contrast with the identifiers below, which carry the id in
// upper case.
const QUuid someId = QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
const QUuid otherId = QUuid::fromString(u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s);

// The direction is fixed to Up, yet LevelCrossedDownward expects "fell below": the wording follows
// from the value compared with the level, not from the rule's direction.
AlertRule levelRule(const QString &symbol, double level, const QUuid &id = someId)
{
    return AlertRule{id, symbol, AlertKind::Price, AlertDirection::Up, true, 5, u"15m"_s, AlertAnchor::Window, level};
}

// The 3 % threshold does not limit what the text functions accept; the tables pass values as small
// as 0.04 %.
AlertRule moveRule(const QString &symbol, AlertAnchor anchor, const QString &timeframe = u"5m"_s)
{
    return AlertRule{someId, symbol, AlertKind::Move, AlertDirection::Both, true, 3, timeframe, anchor, 0};
}

// Collects the lines of the "data" log category while alive.
class DataLog
{
public:
    // Sets the pointer before installing the handler, so that the first message already finds its
    // log. Only one DataLog may exist at a time, since the pointer is shared by the whole process.
    // While it lives, messages are not passed on to the previous handler, so Qt's log output does
    // not reach the console.
    DataLog()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&DataLog::handle);
    }
    ~DataLog()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    // The destructor of a copy would put the old handler back and clear the pointer while the
    // original was still collecting.
    DataLog(const DataLog &) = delete;
    DataLog &operator=(const DataLog &) = delete;

    QStringList lines(QtMsgType type) const
    {
        // Qt may call a message handler from any thread, so reading takes the same lock as
        // appending. The caller gets a copy that stays valid after the lock is released.
        const QMutexLocker lock(&m_mutex);
        return m_lines.value(type);
    }
    bool waitForLines(QtMsgType type, qsizetype count) const
    {
        // Runs the event loop while it waits, which lets D-Bus replies arrive, and gives up after
        // 5 s. It is satisfied by more lines than asked for, so tests that need an exact number
        // check it afterwards.
        return QTest::qWaitFor([&] { return lines(type).size() >= count; }, 5000);
    }

private:
    // qInstallMessageHandler() takes a plain function without a context argument, so the handler
    // has to find its object through a static pointer.
    static DataLog *&current()
    {
        static DataLog *log = nullptr;
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        DataLog *log = current();
        if (!log || qstrcmp(context.category, "com.caldrumwerk.fennerwhisk.data") != 0)
            return;
        const QMutexLocker lock(&log->m_mutex);
        log->m_lines[type].append(message);
    }

    // Mutable so that the const lines() can lock it.
    mutable QMutex m_mutex;
    QHash<QtMsgType, QStringList> m_lines;
    QtMessageHandler m_previous = nullptr;
};

// ---- Texts ----

struct PriceCase
{
    double value;
    const char16_t *text;
};

class PriceText : public testing::TestWithParam<PriceCase>
{ };

// An explicit locale fixes the separators; PriceTextLocale covers another one.
TEST_P(PriceText, InUSEnglish)
{
    EXPECT_EQ(AlertNotifier::priceText(GetParam().value, usEnglish), QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, PriceText,
                         testing::Values(PriceCase{0.5, u"$0.50"}, PriceCase{0.12346, u"$0.1235"},
                                         PriceCase{0.1, u"$0.10"}, PriceCase{0.123, u"$0.123"},
                                         PriceCase{0.00001, u"$0.00001"}, PriceCase{1, u"$1.00"},
                                         PriceCase{12.3, u"$12.30"}, PriceCase{999.999, u"$1,000.00"},
                                         PriceCase{1234.56, u"$1,235"}, PriceCase{100000, u"$100,000"},
                                         PriceCase{100251.2, u"$100,251"}, PriceCase{nan, u"$—"}, PriceCase{inf, u"$—"},
                                         PriceCase{-inf, u"$—"},
                                         // Below 1: four significant digits, at most eight decimals.
                                         PriceCase{0.000012, u"$0.000012"}, PriceCase{0.0123456, u"$0.01235"},
                                         PriceCase{0.00000001234, u"$0.00000001"}, PriceCase{1e-9, u"$0.00"},
                                         PriceCase{0.99996, u"$1.00"}, PriceCase{0, u"$0.00"}));

TEST(PriceTextLocale, FollowsTheLocalesSeparators)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // Here the dot groups thousands and the comma marks decimals, so this is one thousand two
    // hundred and thirty-five. The dollar sign stays in front whatever the locale.
    EXPECT_EQ(AlertNotifier::priceText(1234.56, german), u"$1.235"_s);
    EXPECT_EQ(AlertNotifier::priceText(12.3, german), u"$12,30"_s);
    EXPECT_EQ(AlertNotifier::priceText(0.5, german), u"$0,50"_s);
    EXPECT_EQ(AlertNotifier::priceText(0.000012, german), u"$0,000012"_s);
}

struct TextCase
{
    // Used as the test's name, so letters and digits only, and unique within the table.
    const char *name;
    AlertRule rule;
    double value;
    const char16_t *title;
    const char16_t *body;
};

class AlertTexts : public testing::TestWithParam<TextCase>
{ };

TEST_P(AlertTexts, TitleAndBody)
{
    const TextCase &c = GetParam();
    // For a level rule the title shows the level and the body adds the price that crossed it. For
    // a move rule both show the percentage.
    EXPECT_EQ(AlertNotifier::title(c.rule, c.value, usEnglish), QString::fromUtf16(c.title));
    EXPECT_EQ(AlertNotifier::body(c.rule, c.value, usEnglish), QString::fromUtf16(c.body));
}

// A value equal to the level counts as risen above it. Percentages are rounded to one decimal,
// 5.06 to +5.1, but sign and arrow come from the value before rounding, which is why -0.04 reads
// "-0.0%" with a down arrow.
INSTANTIATE_TEST_SUITE_P(Table, AlertTexts,
                         testing::Values(TextCase{"LevelCrossedUpward", levelRule(u"BTC"_s, 100000), 100251.2,
                                                  u"BTC  $100,000", u"BTC rose above $100,000 (now $100,251)."},
                                         TextCase{"LevelReachedExactly", levelRule(u"BTC"_s, 100), 100, u"BTC  $100.00",
                                                  u"BTC rose above $100.00 (now $100.00)."},
                                         TextCase{"LevelCrossedDownward", levelRule(u"DOGE"_s, 0.5), 0.4999,
                                                  u"DOGE  $0.50", u"DOGE fell below $0.50 (now $0.4999)."},
                                         TextCase{"MoveDownInAWindow", moveRule(u"ETH"_s, AlertAnchor::Window), -3.24,
                                                  u"ETH  \u25BC -3.2%", u"Moved -3.2% in the last 5m."},
                                         TextCase{"MoveUpInAWindow", moveRule(u"SOL"_s, AlertAnchor::Window, u"1h"_s),
                                                  2, u"SOL  \u25B2 +2.0%", u"Moved +2.0% in the last 1h."},
                                         TextCase{"MoveFromTheDailyOpen", moveRule(u"AAPL"_s, AlertAnchor::DailyOpen),
                                                  5.06, u"AAPL  \u25B2 +5.1%", u"Moved +5.1% from the daily open."},
                                         // A tiny fall keeps its minus sign and its down arrow.
                                         TextCase{"MoveTinyFall", moveRule(u"ETH"_s, AlertAnchor::Window), -0.04,
                                                  u"ETH  \u25BC -0.0%", u"Moved -0.0% in the last 5m."},
                                         TextCase{"MoveTinyRise", moveRule(u"ETH"_s, AlertAnchor::Window), 0.04,
                                                  u"ETH  \u25B2 +0.0%", u"Moved +0.0% in the last 5m."}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(AlertTextsLocale, PercentIgnoresTheLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // With this locale a price would be written with a decimal comma; the percentage keeps its
    // dot.
    EXPECT_EQ(AlertNotifier::body(moveRule(u"ETH"_s, AlertAnchor::Window), -3.24, german),
              u"Moved -3.2% in the last 5m."_s);
}

struct IdentifierCase
{
    const char *name;
    QUuid id;
    QDateTime now;
    const char16_t *identifier;
};

class AlertIdentifier : public testing::TestWithParam<IdentifierCase>
{ };

TEST_P(AlertIdentifier, UpperCaseIdAndWholeSecondsSince2001)
{
    // Takes the time as an argument, so the cases need no clock.
    EXPECT_EQ(AlertNotifier::identifier(GetParam().id, GetParam().now), QString::fromUtf16(GetParam().identifier));
}

// The number counts seconds from the start of 2001 in UTC. 29 February 2024, 23:59:59 is one
// second short of 8460 days: 8460 * 86400 - 1 = 730943999. The same moment written as 01:59:59 at
// an offset of 7200 s gives the same number. At 1.5 s before the reference, truncation gives -1
// where rounding down would give -2, and the minus sign follows the separating hyphen.
INSTANTIATE_TEST_SUITE_P(
    Table, AlertIdentifier,
    testing::Values(IdentifierCase{"ReferenceDate", someId, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC),
                                   u"alert-0F8FAD5B-D9CB-469F-A165-70867728950E-0"},
                    IdentifierCase{"FractionTruncated", someId,
                                   QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 999), Qt::UTC),
                                   u"alert-0F8FAD5B-D9CB-469F-A165-70867728950E-1"},
                    IdentifierCase{"BeforeTheReferenceTruncatesTowardZero", someId,
                                   QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 500), Qt::UTC),
                                   u"alert-0F8FAD5B-D9CB-469F-A165-70867728950E--1"},
                    IdentifierCase{"LeapDay", otherId, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 600), Qt::UTC),
                                   u"alert-7C9E6679-7425-40DE-944B-E07FC1F90AE7-730943999"},
                    IdentifierCase{"OffsetDoesNotMatter", otherId,
                                   QDateTime(QDate(2024, 3, 1), QTime(1, 59, 59), QTimeZone(7200)),
                                   u"alert-7C9E6679-7425-40DE-944B-E07FC1F90AE7-730943999"}),
    [](const auto &param) { return std::string(param.param.name); });

// ---- Through a notification service ----

class AlertNotifierBus : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp() keeps the test body from running, so a bus that did not start
        // is reported once and not as a series of timeouts.
        ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
        ASSERT_TRUE(server.isRegistered());
        // Records the symbol in place of opening a window. A test may replace it, as
        // WithoutAChartWindowAClickIsLogged does.
        notifier.setChartOpener([this](const QString &symbol) { opened.append(symbol); });
    }

    bool waitForOpened(qsizetype count) const
    {
        // Returns as soon as enough charts were opened. Callers then compare the whole list, so
        // that an unexpected extra symbol is noticed.
        return QTest::qWaitFor([&] { return opened.size() >= count; }, 5000);
    }

    // Delivers one alert and waits until the service has shown it.
    uint show(const AlertRule &rule, double value)
    {
        // Taken before delivering, so that the wait is for this alert and not satisfied by an
        // earlier one.
        const qsizetype before = server.notifications().size();
        notifier.deliver(rule, value);
        // A result of 0 means that nothing arrived in time, so callers check for it before using
        // the id.
        if (!server.waitForNotifications(before + 1))
            return 0;
        return server.notifications().last().id;
    }

    // The order of the members matters: the bus comes first because server and notifier connect to
    // it while being built, and it goes last. The log precedes the notifier, so warnings from the
    // notifier's whole life are collected. Server and notifier have connections of their own, as
    // two programs would.
    PrivateSessionBus bus;
    DataLog log;
    FakeNotificationServer server{bus.connect()};
    FakeClock clock;
    AlertNotifier notifier{bus.connect(), clock};
    QStringList opened;
};

TEST_F(AlertNotifierBus, DeliversTextsActionsAndHints)
{
    const AlertRule rule = levelRule(u"BTC"_s, 100000);
    ASSERT_NE(show(rule, 100251.2), 0u);

    const auto &shown = server.notifications().first();
    EXPECT_EQ(shown.appName, u"Fennerwhisk"_s);
    EXPECT_EQ(shown.replacesId, 0u);
    EXPECT_EQ(shown.appIcon, QString());
    // Title and body are called without a locale here, as the notifier itself does when
    // delivering, so the test passes under any system locale.
    EXPECT_EQ(shown.summary, AlertNotifier::title(rule, 100251.2));
    EXPECT_EQ(shown.body, AlertNotifier::body(rule, 100251.2));
    EXPECT_EQ(shown.actions, (QStringList{u"default"_s, u"Open chart"_s}));
    EXPECT_EQ(shown.expireTimeout, -1);
    // Compares the whole map, so an extra hint fails as well as a missing one. The seconds in the
    // identifier come from the fake clock, which this test leaves at its starting time.
    EXPECT_EQ(shown.hints,
              (QVariantMap{
                  {u"sound-name"_s, u"message-new-instant"_s},
                  {u"x-fennerwhisk-identifier"_s, u"alert-0F8FAD5B-D9CB-469F-A165-70867728950E-789298200"_s},
                  {u"x-fennerwhisk-symbol"_s, u"BTC"_s},
                  {u"desktop-entry"_s, u"com.caldrumwerk.fennerwhisk"_s},
              }));
    EXPECT_TRUE(log.lines(QtWarningMsg).isEmpty());
}

TEST_F(AlertNotifierBus, TwoRulesOnOneTickGetDistinctIdentifiers)
{
    // Symbol, level, value and time are the same for both, as the fake clock stands still. Only
    // the rule's id can make the identifiers differ.
    ASSERT_NE(show(levelRule(u"BTC"_s, 100, someId), 100), 0u);
    ASSERT_NE(show(levelRule(u"BTC"_s, 100, otherId), 100), 0u);
    const QString first = server.notifications()[0].hints.value(u"x-fennerwhisk-identifier"_s).toString();
    const QString second = server.notifications()[1].hints.value(u"x-fennerwhisk-identifier"_s).toString();
    EXPECT_NE(first, second);
    // The part after the last hyphen is the number of seconds. Its being equal shows that the
    // difference does not come from time passing between the two alerts.
    EXPECT_EQ(first.section(u'-', -1), second.section(u'-', -1));
}

class AlertNotifierClick : public AlertNotifierBus, public testing::WithParamInterface<const char16_t *>
{ };

TEST_P(AlertNotifierClick, AnyActionOpensTheSymbolsChart)
{
    // A second notification is on record, so the symbol has to be found through the id in the
    // signal.
    show(levelRule(u"BTC"_s, 100), 100);
    const uint eth = show(levelRule(u"ETH"_s, 100), 100);
    ASSERT_NE(eth, 0u);

    server.emitActionInvoked(eth, QString::fromUtf16(GetParam()));

    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened, QStringList{u"ETH"_s});
}

// The keys include one that was not offered and an empty one, because the notifier must react to
// the id alone and not look at the key.
INSTANTIATE_TEST_SUITE_P(Table, AlertNotifierClick, testing::Values(u"default", u"1", u""));

TEST_F(AlertNotifierBus, IgnoresSignalsThatAreNotAboutOurNotifications)
{
    // The id of this notification is used only by the impostor's click below, so BTC among the
    // opened charts would mean that a signal was accepted from the wrong sender.
    const uint btc = show(levelRule(u"BTC"_s, 100), 100);
    const uint eth = show(levelRule(u"ETH"_s, 100), 100);
    ASSERT_NE(eth, 0u);

    server.emitActionInvoked(eth + 100, u"default"_s); // another program's notification
    // Signals of the right name with wrong arguments: text in place of an id, then no arguments at
    // all. They must be dropped without opening a chart.
    server.emitSignal(u"ActionInvoked"_s, {u"not an id"_s, u"default"_s});
    server.emitSignal(u"ActionInvoked"_s, {});
    server.emitSignal(u"NotificationClosed"_s, {u"garbage"_s});
    // The right id from a program other than the service that showed it.
    QDBusConnection impostor = bus.connect();
    QDBusMessage click = QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                                    u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
    click.setArguments({btc, u"default"_s});
    // Success here means only that the message was queued for sending, which is why a blocking
    // call on the same connection follows.
    ASSERT_TRUE(impostor.send(click));
    // A round trip through the bus: the impostor's signal is on its way to the notifier first.
    impostor.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                 u"org.freedesktop.DBus"_s, u"GetId"_s));
    // Signals arrive in order: once this one is handled, so are those before it.
    server.emitActionInvoked(eth, u"default"_s);

    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened, QStringList{u"ETH"_s});
}

TEST_F(AlertNotifierBus, ForgetsClosedNotifications)
{
    const uint btc = show(levelRule(u"BTC"_s, 100), 100);
    ASSERT_NE(btc, 0u);
    server.emitNotificationClosed(btc, 2);
    // This click comes after the closing signal and must find nothing. The later click on ETH
    // shows when it has been handled, since absence alone cannot be waited for.
    server.emitActionInvoked(btc, u"default"_s);

    const uint eth = show(levelRule(u"ETH"_s, 100), 100);
    server.emitActionInvoked(eth, u"default"_s);

    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened, QStringList{u"ETH"_s});
}

TEST_F(AlertNotifierBus, WithoutAChartWindowAClickIsLogged)
{
    // Clears the opener that SetUp() installed; the click must then leave one line in the log.
    notifier.setChartOpener(nullptr);
    const uint btc = show(levelRule(u"BTC"_s, 100), 100);
    ASSERT_NE(btc, 0u);
    server.emitActionInvoked(btc, u"default"_s);
    ASSERT_TRUE(log.waitForLines(QtInfoMsg, 1));
    EXPECT_EQ(log.lines(QtInfoMsg), QStringList{u"open chart for BTC"_s});
}

TEST_F(AlertNotifierBus, ARefusedNotificationIsAWarningAndNothingElse)
{
    server.setRefuseNotifications(true);
    const AlertRule rule = levelRule(u"BTC"_s, 100);
    // The fake service keeps a record of a notification it refuses, so there is an id to click on
    // below even though the notifier received an error.
    const uint refused = show(rule, 100);
    ASSERT_NE(refused, 0u);
    ASSERT_TRUE(log.waitForLines(QtWarningMsg, 1));
    const QStringList warnings = log.lines(QtWarningMsg);
    // Stops the test before `warnings[0]` is read from an empty list.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(AlertNotifier::title(rule, 100))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(u"org.freedesktop.Notifications.Error.Refused"_s)) << warnings[0].toStdString();

    // Not retried, and a click that claims the refused id opens nothing.
    server.setRefuseNotifications(false);
    server.emitActionInvoked(refused, u"default"_s);
    const uint eth = show(levelRule(u"ETH"_s, 100), 100);
    server.emitActionInvoked(eth, u"default"_s);
    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened, QStringList{u"ETH"_s});
    // The refused notification and the one for ETH; a retry would have made it three.
    EXPECT_EQ(server.notifications().size(), 2);
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 1);
}

class AlertNotifierMarkup : public AlertNotifierBus, public testing::WithParamInterface<bool>
{ };

TEST_P(AlertNotifierMarkup, EscapesTheBodyOnlyForMarkupServices)
{
    const bool markup = GetParam();
    // Must be set before the first delivery, since the notifier asks for the capabilities once and
    // keeps the answer.
    server.setCapabilities(markup ? QStringList{u"body"_s, u"body-markup"_s, u"actions"_s}
                                  : QStringList{u"body"_s, u"actions"_s});
    const AlertRule rule = levelRule(u"AT&T<B>"_s, 100);
    ASSERT_NE(show(rule, 100), 0u);

    const auto &shown = server.notifications().first();
    // The title and the symbol hint stay unescaped in both cases; markup applies to the body
    // alone.
    EXPECT_EQ(shown.summary, AlertNotifier::title(rule, 100));
    EXPECT_EQ(shown.body,
              markup ? u"AT&amp;T&lt;B&gt; rose above $100.00 (now $100.00)."_s
                     : u"AT&T<B> rose above $100.00 (now $100.00)."_s);
    EXPECT_EQ(shown.hints.value(u"x-fennerwhisk-symbol"_s), QVariant(u"AT&T<B>"_s));
}

INSTANTIATE_TEST_SUITE_P(Table, AlertNotifierMarkup, testing::Values(false, true));

TEST_F(AlertNotifierBus, NeverWaitsForTheServiceAndAsksItsCapabilitiesOnce)
{
    server.setCapabilities({u"body-markup"_s});
    // The service now receives calls without replying. Both deliveries still return at once, and
    // their alerts wait in the notifier until it knows whether to escape the body.
    server.setHoldAnswers(true);
    notifier.deliver(levelRule(u"A&B"_s, 100), 100);
    notifier.deliver(levelRule(u"ETH"_s, 100), 100);
    ASSERT_TRUE(server.waitForCapabilityRequests(1));
    EXPECT_TRUE(server.notifications().isEmpty()) << "sent before the capabilities were known";

    server.releaseAnswers();
    ASSERT_TRUE(server.waitForNotifications(2));
    // The escaped ampersand shows that the answer about markup was taken into account for an alert
    // delivered before it arrived.
    EXPECT_EQ(server.notifications()[0].body, u"A&amp;B rose above $100.00 (now $100.00)."_s);

    // Once known, the capabilities are not asked again.
    ASSERT_NE(show(levelRule(u"SOL"_s, 100), 100), 0u);
    EXPECT_EQ(server.capabilityRequests(), 1);

    // A click on a notification whose answer came late still opens its chart.
    server.setHoldAnswers(true);
    notifier.deliver(levelRule(u"XRP"_s, 100), 100);
    // The fourth after A&B, ETH and SOL. The service has it, but its reply with the id is held
    // back, so the notifier cannot yet connect that id with XRP. After the release the reply
    // travels ahead of the click.
    ASSERT_TRUE(server.waitForNotifications(4));
    server.releaseAnswers();
    server.emitActionInvoked(server.notifications().last().id, u"default"_s);
    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened, QStringList{u"XRP"_s});
    EXPECT_TRUE(log.lines(QtWarningMsg).isEmpty());
}

TEST_F(AlertNotifierBus, InstalledOnTheEngineDeliversEveryFiring)
{
    AlertEngine engine;
    notifier.install(engine);
    // A step from 99 to 100 reaches the first level and passes the second, so one evaluation fires
    // twice and the notifications must follow in rule order.
    const QList<AlertRule> rules{levelRule(u"BTC"_s, 100, someId), levelRule(u"BTC"_s, 99.5, otherId)};
    engine.evaluate(rules, {{u"BTC"_s, 99}}, {}, clock.monotonicNow());
    // The engine goes by the time it is given, so the fake clock need not be advanced.
    engine.evaluate(rules, {{u"BTC"_s, 100}}, {}, clock.monotonicNow() + 1s);

    ASSERT_TRUE(server.waitForNotifications(2));
    EXPECT_EQ(server.notifications()[0].summary, AlertNotifier::title(rules[0], 100));
    EXPECT_EQ(server.notifications()[1].summary, AlertNotifier::title(rules[1], 100));
}

TEST_F(AlertNotifierBus, ServiceThatIsThereNeedsNoWord)
{
    notifier.requestAuthorizationIfNeeded();
    // The check's answer comes before the answers of this later round trip.
    const uint btc = show(levelRule(u"BTC"_s, 100), 100);
    server.emitActionInvoked(btc, u"default"_s);
    ASSERT_TRUE(waitForOpened(1));
    EXPECT_TRUE(log.lines(QtWarningMsg).isEmpty());
}

// ---- Whether anyone can show notifications ----

// The answers of checkService(), as they arrive.
struct ServiceAnswers
{
    QList<bool> answers;
    std::function<void(bool)> record()
    {
        // Captures `this`, so the object has to stay in place until the last answer has arrived or
        // can no longer come.
        return [this](bool available) { answers.append(available); };
    }
    bool waitFor(qsizetype count) const
    {
        // Tests compare the whole list afterwards, which also catches an answer given twice.
        return QTest::qWaitFor([&] { return answers.size() >= count; }, 5000);
    }
};

// ---- Plain notifications ----

TEST_F(AlertNotifierBus, PlainNotificationHasNoActionNorSoundAndSaysWhetherItWasShown)
{
    // With markup announced, the body has to be escaped here just as for alerts.
    server.setCapabilities({u"body"_s, u"body-markup"_s});
    ServiceAnswers shown;
    notifier.post(u"Title"_s, u"~/a & <b>.plist"_s, shown.record());
    ASSERT_TRUE(server.waitForNotifications(1));
    ASSERT_TRUE(shown.waitFor(1));
    EXPECT_EQ(shown.answers, QList<bool>{true});
    const auto &notification = server.notifications().first();
    EXPECT_EQ(notification.appName, u"Fennerwhisk"_s);
    EXPECT_EQ(notification.summary, u"Title"_s);
    EXPECT_EQ(notification.body, u"~/a &amp; &lt;b&gt;.plist"_s);
    EXPECT_TRUE(notification.actions.isEmpty());
    // Neither a sound nor a symbol or identifier: only the entry that names the application.
    EXPECT_EQ(notification.hints, (QVariantMap{{u"desktop-entry"_s, u"com.caldrumwerk.fennerwhisk"_s}}));

    // A click on it opens nothing; signals arrive in order, so once the click on a later alert
    // is handled, so is this one.
    const uint noticeId = notification.id;
    const uint alert = show(levelRule(u"BTC"_s, 1), 2);
    ASSERT_NE(alert, 0u);
    server.emitActionInvoked(noticeId, u"default"_s);
    server.emitActionInvoked(alert, u"default"_s);
    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened, QStringList{u"BTC"_s});
}

TEST_F(AlertNotifierBus, RefusedPlainNotificationSaysSo)
{
    // The service is present and replies with an error, so `false` covers a refusal as well as the
    // lack of a service.
    server.setRefuseNotifications(true);
    ServiceAnswers shown;
    notifier.post(u"Title"_s, u"Body"_s, shown.record());
    ASSERT_TRUE(shown.waitFor(1));
    EXPECT_EQ(shown.answers, QList<bool>{false});
}

TEST(AlertNotifierPlain, WithoutABusItIsNotShownAndSaysSoFromTheEventLoop)
{
    DataLog log;
    AlertNotifier notifier(PrivateSessionBus::unreachable());
    ServiceAnswers shown;
    notifier.post(u"Title"_s, u"Body"_s, shown.record());
    // Checked before any event loop runs: the callback must not be called from within post(), even
    // though the failure is known at once.
    EXPECT_TRUE(shown.answers.isEmpty());
    ASSERT_TRUE(shown.waitFor(1));
    EXPECT_EQ(shown.answers, QList<bool>{false});
}

TEST_F(AlertNotifierBus, ServiceCheckFindsTheRunningService)
{
    // The answer is tied to the life of this object; NoAnswerOnceTheContextIsGone shows what
    // happens when it goes first.
    QObject context;
    ServiceAnswers seen;
    notifier.checkService(&context, seen.record());
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(seen.answers, QList<bool>{true});
    EXPECT_TRUE(log.lines(QtWarningMsg).isEmpty());
}

TEST(AlertNotifierServiceCheck, NoServiceOnTheBusIsFalseAndLogsNothing)
{
    // The bus works but no notification service is registered on it, unlike the next test, where
    // there is no connection to ask through.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
    DataLog log;
    AlertNotifier notifier(bus.connect());
    QObject context;
    ServiceAnswers seen;
    notifier.checkService(&context, seen.record());
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(seen.answers, QList<bool>{false});
    EXPECT_TRUE(log.lines(QtWarningMsg).isEmpty()) << "the caller tells the user; the log stays quiet";
}

TEST(AlertNotifierServiceCheck, WithoutABusTheAnswerIsFalseFromTheEventLoop)
{
    AlertNotifier notifier(PrivateSessionBus::unreachable());
    QObject context;
    ServiceAnswers seen;
    notifier.checkService(&context, seen.record());
    EXPECT_TRUE(seen.answers.isEmpty()) << "never answered inside the call";
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(seen.answers, QList<bool>{false});
}

TEST(AlertNotifierServiceCheck, NoAnswerOnceTheContextIsGone)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
    FakeNotificationServer server(bus.connect());
    ASSERT_TRUE(server.isRegistered());
    AlertNotifier notifier(bus.connect());

    ServiceAnswers gone;
    auto context = std::make_unique<QObject>();
    notifier.checkService(context.get(), gone.record());
    // Destroyed before the event loop has run, so the answer is still on its way.
    context.reset();
    // A later check on the same connection is answered after the first.
    QObject alive;
    ServiceAnswers later;
    notifier.checkService(&alive, later.record());
    // The second answer marks the moment by which the first would have come, so no fixed delay is
    // needed.
    ASSERT_TRUE(later.waitFor(1));
    EXPECT_TRUE(gone.answers.isEmpty());
}

TEST(AlertNotifierServiceCheck, GoneNotifierLeavesNothingBehind)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
    QObject context;
    ServiceAnswers seen;
    {
        // The inner scope destroys the notifier with its question still open, while context and
        // answers live on.
        AlertNotifier notifier(bus.connect());
        notifier.checkService(&context, seen.record());
    }
    // No later answer can serve as a marker once the notifier is gone, so the test runs the event
    // loop for a short while. Nothing at all must arrive, not even `false`.
    QTest::qWait(50);
    EXPECT_TRUE(seen.answers.isEmpty());
}

// ---- Without a service, without a bus ----

TEST(AlertNotifierWithoutService, EveryAlertIsOneWarning)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
    DataLog log;
    AlertNotifier notifier(bus.connect());

    notifier.requestAuthorizationIfNeeded();
    // This warning is awaited before any alert is delivered, so it is sure to be the first line
    // and can be cut off below.
    ASSERT_TRUE(log.waitForLines(QtWarningMsg, 1));
    EXPECT_TRUE(log.lines(QtWarningMsg).first().contains(u"no notification service"_s));

    notifier.deliver(levelRule(u"BTC"_s, 100), 100);
    notifier.deliver(levelRule(u"ETH"_s, 100), 100);
    // One from the check and one for each of the two alerts.
    ASSERT_TRUE(log.waitForLines(QtWarningMsg, 3));
    // The bus may answer the two failed calls in either order.
    const QStringList alerts = log.lines(QtWarningMsg).mid(1);
    ASSERT_EQ(alerts.size(), 2) << alerts.join(u'\n').toStdString();
    // Filtering by symbol makes the check independent of the order and still catches two warnings
    // for the same alert.
    EXPECT_EQ(alerts.filter(u"BTC"_s).size(), 1) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(alerts.filter(u"ETH"_s).size(), 1) << alerts.join(u'\n').toStdString();
}

TEST(AlertNotifierWithoutBus, AlertsStillEvaluateAndEachIsOneWarning)
{
    DataLog log;
    AlertNotifier notifier(PrivateSessionBus::unreachable());
    AlertEngine engine;
    notifier.install(engine);

    notifier.requestAuthorizationIfNeeded();
    // Read without waiting: with no connection the warning is logged during the call itself.
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 1);

    const AlertRule rule = levelRule(u"BTC"_s, 100);
    const AlertEngine::Time now = 12h;
    engine.evaluate({rule}, {{u"BTC"_s, 99}}, {}, now);
    engine.evaluate({rule}, {{u"BTC"_s, 100}}, {}, now + 1s);

    // The firing counts for the engine, cool-down included, even though its notification could not
    // be shown.
    EXPECT_EQ(engine.lastFired(rule.id), now + 1s);
    const QStringList warnings = log.lines(QtWarningMsg);
    // The check's warning and the alert's. The size is asserted because `warnings[1]` is read
    // next.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[1].contains(AlertNotifier::title(rule, 100))) << warnings[1].toStdString();
}

TEST(AlertNotifierLifetime, FiringsAfterTheNotifierIsGoneAreDropped)
{
    AlertEngine engine;
    auto notifier = std::make_unique<AlertNotifier>(PrivateSessionBus::unreachable());
    notifier->install(engine);
    // The engine keeps the callback that install() gave it, so the next firing calls into it with
    // the notifier already destroyed.
    notifier.reset();

    // Created only now, so that it collects what the firing causes and nothing from the notifier's
    // own life.
    DataLog log;
    const AlertRule rule = levelRule(u"BTC"_s, 100);
    const AlertEngine::Time now = 12h;
    engine.evaluate({rule}, {{u"BTC"_s, 99}}, {}, now);
    engine.evaluate({rule}, {{u"BTC"_s, 100}}, {}, now + 1s);
    EXPECT_EQ(engine.lastFired(rule.id), now + 1s);
    // An existing notifier without a bus would log a warning for this alert. None here means that
    // the firing did not reach one.
    EXPECT_TRUE(log.lines(QtWarningMsg).isEmpty());
}

// The shared notifier talks to whatever the session bus is; here, a private one, which is gone
// after this test: the shared notifier then holds a dead connection for the rest of the process.
TEST(AlertNotifierShared, UsesTheSessionBus)
{
    // Static, so it outlives the fixture-less test body: when the tests are repeated in one
    // process, the second run is skipped, because the shared notifier would still hold the
    // connection to the first run's bus.
    static bool bound = false;
    if (std::exchange(bound, true))
        GTEST_SKIP() << "the shared notifier keeps the session bus of its first use";
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
    FakeNotificationServer server(bus.connect());
    ASSERT_TRUE(server.isRegistered());
    // Has to happen before the first use of shared() in the process, which is when the session bus
    // is chosen. The service is registered beforehand, so it is there when the alert arrives.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    AlertNotifier::shared().deliver(levelRule(u"BTC"_s, 100), 100);
    EXPECT_TRUE(server.waitForNotifications(1));
    EXPECT_EQ(&AlertNotifier::shared(), &AlertNotifier::shared());
}

} // namespace
