#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>

#include <optional>

// A loopback server that answers each request with `head` and then `unit` over and over, as
// fast as the client reads, until `total` bytes have gone out (then it closes), or for ever
// when `total` is empty. It stands for a hostile server: a header block that never ends, a
// body that never ends, or either of a size no reply should have:
//
//     FloodServer endless("HTTP/1.1 200 OK\r\n", "X-Flood: " + QByteArray(3989, 'a') + "\r\n");
//
// It keeps at most a little in Qt's send buffer, so what it counts as sent is close to what
// the client has taken off the wire.
class FloodServer : public QObject
{
public:
    FloodServer(QByteArray head, QByteArray unit, std::optional<qint64> total = std::nullopt,
                QObject *parent = nullptr);
    ~FloodServer() override;

    // Sends `unit` once per `every` after the head, rather than as fast as the client reads: a
    // server that drips.
    void drip(std::chrono::milliseconds every);

    QUrl url(const QString &path = {}) const;
    int connectionCount() const { return m_connectionCount; }
    // Connections the client has not closed yet.
    int openConnectionCount() const;
    qint64 bytesSent() const { return m_sent; }
    // Milliseconds from the first request until `bytes` had been written, if they have been.
    std::optional<qint64> msUntilSent(qint64 bytes) const;
    // Milliseconds from the first request until the client closed its last connection.
    std::optional<qint64> msUntilClosed() const { return m_closedAt; }

private:
    void accept();
    void pump(QTcpSocket *socket);

    QTcpServer m_server;
    const QByteArray m_head;
    const QByteArray m_unit;
    const std::optional<qint64> m_total;
    QTimer m_drip;
    QList<QPointer<QTcpSocket>> m_sockets;
    QElapsedTimer m_clock;
    QList<std::pair<qint64, qint64>> m_progress; // (bytes sent, ms) after each write
    qint64 m_sent = 0;
    std::optional<qint64> m_closedAt;
    int m_connectionCount = 0;
};
