/*
 * Wraps QWebSocketServer for tests. Both public constructors delegate to the private one, which
 * connects accept() before listening starts; accept() then takes over each socket, counts it and
 * wires its messages into one shared list. Sockets are held through QPointer, so an entry turns
 * null once its socket is deleted, and the loops over m_clients skip such entries.
 */
#include "fake_websocket_server.h"

#include <QHostAddress>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

FakeWebSocketServer::FakeWebSocketServer(QObject *parent) : FakeWebSocketServer(QWebSocketServer::NonSecureMode, parent)
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the fake WebSocket server could not listen on loopback";
    // Port 0 let the system choose, so the real port is kept here; url() needs it, and
    // setRefusing(false) listens on it again.
    m_port = m_server.serverPort();
}

FakeWebSocketServer::FakeWebSocketServer(const QSslConfiguration &tls, QObject *parent)
    : FakeWebSocketServer(QWebSocketServer::SecureMode, parent)
{
    // Set before listening, so that the first handshake already uses it.
    m_server.setSslConfiguration(tls);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the fake WebSocket server could not listen on loopback";
    m_port = m_server.serverPort();
}

FakeWebSocketServer::FakeWebSocketServer(QWebSocketServer::SslMode mode, QObject *parent)
    : QObject(parent), m_server(u"fake"_s, mode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this, &FakeWebSocketServer::accept);
}

FakeWebSocketServer::~FakeWebSocketServer()
{
    dropConnections();
}

QUrl FakeWebSocketServer::url(const QString &path) const
{
    const QString scheme = m_server.secureMode() == QWebSocketServer::SecureMode ? u"wss"_s : u"ws"_s;
    return QUrl(scheme + u"://127.0.0.1:"_s + QString::number(m_port) + path);
}

int FakeWebSocketServer::openConnections() const
{
    int open = 0;
    // A socket in the middle of closing still exists but is not counted.
    for (const auto &client : m_clients)
        if (client && client->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

void FakeWebSocketServer::sendText(const QString &message)
{
    for (const auto &client : std::as_const(m_clients))
        if (client)
            client->sendTextMessage(message);
}

void FakeWebSocketServer::sendBinary(const QByteArray &message)
{
    for (const auto &client : std::as_const(m_clients))
        if (client)
            client->sendBinaryMessage(message);
}

void FakeWebSocketServer::dropConnections()
{
    // The list is emptied first, so anything that runs in response to an abort already sees no
    // clients, and the loop walks a copy that nothing else changes.
    const auto clients = std::exchange(m_clients, {});
    for (const auto &client : clients)
        if (client) {
            client->abort();
            // The disconnected signal may have asked for deletion as well; asking twice is
            // harmless.
            client->deleteLater();
        }
}

void FakeWebSocketServer::closeConnections()
{
    const auto clients = std::exchange(m_clients, {});
    for (const auto &client : clients)
        if (client) {
            client->close(QWebSocketProtocol::CloseCodeGoingAway);
            client->deleteLater();
        }
}

void FakeWebSocketServer::setRefusing(bool refusing)
{
    if (refusing) {
        // Closing the listener leaves accepted sockets open, so they are dropped separately.
        m_server.close();
        dropConnections();
    } else if (!m_server.isListening() && !m_server.listen(QHostAddress::LocalHost, m_port)) {
        ADD_FAILURE() << "the fake WebSocket server could not listen again on port " << m_port;
    }
}

bool FakeWebSocketServer::waitForConnections(int count, std::chrono::milliseconds timeout)
{
    // Counts connections ever accepted, including those dropped at once; after one reconnect the
    // total is 2, not 1.
    return QTest::qWaitFor([&] { return m_connectionCount >= count; }, int(timeout.count()));
}

bool FakeWebSocketServer::waitForMessages(qsizetype count, std::chrono::milliseconds timeout)
{
    // Counts what is in the list now, so clearMessages() starts the count again from zero.
    return QTest::qWaitFor([&] { return m_messages.size() >= count; }, int(timeout.count()));
}

void FakeWebSocketServer::accept()
{
    // One signal may find several connections pending, so the queue is drained.
    while (QWebSocket *client = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        // The socket arrives as a child of m_server; as a child of this object it is not destroyed
        // along with that member.
        client->setParent(this);
        // Such a connection still raises the count and emits clientConnected(), but never enters
        // m_clients, so its messages are not recorded.
        if (m_dropNew) {
            client->abort();
            client->deleteLater();
            Q_EMIT clientConnected();
            continue;
        }
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this, [this](const QString &message) {
            m_messages.append(message);
            Q_EMIT messageReceived(message);
        });
        connect(client, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &message) {
            m_messages.append(QString::fromUtf8(message));
            Q_EMIT messageReceived(m_messages.last());
        });
        // Deletion waits for the event loop, as the socket is still emitting; afterwards its
        // QPointer in m_clients reads null.
        connect(client, &QWebSocket::disconnected, client, &QObject::deleteLater);
        Q_EMIT clientConnected();
    }
}
