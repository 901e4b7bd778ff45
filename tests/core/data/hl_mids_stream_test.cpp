/*
 * Runs the mid-price stream against a fake WebSocket server, or against addresses that cannot be
 * reached, and checks its subscriptions, batches, pauses, log lines and shutdown. The usual path
 * is to start the stream, wait for its two subscription messages, act on the server or the stream,
 * then wait for the effect. Network events are handled while a wait runs the event loop, so
 * statements between two waits see no new frames or signals from the network. The server, receiver
 * and clock are declared before the stream, which therefore goes first and never outlives what it
 * points to.
 */
#include "core/data/hl_mids_stream.h"

#include "hl_mids_stream_support.h"

#include "fake_clock.h"
#include "fake_websocket_server.h"
#include "log_capture.h"
#include "qt_printers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using namespace HLMidsTest;

namespace {

// The real time, and real timers, with a hook that runs at the next reading of the time.
class HookedClock final : public Clock
{
public:
    // Mutable because wallNow() is const and still has to empty the hook as it uses it.
    mutable std::function<void()> onNextReading;

    QDateTime wallNow() const override
    {
        // The hook is taken out before it runs, so it runs once, and a reading made from inside it
        // finds nothing to call instead of recursing.
        if (auto hook = std::exchange(onNextReading, {}))
            hook();
        return QDateTime::currentDateTimeUtc();
    }
    // Leaves the hook alone: just wallNow() triggers it.
    std::chrono::milliseconds monotonicNow() const override { return Clock::system().monotonicNow(); }
    QTimeZone timeZone() const override { return QTimeZone::utc(); }
    Timer singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        return realTimer(delay, context, std::move(callback));
    }
};

} // namespace

TEST(ReconnectBackoff, DoublesUpToAMinuteAndResets)
{
    // Taken from the defaults rather than written out here, so a changed default pause or factor
    // shows up as a failure.
    const HLMidsStream::Options defaults;
    ReconnectBackoff backoff(defaults.firstDelay, defaults.maxDelay, defaults.delayFactor);
    QList<double> pauses;
    // Nine steps reach past the cap: six pauses double from 1000 to 32000, the seventh would be
    // 64000 and becomes 60000, and two more show that it stays there.
    for (int i = 0; i < 9; ++i)
        pauses.append(backoff.next().count());
    EXPECT_EQ(pauses, (QList<double>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
    backoff.reset();
    EXPECT_EQ(backoff.next().count(), 1000);
}

TEST(HLMidsStream, SubscribesToBothExchangesOnceConnected)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    // Connected before start(), as a spy records nothing emitted before it exists.
    QSignalSpy subscribed(&stream, &HLMidsStream::subscribed);

    stream.start();

    ASSERT_TRUE(server.waitForMessages(2));
    // Compared as parsed objects, so key order and spacing in the message do not matter. The order
    // of the two messages does: the plain subscription comes first, the one with a dex second.
    EXPECT_EQ(
        QJsonDocument::fromJson(server.messages()[0].toUtf8()).object(),
        (QJsonObject{{"method"_L1, "subscribe"_L1}, {"subscription"_L1, QJsonObject{{"type"_L1, "allMids"_L1}}}}));
    EXPECT_EQ(QJsonDocument::fromJson(server.messages()[1].toUtf8()).object(),
              (QJsonObject{{"method"_L1, "subscribe"_L1},
                           {"subscription"_L1, QJsonObject{{"type"_L1, "allMids"_L1}, {"dex"_L1, "xyz"_L1}}}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return subscribed.size() == 1; }, 5000));
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(HLMidsStream, DeliversBatchesInOrderAndDropsOtherFrames)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));

    // Three of these six frames make a batch: the BTC text, the ETH frame although it is binary,
    // and the last one, which loses "abc" as it is no number but keeps xyz:TSLA at 2.5. The
    // response, the broken text and the empty price list make none.
    server.sendText(uR"({"channel":"subscriptionResponse","data":{"method":"subscribe"}})"_s);
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));
    server.sendText(u"not json at all"_s);
    server.sendBinary(batchFrame(u"ETH"_s, u"2"_s).toUtf8());
    server.sendText(uR"({"channel":"allMids","data":{"mids":{}}})"_s);
    server.sendText(uR"({"channel":"allMids","data":{"mids":{"A":"abc","xyz:TSLA":"2.5"}}})"_s);

    // The third batch comes from the last frame sent, so once it is here the earlier frames have
    // been dealt with, and the exact comparison also shows that the others delivered nothing.
    ASSERT_TRUE(receiver.waitForBatches(3));
    EXPECT_EQ(*receiver.batches, (QList<Mids>{{{u"BTC"_s, 1}}, {{u"ETH"_s, 2}}, {{u"xyz:TSLA"_s, 2.5}}}));
    EXPECT_EQ(server.connectionCount(), 1) << "a frame that is not a batch must not end the connection";
    EXPECT_EQ(server.openConnections(), 1);
}

TEST(HLMidsStream, StampsMessagesAndBatchesWithItsClock)
{
    FakeWebSocketServer server;
    Receiver receiver;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    FakeClock clock(start);
    HLMidsStream::Options options = fastOptions(server.url());
    options.clock = &clock;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    stream.start();
    // Checked before any wait: the start of the connection is stamped inside start(), not when the
    // server answers.
    EXPECT_EQ(stream.connectionStartedAt(), start);
    ASSERT_TRUE(server.waitForMessages(2));
    // Subscriptions going out do not count; a message has to come in.
    EXPECT_EQ(stream.lastMessageAt(), std::nullopt);

    // The clock moves before the frame is sent, because the stamp is taken on arrival.
    clock.advance(2s);
    server.sendText(uR"({"channel":"subscriptionResponse"})"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.lastMessageAt().has_value(); }, 5000));
    EXPECT_EQ(stream.lastMessageAt(), start.addSecs(2));
    // A subscription response is a message but not a batch, so the two stamps part here.
    EXPECT_EQ(stream.lastBatchAt(), std::nullopt);

    clock.advance(5s);
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));
    ASSERT_TRUE(receiver.waitForBatches(1));
    // 2 s and then 5 s on the fake clock make 7 s after the start.
    EXPECT_EQ(stream.lastMessageAt(), start.addSecs(7));
    EXPECT_EQ(stream.lastBatchAt(), start.addSecs(7));
    EXPECT_EQ(stream.connectionStartedAt(), start) << "the connection that is open";
    stream.stop();
    EXPECT_EQ(stream.connectionStartedAt(), std::nullopt);
}

TEST(HLMidsStream, ReconnectsQuicklyAfterAConnectionThatBroughtPrices)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));
    // A batch has to arrive before the drop: it is what entitles the next attempt to the first
    // pause.
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));
    ASSERT_TRUE(receiver.waitForBatches(1));

    server.dropConnections();

    ASSERT_TRUE(server.waitForConnections(2));
    // The server's message count runs on across connections: two subscriptions from the first and
    // two from the second.
    ASSERT_TRUE(server.waitForMessages(4)) << "the new connection must subscribe again";
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(scheduled[0][0].value<std::chrono::milliseconds>(), 10ms);
    server.sendText(batchFrame(u"BTC"_s, u"2"_s));
    ASSERT_TRUE(receiver.waitForBatches(2));
    EXPECT_EQ(receiver.batches->last(), (Mids{{u"BTC"_s, 2}}));
}

TEST(HLMidsStream, ReconnectsAfterAnOrderlyClose)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));

    // The other way to lose a connection, next to dropConnections(): the stream must come back
    // from this one too and send both subscriptions again.
    server.closeConnections();

    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(server.waitForMessages(4));
}

TEST(HLMidsStream, BacksOffWhileConnectionsDropBeforeAnyBatch)
{
    FakeWebSocketServer server;
    server.setDropNewConnections(true);
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    stream.start();

    // More than six pauses may have been recorded by the time the wait ends, hence the comparison
    // of the first six below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() >= 6; }, 5000));
    QList<std::chrono::milliseconds> pauses;
    for (const auto &arguments : scheduled)
        pauses.append(arguments[0].value<std::chrono::milliseconds>());
    // Doubling, then the cap.
    EXPECT_EQ(pauses.mid(0, 6), (QList<std::chrono::milliseconds>{10ms, 20ms, 40ms, 80ms, 80ms, 80ms}));

    // Once a connection brings prices, the next failure is retried after the first pause again.
    server.setDropNewConnections(false);
    // Read right after the switch with no wait between, so one connection more than this is one
    // made after the server stopped dropping them.
    const int connections = server.connectionCount();
    ASSERT_TRUE(server.waitForConnections(connections + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 1; }, 5000));
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));
    ASSERT_TRUE(receiver.waitForBatches(1));
    // Empties the record of the failures so far, so that what is read below belongs to the coming
    // drop. Without the batch above, that pause would still be 80 ms.
    scheduled.clear();
    server.dropConnections();
    ASSERT_TRUE(scheduled.wait(5000));
    EXPECT_EQ(scheduled.last()[0].value<std::chrono::milliseconds>(), 10ms);
}

// Offline, every attempt fails the same way: the first failure is logged, then nothing until a
// batch arrives again, and the next failure after that is news again. Both ends of an outage
// are in the default log, at the info level, as for every other service.
TEST(HLMidsStream, FailedAttemptsAreLoggedOncePerOutage)
{
    FakeWebSocketServer server;
    server.setDropNewConnections(true);
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);
    stream.start();
    // Five failures, and so five pauses, must leave a single line in the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() >= 5; }, 5000));
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines()[0].startsWith(u"info: HL mids socket: "_s)) << log.lines()[0].toStdString();

    server.setDropNewConnections(false);
    const int connections = server.connectionCount();
    ASSERT_TRUE(server.waitForConnections(connections + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 1; }, 5000));
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));
    // A second batch shows that the recovery is logged once, not with each batch that follows.
    server.sendText(batchFrame(u"BTC"_s, u"2"_s));
    ASSERT_TRUE(receiver.waitForBatches(2));
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[1].startsWith(u"info: HL mids socket delivering again after "_s))
        << log.lines()[1].toStdString();

    // Deliveries have resumed, so this failure opens a new outage and adds the third line.
    scheduled.clear();
    server.dropConnections();
    ASSERT_TRUE(scheduled.wait(5000));
    ASSERT_EQ(log.lines().size(), 3);
    EXPECT_TRUE(log.lines()[2].startsWith(u"info: HL mids socket: "_s)) << log.lines()[2].toStdString();
}

TEST(HLMidsStream, RetriesWhenNobodyListens)
{
    // Port 0 lets the system pick a free port. The probe is closed before the stream starts, so
    // the attempts find no listener.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QUrl url(u"ws://127.0.0.1:"_s + QString::number(probe.serverPort()) + u"/ws"_s);
    probe.close();
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(url));
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);

    stream.start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() >= 3; }, 5000));
    // The third pause: 10 ms doubled twice.
    EXPECT_EQ(scheduled[2][0].value<std::chrono::milliseconds>(), 40ms);
    EXPECT_TRUE(stream.isRunning());
}

namespace {

// An address where nothing listens: a port that was free a moment ago.
QUrl closedPortURL()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // The port is read while the probe still listens; the probe closes as it leaves scope on
    // return.
    return QUrl(u"ws://127.0.0.1:"_s + QString::number(probe.serverPort()) + u"/ws"_s);
}

// The pauses the stream takes, on its clock, while every attempt fails: each failure is awaited
// (it comes from the network), then the clock moves on by the pause it asked for.
QList<std::chrono::milliseconds> pausesWhileFailing(HLMidsStream &stream, FakeClock &clock, qsizetype count)
{
    // Counts from zero for this call, which keeps its size and that of the list of pauses in step.
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    stream.start();
    QList<std::chrono::milliseconds> pauses;
    while (pauses.size() < count) {
        // The next unread signal sits at index pauses.size(). On a timeout the short list is
        // returned, and the caller's comparison fails instead of the loop hanging.
        if (!QTest::qWaitFor([&] { return scheduled.size() > pauses.size(); }, 20'000))
            break;
        pauses.append(scheduled.at(pauses.size()).at(0).value<std::chrono::milliseconds>());
        EXPECT_EQ(stream.connectionStartedAt(), std::nullopt) << "no connection while pausing";
        // Moving by exactly the pause sets off the next attempt. This happens after the last pause
        // too, so on return another attempt is already under way.
        clock.advance(pauses.last());
    }
    return pauses;
}

struct UnreachableCase
{
    const char *name;
    // A function rather than a URL, so that the port is picked when the test runs and not when the
    // table is built.
    std::function<QUrl()> url;
    QList<std::chrono::milliseconds> pauses;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UnreachableCase. A failure then shows the case's name.
void PrintTo(const UnreachableCase &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace

class Unreachable : public testing::TestWithParam<UnreachableCase>
{ };

// Started without a network, the stream doubles its pause up to a minute and keeps it there;
// a refused connection and a failed name lookup count as failures like any other.
TEST_P(Unreachable, BacksOffToAMinuteOnItsClock)
{
    FakeClock clock;
    Receiver receiver;
    HLMidsStream::Options options; // the program's pauses: 1 s, doubling, 60 s at most
    options.url = GetParam().url();
    options.clock = &clock;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    // The expected list also sets the number of attempts. The nine pauses of the closed port add
    // up to 243 s, which pass on the fake clock without being waited for.
    EXPECT_EQ(pausesWhileFailing(stream, clock, GetParam().pauses.size()), GetParam().pauses);
    EXPECT_TRUE(stream.isRunning());
}

// The last argument names each test after its case, so names must be unique and hold just letters,
// digits and underscores. The .invalid domain is reserved and never resolves.
INSTANTIATE_TEST_SUITE_P(
    Table, Unreachable,
    testing::Values(UnreachableCase{"ClosedPort", closedPortURL, {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s}},
                    // A lookup may be slow where no name server answers: a few attempts show the growth.
                    UnreachableCase{
                        "UnknownHost", [] { return QUrl(u"ws://nonexistent.invalid/ws"_s); }, {1s, 2s, 4s}}),
    [](const testing::TestParamInfo<UnreachableCase> &param) { return std::string(param.param.name); });

// A recycle connects at once, but the pauses after failed attempts go on growing: only prices
// shorten them.
TEST(HLMidsStream, RecycleKeepsThePauseOfFailedAttempts)
{
    FakeClock clock;
    Receiver receiver;
    HLMidsStream::Options options;
    options.url = closedPortURL();
    options.clock = &clock;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    ASSERT_EQ(pausesWhileFailing(stream, clock, 3), (QList<std::chrono::milliseconds>{1s, 2s, 4s}));

    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    // The attempt begun by the helper's last advance fails here and asks for 8 s. The clock then
    // stands still, so the next attempt can come from recycle() alone.
    ASSERT_TRUE(scheduled.wait(20'000));
    stream.recycle();
    EXPECT_TRUE(stream.connectionStartedAt().has_value()) << "a recycle connects at once";
    // The second signal is the failure of the recycled attempt: 16 s, not 1 s, as the recycle left
    // the growth alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() == 2; }, 20'000));
    EXPECT_EQ(scheduled.at(0).at(0).value<std::chrono::milliseconds>(), 8s);
    EXPECT_EQ(scheduled.at(1).at(0).value<std::chrono::milliseconds>(), 16s);

    // A stopped stream starts afresh.
    stream.stop();
    scheduled.clear();
    // Recycling a stopped stream starts it, and its first failure asks for 1 s rather than the 32
    // s that would have come next.
    stream.recycle();
    ASSERT_TRUE(scheduled.wait(20'000));
    EXPECT_EQ(scheduled.at(0).at(0).value<std::chrono::milliseconds>(), 1s);
}

// The message holds a 1 and 1100 * 1024 = 1,126,400 zeros, against a limit of 1,048,576 bytes. The
// stream loses that connection, reconnects and goes on delivering.
TEST(HLMidsStream, OversizedMessageEndsTheConnectionNotTheStream)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));

    // Over 1 MiB: refused without being buffered whole.
    server.sendText(batchFrame(u"BTC"_s, u"1"_s + QString(1100 * 1024, u'0')));

    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(server.waitForMessages(4));
    server.sendText(batchFrame(u"ETH"_s, u"3"_s));
    ASSERT_TRUE(receiver.waitForBatches(1));
    EXPECT_EQ(*receiver.batches, (QList<Mids>{{{u"ETH"_s, 3}}}));
}

TEST(HLMidsStream, StartWhileRunningAndStopWhileStopped)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));

    // A stop counts in the generation even when nothing runs, whereas a start on a running stream
    // changes nothing: no new generation and no second connection.
    stream.stop();
    EXPECT_EQ(stream.generation(), 1u);
    EXPECT_FALSE(stream.isRunning());

    stream.start();
    EXPECT_EQ(stream.generation(), 2u);
    stream.start();
    EXPECT_EQ(stream.generation(), 2u);
    ASSERT_TRUE(server.waitForMessages(2));
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(stream.isRunning());
}

TEST(HLMidsStream, StopClosesAndNeverReconnects)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));

    stream.stop();

    // The close has to travel to the server, so its effect there is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
    // Ten times the reconnection pause: nothing comes back.
    EXPECT_FALSE(server.waitForConnections(2, 100ms));
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));
    EXPECT_TRUE(receiver.batches->isEmpty());
}

TEST(HLMidsStream, StopDuringThePauseCancelsTheReconnection)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream::Options options = fastOptions(server.url());
    // Longer than the usual 10 ms, to leave room for stop() to fall inside the pause. The 200 ms
    // wait below is four times as long.
    options.firstDelay = 50ms;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));

    server.dropConnections();
    ASSERT_TRUE(scheduled.wait(5000));
    stream.stop();

    EXPECT_FALSE(server.waitForConnections(2, 200ms));
}

TEST(HLMidsStream, RecycleOpensAFreshConnection)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));
    const quint64 generation = stream.generation();

    stream.recycle();

    // The recycle counts as a stop and a start, one generation each.
    EXPECT_EQ(stream.generation(), generation + 2);
    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(server.waitForMessages(4));
    // The old connection may still be open at the server when the new one arrives, so the price
    // waits until a single one is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 1; }, 5000));
    server.sendText(batchFrame(u"BTC"_s, u"7"_s));
    ASSERT_TRUE(receiver.waitForBatches(1));
    EXPECT_EQ(receiver.batches->size(), 1) << "only the fresh connection may deliver";
}

TEST(HLMidsStream, NothingReachesAnOwnerThatIsGone)
{
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));
    ASSERT_TRUE(receiver.waitForBatches(1));

    server.sendText(batchFrame(u"BTC"_s, u"2"_s)); // on its way as the owner goes
    // The stream lives on after its owner, which is no parent that would delete it. It must stop
    // within this call, as isRunning() is checked before any event is handled.
    receiver.owner.reset();

    EXPECT_FALSE(stream.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
    server.sendText(batchFrame(u"BTC"_s, u"3"_s));
    EXPECT_FALSE(server.waitForConnections(2, 100ms));
    EXPECT_EQ(receiver.batches->size(), 1);
}

TEST(HLMidsStream, ABatchReadAsTheOwnerGoesIsDropped)
{
    FakeWebSocketServer server;
    Receiver receiver;
    // Turns null when the owner is destroyed, which lets the end of the test confirm that the hook
    // ran.
    QPointer<QObject> owner = receiver.owner.get();
    // The clock is read as each frame arrives: the owner goes between reading and delivery.
    HookedClock clock;
    HLMidsStream::Options options = fastOptions(server.url());
    options.clock = &clock;
    HLMidsStream stream(owner, receiver.callback(), options);
    stream.start();
    ASSERT_TRUE(server.waitForMessages(2));

    // Set after the subscriptions have arrived, so that the readings made while connecting do not
    // use up the hook.
    clock.onNextReading = [&] { receiver.owner.reset(); };
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));

    // The batch is stamped even though it is not delivered, so the stamp proves that the frame was
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.lastBatchAt().has_value(); }, 5000));
    // Gives a delivery that might still be queued its chance to run before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.isNull());
    EXPECT_TRUE(receiver.batches->isEmpty());
}

TEST(HLMidsStream, DestroyingTheStreamClosesTheConnection)
{
    FakeWebSocketServer server;
    Receiver receiver;
    // Held by pointer so that the stream can be destroyed while the server and the receiver are
    // still there to watch.
    auto stream = std::make_unique<HLMidsStream>(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    stream->start();
    ASSERT_TRUE(server.waitForMessages(2));
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));

    // Goes with a frame just sent and not yet read. The server must see the connection close, and
    // no reconnection may follow within ten times the first pause.
    stream.reset();

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
    EXPECT_FALSE(server.waitForConnections(2, 100ms));
}
