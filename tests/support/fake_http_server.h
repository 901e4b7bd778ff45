#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>

// A loopback HTTP server for client tests. It listens on 127.0.0.1 at a free port, records
// every request it receives and answers from canned replies chosen by path:
//
//     FakeHttpServer server;
//     server.serve("/info", FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/hl/meta.json"_s)));
//     Endpoints::current().exchange = server.url();
//     … run the client …
//     ASSERT_EQ(server.requests().size(), 1);
//     EXPECT_EQ(server.requests()[0].json()["type"], "meta");
//
// A path without a reply answers 404 with an empty body. Faults an HTTP server cannot make
// (stalls, truncated bodies, resets) are RawTcpServer's job.
class FakeHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Recorded
    {
        QByteArray method; // "GET", "POST" …
        QByteArray path; // percent-encoded, as on the wire
        QByteArray query; // percent-encoded, without "?"; items in the order sent
        Headers headers; // names as received; their order is not kept
        QByteArray body;

        // The first header of that name, compared without regard to case; empty if none.
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
        // The query items decoded, in the order sent.
        QList<std::pair<QString, QString>> queryItems() const;
        // The body read as JSON (a null document when it is not JSON).
        QJsonDocument json() const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Headers headers; // more headers, e.g. {"Location", "/elsewhere"}
        // Answer only after this long (the server keeps serving others meanwhile).
        std::chrono::milliseconds delay{0};

        static Reply json(QByteArray body, int status = 200)
        {
            return text(std::move(body), "application/json", status);
        }
        static Reply text(QByteArray body, QByteArray contentType, int status = 200)
        {
            Reply reply;
            reply.status = status;
            reply.body = std::move(body);
            reply.contentType = std::move(contentType);
            return reply;
        }
        // A redirect to `location` with no body.
        static Reply redirect(QByteArray location, int status = 302)
        {
            return text({}, {}, status).withHeader("Location", std::move(location));
        }
        Reply withHeader(QByteArray name, QByteArray value) const
        {
            Reply copy = *this;
            copy.headers.append({std::move(name), std::move(value)});
            return copy;
        }
        Reply delayedBy(std::chrono::milliseconds pause) const
        {
            Reply copy = *this;
            copy.delay = pause;
            return copy;
        }
    };
    using Handler = std::function<Reply(const Recorded &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = {}) const;

    // The reply for every request to `path` (matched without the query), until replaced.
    void serve(const QByteArray &path, Reply reply);
    // A reply computed per request, e.g. to count calls or answer by query.
    void serve(const QByteArray &path, Handler handler);

    // While refusing, the port takes no connections, as a stopped service's would not; a request
    // on a connection kept open from before is cut off unanswered.
    void setRefusing(bool refusing);
    // While set (not 0), every request is answered with this status and an empty body, as by a
    // service failing inside; the requests are still recorded.
    void setFailingStatus(int status) { m_failingStatus = status; }

    const QList<Recorded> &requests() const { return m_requests; }
    void clearRequests()
    {
        m_requests.clear();
        m_connections.clear();
    }
    // Whether the connection that carried request `index` (in arrival order) is still open, e.g.
    // to see a client give up on a delayed reply: it closes the connection.
    bool isConnectionOpen(qsizetype index) const;
    // Runs the event loop until at least `count` requests have arrived; false after `timeout`.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The contents of a fixture file below tests/fixtures (fails the test if it is missing).
    static QByteArray fixture(const QString &relativePath);

Q_SIGNALS:
    void requestReceived();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QHash<QByteArray, Handler> m_handlers;
    QList<QPointer<QTcpSocket>> m_delayed; // connections whose delayed reply is still to come
    QList<Recorded> m_requests;
    QList<QPointer<QTcpSocket>> m_connections; // each request's, in step with m_requests
    quint16 m_port = 0;
    bool m_refusing = false;
    int m_failingStatus = 0;
};
