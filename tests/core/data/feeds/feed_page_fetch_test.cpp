/*
 * Runs the page fetch against servers on the loopback address and checks what comes back: status,
 * body and its cut, the final address, or nothing at all. fetched() starts a fetch and waits for
 * its result; the servers defined here answer from Qt signals, so the event loop has to keep
 * turning meanwhile. One of them never stops sending, one sends too slowly and one speaks TLS.
 * Tests that expect a timeout pass a limit of a few hundred milliseconds, and the last test checks
 * the default request without fetching.
 */
#include "core/data/feeds/feed_page_fetch.h"

#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "task_result.h"

#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The result is nested: the outer optional says whether the fetch finished, the inner one whether
// it got a response. Both cases of nothing return nullopt, but an unfinished fetch also records a
// failure, so a test that expects nothing can't pass because a fetch hangs.
std::optional<Http::Response> fetched(const QUrl &url, std::chrono::milliseconds limit = FeedPageFetch::timeout)
{
    // The wait outlasts the fetch's own limit, so a slow machine can't cut a fetch short.
    const auto result = resultOf(FeedPageFetch::fetch(url, limit), limit + std::chrono::seconds(10));
    EXPECT_TRUE(result.has_value()) << "the fetch did not finish";
    return result.value_or(std::nullopt);
}

// Repeats the alphabet, so index 26 is "a" again. As 26 doesn't divide a block of, say, 4,096
// bytes (14 are left over), losing such a block would shift the letters and show in a comparison.
QByteArray pageOf(qsizetype bytes)
{
    QByteArray page(bytes, 'x');
    for (qsizetype i = 0; i < page.size(); ++i)
        page[i] = char('a' + i % 26);
    return page;
}

// A server whose body never ends: after the header it keeps writing as fast as the client
// reads, until the client hangs up.
class EndlessServer : public QObject
{
public:
    EndlessServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back. ASSERT returns from its
        // function and so can't be used in a constructor, hence EXPECT.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                // Each report of bytes sent tops up the buffer, so the client's reading sets the
                // pace.
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] { m_hungUp = true; });
            }
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/endless"_s.arg(m_server.serverPort())); }
    bool hungUp() const { return m_hungUp; }

private:
    void answer(QTcpSocket *socket)
    {
        socket->readAll();
        // A request may arrive in pieces, and only the first may trigger the header. The flag
        // belongs to the server and not to the socket, so one instance serves one connection.
        if (std::exchange(m_answered, true))
            return;
        // Without a Content-Length the client can't know the size ahead; only closing the
        // connection would end the body.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
        feed(socket);
    }
    void feed(QTcpSocket *socket)
    {
        // Adds 64 KiB only when less than that is waiting, so at most 131,071 bytes are queued.
        // The state check ends the cycle once the client is gone.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 64 * 1024)
            socket->write(QByteArray(64 * 1024, 'z'));
    }

    QTcpServer m_server;
    bool m_answered = false;
    bool m_hungUp = false;
};

// A server that answers with a header and then one byte of body every 50 ms, forever: the
// connection is never idle long enough for an idle timeout.
class TrickleServer : public QObject
{
public:
    TrickleServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                // Sent on connecting, without reading the request. At one byte per 50 ms the
                // promised 100,000 bytes would take 5,000 seconds, so the body can't be complete
                // within a test.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n");
                connect(socket, &QTcpSocket::disconnected, this, [this] { m_hungUp = true; });
                m_socket = socket;
            }
        });
        connect(&m_drip, &QTimer::timeout, this, [this] {
            if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
                m_socket->write("<");
        });
        m_drip.start(50);
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/slow"_s.arg(m_server.serverPort())); }
    bool hungUp() const { return m_hungUp; }

private:
    QTcpServer m_server;
    QTimer m_drip;
    // Becomes null by itself when the socket is deleted, so a late tick of the timer finds no
    // dangling pointer.
    QPointer<QTcpSocket> m_socket;
    bool m_hungUp = false;
};

// A loopback https server with a certificate for 127.0.0.1 that the process is told to trust.
// It answers "/ok" with a page and every other path with a redirect to `redirectTo`.
class TlsServer : public QObject
{
public:
    explicit TlsServer(QByteArray redirectTo) : m_redirectTo(std::move(redirectTo))
    {
        const QSslCertificate certificate(FakeHttpServer::fixture(u"settings/loopback-cert.pem"_s));
        const QSslKey key(FakeHttpServer::fixture(u"settings/loopback-key.pem"_s), QSsl::Rsa);
        QSslConfiguration serverSide = QSslConfiguration::defaultConfiguration();
        serverSide.setLocalCertificate(certificate);
        serverSide.setPrivateKey(key);
        m_server.setSslConfiguration(serverSide);
        // A QSslServer emits this once the handshake is done, so answer() reads and writes plain
        // text over the encrypted connection.
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));

        // Trusted the way an OpenSSL program is told of another certificate store.
        m_previous = qgetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", QFile::encodeName(QStringLiteral(FIXTURES_DIR "/settings/loopback-cert.pem")));
    }
    // The variable holds for the whole process, so it is put back for the tests that follow.
    // qgetenv gives an empty value for an unset variable, which is why empty leads to unsetting
    // it.
    ~TlsServer() override
    {
        if (m_previous.isEmpty())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", m_previous);
    }

    QUrl url(const QString &path) const
    {
        return QUrl(u"https://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
    }

private:
    void answer(QTcpSocket *socket)
    {
        // Pieces are collected until the blank line that ends the header, then cleared for the
        // next request. The sockets share this buffer, so requests must come one at a time.
        m_request += socket->readAll();
        if (!m_request.contains("\r\n\r\n"))
            return;
        // The space after the path makes the match exact: a longer path that starts with /ok is
        // redirected.
        const bool ok = m_request.startsWith("GET /ok ");
        m_request.clear();
        if (ok)
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\nsecure");
        else
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_redirectTo + "\r\nContent-Length: 0\r\n\r\n");
    }

    QSslServer m_server;
    QByteArray m_redirectTo;
    QByteArray m_request;
    QByteArray m_previous;
};

} // namespace

TEST(FeedPageFetch, SendsOneGetWithOurUserAgentAndReturnsThePage)
{
    FakeHttpServer server;
    const QByteArray feed = FakeHttpServer::fixture(u"settings/feed.xml"_s);
    server.serve("/feed.xml", FakeHttpServer::Reply::text(feed, "application/rss+xml"));

    const auto response = fetched(server.url(u"/feed.xml"_s));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, feed);
    EXPECT_EQ(response->url, server.url(u"/feed.xml"_s));
    // Guards the indexing below and shows that the page was asked for only once.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "Fennerwhisk/1.0 (+https://fennerwhisk.app)");
}

// An error status is still a response, so a caller has to look at the status and can't rely on
// nullopt.
TEST(FeedPageFetch, AnErrorStatusComesBackWithItsStatus)
{
    FakeHttpServer server; // every path answers 404

    const auto response = fetched(server.url(u"/missing"_s));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
}

// Only the first 262,144 bytes are kept, whatever the page's size.
struct SizeCase
{
    const char *name;
    qsizetype pageBytes;
    bool cut;
    friend void PrintTo(const SizeCase &param, std::ostream *os) { *os << param.name; }
};

class FeedPageFetchSize : public ::testing::TestWithParam<SizeCase>
{ };

TEST_P(FeedPageFetchSize, KeepsAtMostThePageLimit)
{
    const QByteArray page = pageOf(GetParam().pageBytes);
    FakeHttpServer server;
    server.serve("/page", FakeHttpServer::Reply::text(page, "text/html"));

    const auto response = fetched(server.url(u"/page"_s));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body.size(), std::min<qsizetype>(page.size(), FeedPageFetch::pageBytes));
    EXPECT_EQ(response->body, page.left(FeedPageFetch::pageBytes));
    EXPECT_EQ(response->truncated, GetParam().cut);
}

// The middle rows pin the edge: 262,144 bytes, which is 256 times 1,024, come back whole, while
// one byte more gives a body of the same size that is marked as truncated.
INSTANTIATE_TEST_SUITE_P(Sizes, FeedPageFetchSize,
                         ::testing::Values(SizeCase{"Small", 1'000, false}, SizeCase{"Exactly", 262'144, false},
                                           SizeCase{"OneOver", 262'145, true}, SizeCase{"Huge", 3'000'000, true}),
                         [](const ::testing::TestParamInfo<SizeCase> &param) { return std::string(param.param.name); });

TEST(FeedPageFetch, StopsReadingAnEndlessPageAndHangsUp)
{
    EndlessServer server;

    // The idle timeout never fires on a page that keeps coming: only the cap ends this.
    const auto response = fetched(server.url());

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, QByteArray(FeedPageFetch::pageBytes, 'z'));
    EXPECT_TRUE(response->truncated);
    // The flag changes only when the event loop delivers the disconnect, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.hungUp(); }, 5000)) << "the connection was left open";
}

TEST(FeedPageFetch, FollowsRedirectsAndReportsTheFinalAddress)
{
    FakeHttpServer server;
    server.serve("/old", FakeHttpServer::Reply::redirect("/blog/", 301));
    server.serve("/blog/", FakeHttpServer::Reply::text("<html>moved</html>", "text/html"));

    const auto response = fetched(server.url(u"/old"_s));

    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "<html>moved</html>");
    EXPECT_EQ(response->url, server.url(u"/blog/"_s));
}

TEST(FeedPageFetch, NeverFollowsARedirectFromHttpsToHttp)
{
    FakeHttpServer plain;
    plain.serve("/feed.xml", FakeHttpServer::Reply::text("<rss/>", "application/rss+xml"));
    // Built after plain, whose address it needs as the redirect's target.
    TlsServer secure(plain.url(u"/feed.xml"_s).toEncoded());

    // Shows that the certificate is accepted. Without this, a failed handshake would satisfy the
    // check on /moved just as well.
    const auto direct = fetched(secure.url(u"/ok"_s));
    ASSERT_TRUE(direct) << "the https server itself must be reachable";
    EXPECT_EQ(direct->body, "secure");

    EXPECT_FALSE(fetched(secure.url(u"/moved"_s)));
    EXPECT_TRUE(plain.requests().isEmpty());
}

TEST(FeedPageFetch, ASilentServerGivesNothingAfterTheTimeout)
{
    RawTcpServer server({}, RawTcpServer::After::StayOpen);

    EXPECT_FALSE(fetched(server.url(u"/slow"_s), 300ms));
    // The request did arrive, so what ran out was the wait for a reply and not the attempt to
    // connect.
    EXPECT_TRUE(server.received().startsWith("GET /slow HTTP/1.1"));
}

TEST(FeedPageFetch, AServerThatTricklesGivesNothingAtTheLimit)
{
    TrickleServer server;

    // About eight bytes arrive in 400 ms. Each would restart an idle timeout, so it takes a limit
    // on the whole fetch to end this.
    EXPECT_FALSE(fetched(server.url(), 400ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.hungUp(); }, 5000));
}

// The numbers are written out here, so a changed constant fails this test even though the size
// checks above follow pageBytes.
TEST(FeedPageFetch, TheRequestUsesTheTwelveSecondTimeoutAndThePageCap)
{
    const Http::Request request = FeedPageFetch::request(QUrl(u"https://example.com/"_s));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.timeout, 12s);
    EXPECT_EQ(request.deadline, 12s);
    EXPECT_EQ(request.maxBodyBytes, 262'144);
    EXPECT_EQ(request.overLimit, Http::Request::OverLimit::TruncateBody);
}
