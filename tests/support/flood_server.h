#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// A loopback server that answers each request with `head` and then `unit` over and over, as
// fast as the client reads, until `total` bytes have gone out (then it closes), or for ever
// when `total` is empty. It stands for a hostile server: a header block that never ends, a
// body that never ends, or either of a size no reply should have:
//
//     FloodServer endless("HTTP/1.1 200 OK\r\n", "X-Flood: " + QByteArray(3989, 'a') + "\r\n");
//
// Given a TLS configuration (certificate, key, and the protocols it offers by ALPN), it is an
// https server. It runs on a thread of its own, so that it floods as fast as a remote server
// could, whatever the test's thread does meanwhile; it keeps at most a little queued, so what
// it counts as sent is close to what the client has taken off the wire.
class FloodServer
{
public:
    FloodServer(QByteArray head, QByteArray unit, std::optional<qint64> total = std::nullopt,
                std::optional<QSslConfiguration> tls = std::nullopt);
    ~FloodServer();
    FloodServer(const FloodServer &) = delete;
    FloodServer &operator=(const FloodServer &) = delete;

    // Sends `unit` once per `every` after the head, rather than as fast as the client reads: a
    // server that drips.
    void drip(std::chrono::milliseconds every);

    QUrl url(const QString &path = {}) const;
    int connectionCount() const;
    // Connections the client has not closed yet.
    int openConnectionCount() const;
    qint64 bytesSent() const;
    // Milliseconds from the first request until `bytes` had been written, if they have been.
    std::optional<qint64> msUntilSent(qint64 bytes) const;
    // Milliseconds from the first request until the client closed its last connection.
    std::optional<qint64> msUntilClosed() const;

private:
    struct Counts;
    class Pump;

    const std::shared_ptr<Counts> m_counts;
    QThread m_thread;
    Pump *m_pump = nullptr; // lives on m_thread, deleted there
    QUrl m_url;
};
