/*
 * Records each request, picks a reply by path and writes it at once or from a timer.
 * handleRequest() is the centre: it appends to the request and connection lists in step, then
 * consults the handlers that serve() stored, unless a failing status overrides them. Delayed
 * replies are tracked by their sockets, which the destructor uses to wait for clients that gave
 * up. Requests are handled on the event loop, so a blocking client in the same thread would never
 * get its answer.
 */
#include "fake_http_server.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

void respond(QHttpServerResponder &responder, const FakeHttpServer::Reply &reply)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    // Reply::redirect() passes an empty type, and then no Content-Type header is sent at all.
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

} // namespace

QByteArray FakeHttpServer::Recorded::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    // A header sent with an empty value gives the same result as a missing one; hasHeader() tells
    // them apart.
    return {};
}

bool FakeHttpServer::Recorded::hasHeader(QByteArrayView name) const
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<std::pair<QString, QString>> FakeHttpServer::Recorded::queryItems() const
{
    QList<std::pair<QString, QString>> items;
    // The stored query is still percent-encoded, hence plain ASCII. Splitting comes before
    // decoding, so "a=1%262" gives one item, "a" with the value "1&2".
    const QUrlQuery parsed(QString::fromLatin1(query));
    for (const auto &[key, value] : parsed.queryItems(QUrl::FullyDecoded))
        items.append({key, value});
    return items;
}

QJsonDocument FakeHttpServer::Recorded::json() const
{
    return QJsonDocument::fromJson(body);
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QAbstractHttpServer(parent)
{
    // Port 0 asks the system for a free port; the one it picked is kept, because setRefusing() has
    // to listen on the same one again.
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        ADD_FAILURE() << "the fake HTTP server could not listen on loopback";
}

FakeHttpServer::~FakeHttpServer()
{
    // A delayed reply still pending means its client gave up; it closes its end from the network
    // thread, which then releases that request. Let that finish first: Qt leaks a request whose
    // abort the network thread has not handled when it shuts down.
    const auto peersGone = [this] {
        return std::ranges::none_of(m_delayed, [](const QPointer<QTcpSocket> &socket) {
            return socket && socket->state() == QAbstractSocket::ConnectedState;
        });
    };
    // A delayed reply leaves the list once its timer fires, so a server with none pending is
    // destroyed without waiting. A client still connected holds this up for at most a second.
    if (!m_delayed.isEmpty() && QTest::qWaitFor(peersGone, 1000)) {
        // Closing comes first and the release right after it, on the network thread: give it a
        // moment.
        QTest::qWait(20);
    }
}

QUrl FakeHttpServer::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_port) + path);
}

void FakeHttpServer::serve(const QByteArray &path, Reply reply)
{
    // The fixed reply becomes a handler that ignores its request, so handleRequest() has one kind
    // of entry to call. Inserting replaces what the path had before.
    m_handlers.insert(path, [reply](const Recorded &) { return reply; });
}

void FakeHttpServer::serve(const QByteArray &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void FakeHttpServer::setRefusing(bool refusing)
{
    // exchange() returns the former state. Without this early return, a repeated
    // setRefusing(false) would call listen() on a server that is already listening and fail the
    // test.
    if (std::exchange(m_refusing, refusing) == refusing)
        return;
    // Closing a listener leaves accepted connections open; handleRequest() cuts those off when
    // they next carry a request.
    for (QTcpServer *server : servers()) {
        if (refusing)
            server->close();
        else if (!server->listen(QHostAddress::LocalHost, m_port))
            ADD_FAILURE() << "the fake HTTP server could not listen again on port " << m_port;
    }
}

bool FakeHttpServer::waitForRequests(qsizetype count, std::chrono::milliseconds timeout)
{
    // The count covers everything since the last clearRequests(), not since this call: with 2
    // already recorded, waiting for 2 returns at once.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, int(timeout.count()));
}

bool FakeHttpServer::isConnectionOpen(qsizetype index) const
{
    // value() gives a null pointer for an index out of range, and a deleted socket reads as null
    // too, so both count as closed.
    const QPointer<QTcpSocket> socket = m_connections.value(index);
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray FakeHttpServer::fixture(const QString &relativePath)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << relativePath.toStdString();
        return {};
    }
    return file.readAll();
}

bool FakeHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // This comes before any recording, so a refused request neither appears in requests() nor
    // emits requestReceived().
    if (m_refusing) {
        // The server still reads from the socket after this returns.
        QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
        return true;
    }
    const QUrl url = request.url();
    Recorded recorded{methodName(request.method()),
                      url.path(QUrl::FullyEncoded).toLatin1(),
                      url.query(QUrl::FullyEncoded).toLatin1(),
                      {},
                      request.body()};
    for (const auto &[name, value] : request.headers())
        recorded.headers.append({name, value});
    // Recording comes before the handler is called, so a handler that looks at requests().size()
    // counts its own request: it sees 1 on the first.
    m_requests.append(recorded);
    m_connections.append(socket);

    const auto handler = m_handlers.constFind(recorded.path);
    // A failing status wins over everything: after setFailingStatus(503) the path's handler is not
    // even called. Otherwise the handler decides, and an unknown path gets 404.
    const Reply reply = m_failingStatus != 0 ? Reply::text({}, "text/plain", m_failingStatus)
        : handler != m_handlers.cend()       ? (*handler)(recorded)
                                             : Reply::json({}, 404);
    if (reply.delay.count() <= 0) {
        QHttpServerResponder responder = makeResponder(request, socket);
        respond(responder, reply);
    } else {
        // The responder can only be moved, so a shared pointer lets the timer's lambda keep it
        // alive until the reply is due.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        const QPointer<QTcpSocket> watched(socket);
        m_delayed.append(watched);
        // With this object as context, the timer's callback is dropped if the server is destroyed
        // first.
        QTimer::singleShot(reply.delay, this, [this, responder, reply, watched] {
            m_delayed.removeOne(watched);
            if (watched) // the client may have given up meanwhile
                respond(*responder, reply);
        });
    }
    // An immediate reply has been written by now, but a delayed one is still to come.
    Q_EMIT requestReceived();
    return true;
}

void FakeHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // handleRequest answers every request.
}
