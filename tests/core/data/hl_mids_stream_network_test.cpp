// The mid-price stream on the network the environment describes: the authorities it trusts,
// the proxy it goes through, and how long an opening may take.
#include "core/data/hl_mids_stream.h"

#include "hl_mids_stream_support.h"

#include "bundle_overlay.h"
#include "connect_proxy.h"
#include "core/data/endpoints.h"
#include "core/data/http.h"
#include "fake_clock.h"
#include "fake_websocket_server.h"
#include "file_bytes.h"
#include "flood_server.h"
#include "held_fifo.h"
#include "log_capture.h"
#include "loopback_tls.h"
#include "private_network.h"
#include "proxy_cases.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "scoped_environment.h"
#include "socks_relay.h"
#include "task_result.h"
#include "thread_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using namespace HLMidsTest;

namespace {

// The stream connects to `server`, subscribes and hands on a batch the server sends.
::testing::AssertionResult delivers(FakeWebSocketServer &server, const Receiver &receiver)
{
    if (!server.waitForMessages(2))
        return ::testing::AssertionFailure() << "no subscription reached the server";
    server.sendText(batchFrame(u"BTC"_s, u"1"_s));
    if (!receiver.waitForBatches(1))
        return ::testing::AssertionFailure() << "no batch arrived";
    if (*receiver.batches != QList<Mids>{{{u"BTC"_s, 1}}})
        return ::testing::AssertionFailure() << "a batch other than the one sent arrived";
    return ::testing::AssertionSuccess();
}

} // namespace

// The stream trusts what HTTP requests trust: a wss server and an https server, each with the
// certificate the test authority signed, are both reached or both refused, wherever the
// authority is: named by SSL_CERT_FILE or SSL_CERT_DIR, or only in libcurl's default bundle.
struct TrustCase
{
    const char *name;
    enum class Authority { Nowhere, InCertFile, InCertDir, InDefaultBundle } authority;
};

void PrintTo(const TrustCase &c, std::ostream *os)
{
    *os << c.name;
}

class HLMidsStreamTrust : public testing::TestWithParam<TrustCase>
{ };

TEST_P(HLMidsStreamTrust, IsWhatHttpTrusts)
{
    using Authority = TrustCase::Authority;
    const Authority authority = GetParam().authority;
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    QTemporaryDir folder;
    std::optional<BundleOverlay> bundle;
    switch (authority) {
    case Authority::Nowhere:
        break;
    case Authority::InCertFile:
        environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));
        break;
    case Authority::InCertDir:
        // Under the name OpenSSL looks it up by, as libcurl needs.
        ASSERT_TRUE(QFile::copy(LoopbackTls::authorityPath(), folder.filePath(LoopbackTls::authorityHashedName())));
        environment.set("SSL_CERT_DIR", QFile::encodeName(folder.path()));
        break;
    case Authority::InDefaultBundle:
        // The system's authorities and the test's, over the default bundle, seen by this
        // process alone.
        bundle.emplace();
        if (!bundle->isMounted())
            GTEST_SKIP() << bundle->whyNot().toStdString();
        ASSERT_TRUE(bundle->append(readFile(LoopbackTls::authorityPath())));
        break;
    }
    const bool trusted = authority != Authority::Nowhere;

    TlsPageServer page;
    Http::Request request;
    request.url = page.url();
    const auto reply = resultOf(Http::fetch(request));
    ASSERT_TRUE(reply.has_value()) << "the fetch did not finish";
    EXPECT_EQ(reply->has_value(), trusted) << "HTTP";

    FakeWebSocketServer server(LoopbackTls::serverConfiguration());
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);

    stream.start();

    if (trusted) {
        EXPECT_TRUE(delivers(server, receiver)) << "the stream";
        EXPECT_TRUE(scheduled.isEmpty());
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() >= 3; }, 5000)) << "it retries";
    EXPECT_EQ(server.connectionCount(), 0) << "no WebSocket over a certificate nobody vouches for";
    // An outage of the default log: its first failure, at the info level, and no repeat.
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines()[0].startsWith(u"info: HL mids socket: "_s)) << log.lines()[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamTrust,
                         testing::Values(TrustCase{"AuthorityNowhere", TrustCase::Authority::Nowhere},
                                         TrustCase{"AuthorityInCertFile", TrustCase::Authority::InCertFile},
                                         TrustCase{"AuthorityInCertDir", TrustCase::Authority::InCertDir},
                                         TrustCase{"AuthorityInDefaultBundle", TrustCase::Authority::InDefaultBundle}),
                         [](const testing::TestParamInfo<TrustCase> &param) { return std::string(param.param.name); });

// An authority added to the store while the stream keeps failing on the certificate is trusted
// at the next attempt, wherever libcurl would find it: in its default bundle (as
// update-ca-certificates rewrites it), in the file SSL_CERT_FILE names, or in the folder
// SSL_CERT_DIR names.
struct MendedStoreCase
{
    const char *name;
    enum class Store { DefaultBundle, CertFile, CertDir } store;
};

void PrintTo(const MendedStoreCase &c, std::ostream *os)
{
    *os << c.name;
}

class HLMidsStreamMendedStore : public testing::TestWithParam<MendedStoreCase>
{ };

TEST_P(HLMidsStreamMendedStore, IsTrustedAtTheNextAttempt)
{
    using Store = MendedStoreCase::Store;
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    QTemporaryDir folder;
    const QString certFile = folder.filePath(u"company.pem"_s);
    std::optional<BundleOverlay> bundle;
    switch (GetParam().store) {
    case Store::DefaultBundle:
        bundle.emplace();
        if (!bundle->isMounted())
            GTEST_SKIP() << bundle->whyNot().toStdString();
        break;
    case Store::CertFile:
        // A certificate, but not the authority the server's was signed by.
        ASSERT_TRUE(QFile::copy(LoopbackTls::serverCertificatePath(), certFile));
        environment.set("SSL_CERT_FILE", QFile::encodeName(certFile));
        break;
    case Store::CertDir:
        environment.set("SSL_CERT_DIR", QFile::encodeName(folder.path()));
        break;
    }
    const auto mend = [&] {
        const QByteArray authority = readFile(LoopbackTls::authorityPath());
        switch (GetParam().store) {
        case Store::DefaultBundle:
            return bundle->append(authority);
        case Store::CertFile: {
            QFile file(certFile);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(authority) == authority.size();
        }
        case Store::CertDir:
            return QFile::copy(LoopbackTls::authorityPath(), folder.filePath(LoopbackTls::authorityHashedName()));
        }
        return false;
    };

    FakeWebSocketServer server(LoopbackTls::serverConfiguration());
    FakeClock clock;
    Receiver receiver;
    HLMidsStream::Options options; // the program's pauses: 1 s, then 2 s …
    options.url = server.url();
    options.clock = &clock;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);

    stream.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() == 1; }, 5000)) << "the certificate was trusted";
    clock.advance(1s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() == 2; }, 5000)) << "the second attempt";
    EXPECT_EQ(server.connectionCount(), 0);

    // A few seconds in, while the stream pauses, the user adds the authority.
    ASSERT_TRUE(mend());
    clock.advance(2s);

    EXPECT_TRUE(delivers(server, receiver));
    EXPECT_EQ(scheduled.size(), 2) << "the attempt after the mend failed";
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamMendedStore,
                         testing::Values(MendedStoreCase{"DefaultBundle", MendedStoreCase::Store::DefaultBundle},
                                         MendedStoreCase{"CertFile", MendedStoreCase::Store::CertFile},
                                         MendedStoreCase{"CertDir", MendedStoreCase::Store::CertDir}),
                         [](const testing::TestParamInfo<MendedStoreCase> &param) {
                             return std::string(param.param.name);
                         });

// The stream goes through the proxy that an HTTP request to the same host would take.
class HLMidsStreamProxy : public testing::TestWithParam<ProxyCase>
{ };

TEST_P(HLMidsStreamProxy, GoesWhereAnHttpRequestWould)
{
    const ProxyCase &c = GetParam();
    ConnectProxy proxy;
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));
    for (const auto &[name, value] : c.variables)
        environment.set(name, proxyCaseValue(value, proxy.address()));
    std::unique_ptr<FakeWebSocketServer> server = c.secure
        ? std::make_unique<FakeWebSocketServer>(LoopbackTls::serverConfiguration())
        : std::make_unique<FakeWebSocketServer>();
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server->url()));

    stream.start();

    EXPECT_TRUE(delivers(*server, receiver));
    EXPECT_EQ(proxy.requests(),
              c.throughProxy
                  ? QList<QByteArray>{"CONNECT 127.0.0.1:" + QByteArray::number(server->url().port()) + " HTTP/1.1"}
                  : QList<QByteArray>{});
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamProxy, testing::ValuesIn(proxyCases()), proxyCaseName);

namespace {

// A proxy string ("{socks}" stands for the SOCKS relay's host:port).
struct StreamProxyCase
{
    const char *name;
    const char *proxy;
    QList<std::pair<QByteArray, QByteArray>> logins = {}; // the user and password the proxy is given
    friend void PrintTo(const StreamProxyCase &c, std::ostream *os) { *os << c.name; }
};

std::string streamProxyCaseName(const testing::TestParamInfo<StreamProxyCase> &param)
{
    return param.param.name;
}

} // namespace

// A SOCKS5 proxy named as libcurl reads it, a scheme followed by one to three '/' and a password
// a URL cannot hold included: the stream goes through it, as an HTTP request would.
class HLMidsStreamSocks : public testing::TestWithParam<StreamProxyCase>
{ };

TEST_P(HLMidsStreamSocks, GoesThroughIt)
{
    SocksRelay relay;
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("all_proxy", QByteArray(GetParam().proxy).replace("{socks}", relay.authority()));
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));

    stream.start();

    EXPECT_TRUE(delivers(server, receiver));
    EXPECT_EQ(relay.targets(), QList<QByteArray>{"127.0.0.1:" + QByteArray::number(server.url().port())});
    EXPECT_EQ(relay.logins(), GetParam().logins);
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamSocks,
                         testing::Values(StreamProxyCase{"TwoSlashes", "socks5h://{socks}"},
                                         StreamProxyCase{"OneSlash", "socks5h:/{socks}"},
                                         StreamProxyCase{"ThreeSlashesNamesLookedUpHere", "socks5:///{socks}"},
                                         StreamProxyCase{"OneSlashInCapitalsWithAPasswordAUrlCannotHold",
                                                         "SOCKS5h:/user:pa^ss@{socks}",
                                                         {{"user", "pa^ss"}}}),
                         streamProxyCaseName);

// A proxy this socket cannot go through (SOCKS4, a SOCKS4a named with one slash) or that is no
// address at all as libcurl reads it fails the attempt: the stream never goes around it, and
// says why.
class HLMidsStreamUnusableProxy : public testing::TestWithParam<StreamProxyCase>
{ };

TEST_P(HLMidsStreamUnusableProxy, NeverGoesAroundIt)
{
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("http_proxy", GetParam().proxy);
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server.url()));
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);

    stream.start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() >= 3; }, 5000));
    EXPECT_EQ(server.connectionCount(), 0);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines()[0],
              u"info: HL mids socket: the proxy set for ws addresses is not one this connection can use"_s);
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamUnusableProxy,
                         testing::Values(StreamProxyCase{"Socks4", "socks4://127.0.0.1:9"},
                                         StreamProxyCase{"Socks4aWithOneSlash", "socks4a:/127.0.0.1:9"},
                                         StreamProxyCase{"FourSlashes", "socks5h:////127.0.0.1:9"},
                                         StreamProxyCase{"SchemeWithoutASlash", "socks5h:127.0.0.1:9"},
                                         StreamProxyCase{"EmptyScheme", "://127.0.0.1:9"},
                                         StreamProxyCase{"EmptySchemeWithThreeSlashes", ":///127.0.0.1:9"},
                                         StreamProxyCase{"BlankInThePassword", "http://user:pa ss@127.0.0.1:9"}),
                         streamProxyCaseName);

// The stream goes where an HTTP request would with a proxy that has a user or password: never
// around one libcurl would leave out (the attempt fails, saying so, and nothing reaches the
// server or a proxy), and through one libcurl uses.
class HLMidsStreamProxyLogin : public testing::TestWithParam<ProxyLoginCase>
{ };

TEST_P(HLMidsStreamProxyLogin, GoesWhereAnHttpRequestWould)
{
    const ProxyLoginCase &c = GetParam();
    ConnectProxy httpProxy;
    SocksRelay socks;
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));
    environment.set(c.variable, proxyLoginValue(c.proxy, httpProxy.address(), socks.authority()));
    std::unique_ptr<FakeWebSocketServer> server = c.secure
        ? std::make_unique<FakeWebSocketServer>(LoopbackTls::serverConfiguration())
        : std::make_unique<FakeWebSocketServer>();
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server->url()));
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);

    stream.start();

    if (c.used) {
        EXPECT_TRUE(delivers(*server, receiver));
        EXPECT_EQ(httpProxy.requests().size() + socks.targets().size(), 1) << "not through the proxy";
        return;
    }
    // Each attempt fails at once, reaching neither a proxy nor the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() >= 3 || server->connectionCount() > 0; }, 5000));
    EXPECT_EQ(server->connectionCount(), 0) << "the stream reached the server";
    EXPECT_TRUE(httpProxy.requests().isEmpty());
    EXPECT_TRUE(socks.targets().isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines()[0],
              u"info: HL mids socket: the proxy set for "_s + server->url().scheme() +
                  u" addresses is not one this connection can use"_s);
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamProxyLogin, testing::ValuesIn(proxyLoginCases()), proxyLoginCaseName);

// Where no name server answers at all (nothing listens on the private network's port 53), the
// outage line says what failed, in words, for a plain and a secure address alike.
class HLMidsStreamNoNameServer : public testing::TestWithParam<const char *>
{ };

TEST_P(HLMidsStreamNoNameServer, SaysTheHostWasNotFound)
{
    if (!PrivateNetwork::entered())
        GTEST_SKIP() << "no private network namespace here";
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(),
                        fastOptions(QUrl(QString::fromLatin1(GetParam()) + u"://mids.nowhere.test/ws"_s)));
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);

    stream.start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.size() >= 2; }, 10'000));
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines()[0], u"info: HL mids socket: Host not found"_s);
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamNoNameServer, testing::Values("ws", "wss"),
                         [](const testing::TestParamInfo<const char *> &param) {
                             return std::string(param.param) == "ws" ? "Plain" : "Tls";
                         });

// Whatever holds an opening up, it ends at the deadline as a failed attempt: the pause grows as
// after any failure, the outage is written once, and once the way is clear a connection delivers.
struct OpeningCase
{
    const char *name;
    enum class Hostile {
        FloodingProxy, // answers CONNECT with header lines that never end
        SilentProxy, // takes CONNECT and never answers
        SilentServer, // takes the handshake and never answers
        EndlessHandshake, // answers the handshake with header lines that never end, in a trickle
    } hostile;
};

void PrintTo(const OpeningCase &c, std::ostream *os)
{
    *os << c.name;
}

class HLMidsStreamOpening : public testing::TestWithParam<OpeningCase>
{ };

TEST_P(HLMidsStreamOpening, EndsAtTheDeadlineAndTriesAgain)
{
    using Hostile = OpeningCase::Hostile;
    const Hostile hostile = GetParam().hostile;
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    const Endpoints endpoints = Endpoints::current();
    const auto restoreEndpoints = qScopeGuard([&] { Endpoints::current() = endpoints; });

    const QByteArray floodLine = "X-Flood: " + QByteArray(4087, 'a') + "\r\n";
    FloodServer floodingProxy("HTTP/1.1 200 Connection established\r\n", floodLine);
    RawTcpServer silent({}, RawTcpServer::After::StayOpen);
    FloodServer endlessHandshake("HTTP/1.1 101 Switching Protocols\r\n", "X-Drip: a\r\n");
    endlessHandshake.drip(20ms);
    FakeWebSocketServer healthy;
    switch (hostile) {
    case Hostile::FloodingProxy:
        environment.set("http_proxy", floodingProxy.url().toEncoded());
        Endpoints::current().exchangeStream = healthy.url();
        break;
    case Hostile::SilentProxy:
        environment.set("http_proxy", silent.url().toEncoded());
        Endpoints::current().exchangeStream = healthy.url();
        break;
    case Hostile::SilentServer:
        Endpoints::current().exchangeStream = silent.url(u"/ws"_s);
        Endpoints::current().exchangeStream.setScheme(u"ws"_s);
        break;
    case Hostile::EndlessHandshake:
        Endpoints::current().exchangeStream = endlessHandshake.url(u"/ws"_s);
        Endpoints::current().exchangeStream.setScheme(u"ws"_s);
        break;
    }
    // The opening is under way once the hostile side has the request (and, flooding, has sent
    // more than it keeps queued: the stream is reading).
    const auto underWay = [&](int attempt) {
        switch (hostile) {
        case Hostile::FloodingProxy:
            return QTest::qWaitFor(
                [&] {
                    return floodingProxy.connectionCount() == attempt && floodingProxy.bytesSent() > attempt * 200'000;
                },
                5000);
        case Hostile::SilentProxy:
        case Hostile::SilentServer:
            return QTest::qWaitFor([&] { return silent.connectionCount() == attempt; }, 5000) &&
                silent.waitForRequest();
        case Hostile::EndlessHandshake:
            return QTest::qWaitFor(
                [&] { return endlessHandshake.connectionCount() == attempt && endlessHandshake.bytesSent() > 100; },
                5000);
        }
        return false;
    };
    const auto hostileConnections = [&] {
        return floodingProxy.openConnectionCount() + silent.openConnectionCount() +
            endlessHandshake.openConnectionCount();
    };

    FakeClock clock;
    Receiver receiver;
    HLMidsStream::Options options; // the program's deadline and pauses: 15 s, then 1 s, 2 s …
    options.clock = &clock;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);
    ASSERT_EQ(HLMidsStream::maxOpeningTime, 15s);

    stream.start();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(underWay(attempt)) << "attempt " << attempt;
        clock.advance(15s - 1ms);
        QCoreApplication::processEvents();
        ASSERT_EQ(scheduled.size(), attempt - 1) << "attempt " << attempt << " ended before its deadline";
        clock.advance(1ms);
        ASSERT_EQ(scheduled.size(), attempt) << "attempt " << attempt << " outlived its deadline";
        EXPECT_EQ(scheduled.last().at(0).value<std::chrono::milliseconds>(), attempt == 1 ? 1s : 2s);
        EXPECT_EQ(stream.connectionStartedAt(), std::nullopt);
        EXPECT_TRUE(QTest::qWaitFor([&] { return hostileConnections() == 0; }, 5000)) << "the connection stays open";
        if (attempt == 1)
            clock.advance(1s);
    }
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines()[0], u"info: HL mids socket: not open within 15 s"_s);

    // The way is clear again.
    environment.unset("http_proxy");
    Endpoints::current().exchangeStream = healthy.url();
    clock.advance(2s);
    EXPECT_TRUE(delivers(healthy, receiver));
    clock.advance(15s);
    EXPECT_EQ(scheduled.size(), 2) << "an open connection has no deadline";
    EXPECT_EQ(healthy.openConnections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamOpening,
                         testing::Values(OpeningCase{"FloodingProxy", OpeningCase::Hostile::FloodingProxy},
                                         OpeningCase{"SilentProxy", OpeningCase::Hostile::SilentProxy},
                                         OpeningCase{"SilentServer", OpeningCase::Hostile::SilentServer},
                                         OpeningCase{"EndlessHandshake", OpeningCase::Hostile::EndlessHandshake}),
                         [](const testing::TestParamInfo<OpeningCase> &param) {
                             return std::string(param.param.name);
                         });

// A certificate store that never opens (on a mount that hangs: here the store's stamp waits in
// the open() of a FIFO nobody writes, as it would in stat() there) holds its reading, not the
// stream: each attempt ends at its opening deadline, the first one saying what it waits for, and
// the stream tries again after its pause, without a second reading beside the one that waits.
// Once the store opens, a connection delivers.
TEST(HLMidsStreamHeldStore, AttemptsEndAtTheirDeadlineWhileOneReadWaits)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    HeldFifo mount(folder.filePath(u"mount"_s));
    ASSERT_TRUE(mount.isValid());
    const QString bundle = folder.filePath(u"authorities.pem"_s);
    ASSERT_TRUE(QFile::copy(LoopbackTls::authorityPath(), bundle));
    const QString certificates = folder.filePath(u"certs"_s);
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"certs"_s));
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("SSL_CERT_FILE", QFile::encodeName(bundle));
    environment.set("SSL_CERT_DIR", QFile::encodeName(certificates));
    const auto readsWaiting = [] {
        return ThreadProbe::openingThreads(QCoreApplication::applicationPid(), u"Thread (pooled)"_s);
    };

    FakeWebSocketServer server(LoopbackTls::serverConfiguration());
    FakeClock clock;
    Receiver receiver;
    HLMidsStream::Options options; // the program's deadline and pauses: 15 s, then 1 s, 2 s …
    options.url = server.url();
    options.clock = &clock;
    options.storeStamper = [fifo = mount.path()](const NetworkEnvironment &network) {
        if (const int held = ::open(fifo.constData(), O_RDONLY); held >= 0)
            ::close(held);
        return network.trustStoreStamp();
    };
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);

    stream.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return readsWaiting() == 1; }, 10'000)) << "the store was never opened";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        clock.advance(15s - 1ms);
        QCoreApplication::processEvents();
        ASSERT_EQ(scheduled.size(), attempt - 1) << "attempt " << attempt << " ended before its deadline";
        clock.advance(1ms);
        ASSERT_EQ(scheduled.size(), attempt) << "attempt " << attempt << " outlived its deadline";
        const auto pause = scheduled.last().at(0).value<std::chrono::milliseconds>();
        EXPECT_EQ(pause, attempt == 1 ? 1s : 2s);
        clock.advance(pause);
        // A second reading would wait in open() beside the first.
        EXPECT_FALSE(QTest::qWaitFor([&] { return readsWaiting() > 1; }, 500)) << "attempt " << attempt + 1;
        EXPECT_EQ(readsWaiting(), 1);
    }
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(log.lines(),
              QStringList{u"info: HL mids socket: not open within 15 s, waiting for the certificates to be read ("_s +
                          bundle + u", "_s + certificates + u')'});

    // The mount comes back: the waiting open() returns, and no later one waits.
    ASSERT_TRUE(mount.release());
    EXPECT_TRUE(delivers(server, receiver));
    EXPECT_EQ(scheduled.size(), 2) << "the attempt under way when the store opened failed";
}

// On real timers, with the deadline shortened: a proxy flooding the main thread with its reply
// does not hold the deadline up.
TEST(HLMidsStreamOpeningOnRealTimers, DeadlineHoldsWhileAProxyFloods)
{
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    FloodServer floodingProxy("HTTP/1.1 200 Connection established\r\n", "X-Flood: " + QByteArray(4087, 'a') + "\r\n");
    environment.set("http_proxy", floodingProxy.url().toEncoded());
    FakeWebSocketServer server;
    Receiver receiver;
    HLMidsStream::Options options = fastOptions(server.url());
    options.openingDeadline = 200ms;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);

    stream.start();

    ASSERT_TRUE(scheduled.wait(10'000));
    EXPECT_GE(floodingProxy.connectionCount(), 1);
    environment.unset("http_proxy");
    EXPECT_TRUE(delivers(server, receiver));
}

namespace {

// The process's resident memory now, in bytes.
qint64 residentBytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// CPU time the whole process has spent, on every thread.
std::chrono::milliseconds processCpuTime()
{
    rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &time) { return qint64(time.tv_sec) * 1000 + time.tv_usec / 1000; };
    return std::chrono::milliseconds(ms(usage.ru_utime) + ms(usage.ru_stime));
}

// The largest resident memory seen, every 50 ms, while the event loop runs for `duration`.
qint64 peakResidentDuring(std::chrono::milliseconds duration)
{
    qint64 peak = residentBytes();
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &sample, [&] { peak = std::max(peak, residentBytes()); });
    sample.start(50ms);
    QTest::qWait(int(std::max<qint64>(duration.count(), 0)));
    return std::max(peak, residentBytes());
}

} // namespace

// A TLS server that answers the upgrade with bytes that never end a line, for 20 s on real
// timers with the program's 15 s deadline: the attempt ends at its deadline, and meanwhile the
// stream reads little, spends little and keeps its memory where a calm run has it.
TEST(HLMidsStreamEndlessUpgradeSlow, CostsLittleAndEndsAtItsDeadline)
{
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));

    // A calm run: a server that opens and sends a batch every 50 ms.
    [[maybe_unused]] qint64 calmPeak = 0; // unused under AddressSanitizer
    {
        FakeWebSocketServer calm(LoopbackTls::serverConfiguration());
        Receiver receiver;
        HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(calm.url()));
        stream.start();
        ASSERT_TRUE(delivers(calm, receiver));
        QTimer batches;
        QObject::connect(&batches, &QTimer::timeout, &calm, [&] { calm.sendText(batchFrame(u"BTC"_s, u"2"_s)); });
        batches.start(50ms);
        calmPeak = peakResidentDuring(2s);
    }

    FloodServer endless("HTTP/1.1 101 ", QByteArray(16 * 1024, 'a'), std::nullopt, LoopbackTls::serverConfiguration());
    QUrl url = endless.url(u"/ws"_s);
    url.setScheme(u"wss"_s);
    Receiver receiver;
    HLMidsStream::Options options = fastOptions(url);
    ASSERT_EQ(options.openingDeadline, 15s);
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), options);
    QSignalSpy scheduled(&stream, &HLMidsStream::reconnectScheduled);
    LogCapture log("com.caldrumwerk.fennerwhisk.data", LogCapture::PrefixLevel);
    const std::chrono::milliseconds cpuBefore = processCpuTime();
    QElapsedTimer sinceStart;
    sinceStart.start();

    stream.start();
    // The deadline runs from the connection: the authorities are read before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return endless.connectionCount() > 0; }, 5000)) << "no connection came";
    const qint64 connectedMs = sinceStart.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return endless.bytesSent() > 16 * 1024; }, 5000)) << "no upgrade was answered";
    qint64 peak = peakResidentDuring(14s - std::chrono::milliseconds(sinceStart.elapsed()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scheduled.isEmpty(); }, 5000)) << "the attempt outlived its deadline";
    const qint64 attemptMs = sinceStart.elapsed();
    peak = std::max(peak, peakResidentDuring(20s - std::chrono::milliseconds(sinceStart.elapsed())));
    const std::chrono::milliseconds cpu = processCpuTime() - cpuBefore;
    const qint64 bytesRead = endless.bytesSent();
    stream.stop();

    EXPECT_GE(attemptMs, 14'900) << "the attempt ended before its deadline";
    EXPECT_LT(attemptMs - connectedMs, 15'500)
        << "the attempt ended " << attemptMs - connectedMs << " ms after it began";
    EXPECT_LT(cpu, 2s) << "the process spent " << cpu.count() << " ms of CPU in 20 s";
#if !defined(__SANITIZE_ADDRESS__) // whose quarantine keeps every buffer the socket frees
    EXPECT_LT(peak - calmPeak, 20 * 1024 * 1024)
        << "resident memory peaked at " << peak / 1024 << " KiB against " << calmPeak / 1024 << " KiB calm";
#endif
    // What the opening took off the wire: its own bound, and what the kernel queues besides.
    EXPECT_LT(bytesRead, 16 * 1024 * 1024) << bytesRead << " bytes went out to the stream";
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_EQ(log.lines()[0], u"info: HL mids socket: not open within 15 s"_s);
}

// Once open, the stream reads batches of any size up to its message limit, over TLS as over
// a plain connection: the bound on an opening is lifted once it is open.
class HLMidsStreamLargeBatch : public testing::TestWithParam<bool>
{ };

TEST_P(HLMidsStreamLargeBatch, ArrivesWhole)
{
    const bool secure = GetParam();
    ScopedEnvironment environment;
    environment.clearNetworkSettings();
    environment.set("SSL_CERT_FILE", QFile::encodeName(LoopbackTls::authorityPath()));
    std::unique_ptr<FakeWebSocketServer> server = secure
        ? std::make_unique<FakeWebSocketServer>(LoopbackTls::serverConfiguration())
        : std::make_unique<FakeWebSocketServer>();
    Receiver receiver;
    HLMidsStream stream(receiver.owner.get(), receiver.callback(), fastOptions(server->url()));
    stream.start();
    // The time is not what is judged here: a loaded machine may take long to read the store on
    // the pool, make the handshake and parse the batch.
    constexpr auto generously = std::chrono::seconds(60);
    ASSERT_TRUE(server->waitForMessages(2, generously));

    // Some 900 KB: 62,000 coins.
    QString frame = uR"({"channel":"allMids","data":{"mids":{)"_s;
    for (int coin = 0; coin < 62'000; ++coin)
        frame += (coin ? u","_s : QString()) + u"\"C"_s + QString::number(coin) + u"\":\"1.5\""_s;
    frame += u"}}}"_s;
    ASSERT_GT(frame.size(), 900'000);
    ASSERT_LT(frame.size(), 1024 * 1024);
    server->sendText(frame);

    ASSERT_TRUE(receiver.waitForBatches(1, generously));
    EXPECT_EQ(receiver.batches->first().size(), 62'000);
    EXPECT_EQ(receiver.batches->first().value(u"C61999"_s), 1.5);
    EXPECT_EQ(server->connectionCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, HLMidsStreamLargeBatch, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &param) { return param.param ? "Tls" : "Plain"; });
