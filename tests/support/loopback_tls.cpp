/*
 * Supplies the certificate fixtures and a small HTTPS server that records what its clients do. A
 * connection is counted when its handshake starts, joins m_connections once it is encrypted, and
 * has its request recorded when the header block is complete. All of this happens in signal
 * handlers, so the event loop must run before a test reads the results.
 */
#include "loopback_tls.h"

#include <QFile>
#include <QSslKey>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace LoopbackTls {

QString fixturePath(const QString &relative)
{
    return QStringLiteral(FIXTURES_DIR "/") + relative;
}

QString authorityPath()
{
    return fixturePath(u"data/tls/test-ca.pem"_s);
}

QString authorityHashedName()
{
    return u"188a6e24.0"_s;
}

QString serverCertificatePath()
{
    return fixturePath(u"data/tls/loopback-server.pem"_s);
}

QSslConfiguration serverConfiguration()
{
    QSslConfiguration tls;
    // value(0) gives a null certificate when the file yields none, where indexing an empty list
    // would be invalid.
    tls.setLocalCertificate(QSslCertificate::fromPath(serverCertificatePath()).value(0));
    QFile key(fixturePath(u"data/tls/loopback-server-key.pem"_s));
    if (!key.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "the server key fixture is missing";
    tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    return tls;
}

} // namespace LoopbackTls

TlsPageServer::TlsPageServer()
{
    m_server.setSslConfiguration(LoopbackTls::serverConfiguration());
    connect(&m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++m_connectionCount; });
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            m_connections.append(socket);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A request may arrive in pieces, so its bytes gather in a property of the socket;
            // "answered" prevents a second reply if more bytes follow.
            const auto take = [this, socket] {
                const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (request.contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                    socket->setProperty("answered", true);
                    // The 4 keeps the blank line: in "GET /page HTTP/1.1\r\n\r\n" the marker is at
                    // 18, so 22 bytes are kept.
                    m_requests.append(request.left(request.indexOf("\r\n\r\n") + 4));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure");
                }
            };
            connect(socket, &QTcpSocket::readyRead, socket, take);
            // What came with the end of the handshake.
            take();
        }
    });
    // Port 0 lets the system pick a free port, which url() reads back.
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
}

int TlsPageServer::openConnections() const
{
    // A closed socket deletes itself and its QPointer turns null, but the entry stays, so the
    // list's size still counts every accepted connection.
    return int(std::count_if(m_connections.begin(), m_connections.end(), [](const QPointer<QTcpSocket> &socket) {
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    }));
}

QUrl TlsPageServer::url() const
{
    return QUrl(u"https://127.0.0.1:"_s + QString::number(m_server.serverPort()) + u"/page"_s);
}
