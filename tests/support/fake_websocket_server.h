#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <chrono>

// A loopback WebSocket server for stream tests. It listens on 127.0.0.1 at a free port,
// records every message its clients send and lets the test send frames or drop connections:
//
//     FakeWebSocketServer server;
//     Endpoints::current().exchangeStream = server.url();
//     … start the client …
//     ASSERT_TRUE(server.waitForMessages(2));
//     server.sendText(R"({"channel":"allMids","data":{"mids":{"BTC":"1"}}})");
//     server.dropConnections();   // as a server that goes away would
class FakeWebSocketServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeWebSocketServer(QObject *parent = nullptr);
    // A wss:// server, whose TLS side (certificate, key) is `tls`.
    explicit FakeWebSocketServer(const QSslConfiguration &tls, QObject *parent = nullptr);
    ~FakeWebSocketServer() override;

    // "ws://127.0.0.1:<port>" (or "wss://…") followed by `path`.
    QUrl url(const QString &path = QStringLiteral("/ws")) const;

    // Every text message received, oldest first, from any client; binary ones as UTF-8.
    const QList<QString> &messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }
    // Connections accepted so far, and those still open.
    int connectionCount() const { return m_connectionCount; }
    int openConnections() const;

    // Sends to every open connection.
    void sendText(const QString &message);
    void sendBinary(const QByteArray &message);
    // Aborts every open connection without a closing handshake.
    void dropConnections();
    // Closes every open connection with a closing handshake.
    void closeConnections();
    // While refusing, the port takes no connections and the open ones are dropped.
    void setRefusing(bool refusing);
    // From now on, aborts each new connection as soon as it is accepted.
    void setDropNewConnections(bool drop) { m_dropNew = drop; }

    bool waitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool waitForMessages(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

Q_SIGNALS:
    void clientConnected();
    void messageReceived(const QString &message);

private:
    FakeWebSocketServer(QWebSocketServer::SslMode mode, QObject *parent);
    void accept();

    QWebSocketServer m_server;
    QList<QPointer<QWebSocket>> m_clients;
    QList<QString> m_messages;
    int m_connectionCount = 0;
    bool m_dropNew = false;
    quint16 m_port = 0;
};
