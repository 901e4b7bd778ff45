/*
 * Reads the head of each client's request, then either tunnels the connection onward or answers it
 * on the spot. accept() ties a client's bytes to readRequest(), which gathers them up to the blank
 * line, records the request line and hands a CONNECT to tunnel(). It all runs on the event loop,
 * so a test has to keep that loop turning, as waitForRequests() does.
 */
#include "connect_proxy.h"

#include "tcp_splice.h"

#include <QHostAddress>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Far more than any request a client sends a proxy.
constexpr qsizetype maxRequestBytes = 64 * 1024;

} // namespace

ConnectProxy::ConnectProxy(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ConnectProxy::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the proxy could not listen on loopback";
}

ConnectProxy::~ConnectProxy()
{
    // accept() made the clients children of this object; they are cut off here, while the members
    // their slots use still exist.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

QByteArray ConnectProxy::address() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort());
}

bool ConnectProxy::waitForRequests(qsizetype count, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, int(timeout.count()));
}

void ConnectProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readRequest(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void ConnectProxy::readRequest(QTcpSocket *client)
{
    // A head may arrive in pieces; the part read so far waits in the socket's "head" property.
    QByteArray head = client->property("head").toByteArray() + client->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > maxRequestBytes)
            client->abort();
        else
            client->setProperty("head", head);
        return;
    }
    // Each connection carries one recorded request: what follows is tunnel data and must not be
    // parsed as another head.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    const QByteArray line = head.first(head.indexOf("\r\n"));
    m_requests.append(line);
    const QList<QByteArray> words = line.split(' ');
    if (words.size() == 3 && words[0] == "CONNECT") {
        tunnel(client, words[1], head.sliced(end + 4));
        return;
    }
    client->write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied");
    client->disconnectFromHost();
}

void ConnectProxy::tunnel(QTcpSocket *client, const QByteArray &target, QByteArray early)
{
    const QUrl authority = QUrl(u"//"_s + QString::fromLatin1(target));
    if (!authority.isValid() || authority.port() <= 0 || !TcpSplice::isLoopback(authority.host())) {
        client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    TcpSplice::open(this, client, authority.host(), quint16(authority.port()), early,
                    "HTTP/1.1 200 Connection established\r\n\r\n",
                    "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
}
