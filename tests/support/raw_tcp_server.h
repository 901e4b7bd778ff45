#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>

// A loopback TCP server for the faults a real HTTP server cannot make. Once a request's header
// has arrived it writes `reply` (raw bytes, status line and headers included) and then does
// what `after` says:
//
//     using After = RawTcpServer::After;
//     RawTcpServer cut("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"cu", After::Close);
//     RawTcpServer stalled({}, After::StayOpen);   // accepts, never answers
//     RawTcpServer reset({}, After::Reset);        // connection reset
//     RawTcpServer slow("HTTP/1.1 200 OK\r\n…\r\n\r\n<rss>…", After::Trickle, 50ms); // body: a byte per 50 ms
//
// Every byte received is kept in `received()`, so a test can also read a request exactly as it
// went out on the wire.
class RawTcpServer : public QObject
{
    Q_OBJECT
public:
    enum class After {
        StayOpen, // keep the connection open and silent
        Close, // close it in good order
        Reset, // abort it with a TCP reset
        Trickle, // write `reply` up to its blank line at once, the rest a byte per `every`; stay open
    };
    RawTcpServer(QByteArray reply, After after, QObject *parent = nullptr);
    RawTcpServer(QByteArray reply, After after, std::chrono::milliseconds every, QObject *parent = nullptr);
    ~RawTcpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = {}) const;

    int connectionCount() const { return m_connectionCount; }
    // Connections the client has not closed (nor this server, by Close or Reset).
    int openConnectionCount() const;
    const QByteArray &received() const { return m_received; }
    // Runs the event loop until a request's header has arrived; false after `timeout`.
    bool waitForRequest(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    void accept();
    void read(QTcpSocket *socket);
    void trickle(QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_reply;
    After m_after;
    std::chrono::milliseconds m_every{0};
    QByteArray m_received;
    QList<QPointer<QTcpSocket>> m_sockets;
    int m_connectionCount = 0;
    int m_requestCount = 0;
};
