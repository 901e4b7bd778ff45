/*
 * Floods clients from a dedicated thread. FloodServer, used from the test's thread, creates a
 * Pump, moves it to m_thread and reaches it only through blocking queued calls; the Pump owns the
 * listener, the sockets and the clock. A first request starts the head, and each report of written
 * bytes calls pump() to top the queue up again. Results come back through Counts, which both sides
 * share: atomics for the plain numbers, a mutex for the progress list.
 */
#include "flood_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

// What the test's thread reads while the server's thread writes.
struct FloodServer::Counts
{
    std::atomic<int> connections = 0;
    std::atomic<int> open = 0;
    std::atomic<qint64> sent = 0;
    // Negative until the number of open connections has first fallen back to zero.
    std::atomic<qint64> closedAt = -1;
    mutable std::mutex mutex;
    QList<std::pair<qint64, qint64>> progress; // (bytes sent, ms) after each write; guarded by mutex
};

namespace {

// Enough queued to keep a fast client busy, little enough that "sent" means "read".
constexpr qint64 queuedBytes = 256 * 1024;

// What is written and not yet on the wire: over TLS, also what has been encrypted.
qint64 queued(const QTcpSocket *socket)
{
    // Plain text leaves bytesToWrite() as soon as it is encrypted, so without the second figure a
    // TLS socket would look empty while much was still unsent.
    const auto *tls = qobject_cast<const QSslSocket *>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

} // namespace

// The server itself, on the flood's thread.
class FloodServer::Pump : public QObject
{
public:
    Pump(QByteArray head, QByteArray unit, std::optional<qint64> total, std::optional<QSslConfiguration> tls,
         std::shared_ptr<Counts> counts)
        : m_head(std::move(head))
        , m_unit(std::move(unit))
        , m_total(total)
        , m_tls(std::move(tls))
        , m_counts(std::move(counts))
    { }

    ~Pump() override
    {
        // Aborting here lets the disconnected handlers run while the members they use still exist.
        for (const auto &socket : std::as_const(m_sockets))
            if (socket)
                socket->abort();
    }

    QUrl listen()
    {
        if (m_tls) {
            auto *server = new QSslServer(this);
            server->setSslConfiguration(*m_tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // A TLS connection is pending only once its handshake is over.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &Pump::accept);
        // The empty URL is how the FloodServer constructor learns of the failure.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return {};
        const QString scheme = m_tls ? u"https"_s : u"http"_s;
        return QUrl(scheme + u"://127.0.0.1:"_s + QString::number(m_server->serverPort()));
    }

    // Has to run on the Pump's own thread, where its timer lives. Once the timer is active, pump()
    // returns at once, so the head and the ticks are all that is written, and neither m_total nor
    // the queue limit applies.
    void drip(std::chrono::milliseconds every)
    {
        m_drip.setInterval(every);
        connect(&m_drip, &QTimer::timeout, this, [this] {
            for (const auto &socket : std::as_const(m_sockets)) {
                if (!socket || socket->state() != QAbstractSocket::ConnectedState ||
                    !socket->property("started").toBool())
                    continue;
                socket->write(m_unit);
                record(m_unit.size());
            }
        });
        m_drip.start();
    }

private:
    void record(qint64 bytes)
    {
        // Uses the value the addition returns, so the entry holds the running total with this
        // write included. Only the server's thread writes, which keeps the list ascending.
        const qint64 sent = m_counts->sent += bytes;
        const std::lock_guard lock(m_counts->mutex);
        m_counts->progress.append({sent, m_clock.elapsed()});
    }

    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Times in Counts are measured from the first accepted connection, and later
            // connections do not restart the clock.
            if (!m_clock.isValid())
                m_clock.start();
            ++m_counts->connections;
            ++m_counts->open;
            socket->setParent(this);
            // Little waits in the kernel either, so that "sent" stays close to "read".
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
            m_sockets.append(socket);
            // The request itself does not matter: the flood starts as soon as it arrives.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                socket->readAll();
                // The head goes out once per connection; whatever arrives later is read and thrown
                // away.
                if (!socket->property("started").toBool()) {
                    // Set before the write, because pump() ignores a socket that has not started.
                    socket->setProperty("started", true);
                    socket->write(m_head);
                    record(m_head.size());
                    pump(socket);
                }
            });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
            // Over TLS, bytesWritten tells of bytes encrypted, not of bytes that left.
            if (auto *tls = qobject_cast<QSslSocket *>(socket))
                connect(tls, &QSslSocket::encryptedBytesWritten, this, [this, socket] { pump(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Overwritten each time the last open connection goes, so a client that reconnects
                // and leaves again moves the time forward.
                if (--m_counts->open == 0)
                    m_counts->closedAt = m_clock.elapsed();
                socket->deleteLater();
            });
        }
    }

    // Fills the socket's queue up to the limit and then leaves; the written signals call it again
    // as the queue drains. It never waits, so one slow client does not hold up the others.
    void pump(QTcpSocket *socket)
    {
        if (socket->state() != QAbstractSocket::ConnectedState || m_drip.isActive() ||
            !socket->property("started").toBool())
            return;
        // Gathers this round's bytes, which reach Counts only in the single record() at the end;
        // until then the total is sent plus written.
        qint64 written = 0;
        // Checked before each write, so the queue may pass the limit by less than one unit. With
        // 4000-byte units an empty queue takes 66 of them, 264000 bytes against 262144.
        while (queued(socket) < queuedBytes) {
            // The total covers the heads and all connections together. The socket is closed only
            // once its queue is empty; otherwise a later written signal comes back here to do it.
            if (m_total && m_counts->sent + written >= *m_total) {
                if (queued(socket) == 0)
                    socket->disconnectFromHost();
                break;
            }
            // Cuts the last unit to fit. With a total of 1000, a head of 100 and a unit of 400,
            // the writes are 400, 400 and 100.
            const qint64 room =
                m_total ? std::min<qint64>(m_unit.size(), *m_total - m_counts->sent - written) : m_unit.size();
            socket->write(m_unit.first(room));
            written += room;
        }
        if (written > 0)
            record(written);
    }

    const QByteArray m_head;
    const QByteArray m_unit;
    const std::optional<qint64> m_total;
    const std::optional<QSslConfiguration> m_tls;
    const std::shared_ptr<Counts> m_counts;
    QTcpServer *m_server = nullptr; // a child
    // Being a child, the timer moves to the server's thread together with the Pump.
    QTimer m_drip{this};
    QList<QPointer<QTcpSocket>> m_sockets;
    QElapsedTimer m_clock;
};

FloodServer::FloodServer(QByteArray head, QByteArray unit, std::optional<qint64> total,
                         std::optional<QSslConfiguration> tls)
    : m_counts(std::make_shared<Counts>())
{
    // Made without a parent, since an object that has one cannot be moved to another thread.
    m_pump = new Pump(std::move(head), std::move(unit), total, std::move(tls), m_counts);
    m_thread.setObjectName(u"flood-server"_s);
    m_pump->moveToThread(&m_thread);
    m_thread.start();
    // Blocks until listen() has returned, so m_url is set before anything here reads it. The
    // thread must already be running, or this would wait for ever.
    QMetaObject::invokeMethod(
        m_pump, [this] { m_url = m_pump->listen(); }, Qt::BlockingQueuedConnection);
    if (m_url.isEmpty())
        ADD_FAILURE() << "the flood server could not listen on loopback";
}

FloodServer::~FloodServer()
{
    // The sockets and the timer must be destroyed on their own thread, and its event loop has to
    // be alive to run this, so quit() comes after.
    QMetaObject::invokeMethod(
        m_pump, [pump = m_pump] { delete pump; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FloodServer::drip(std::chrono::milliseconds every)
{
    QMetaObject::invokeMethod(
        m_pump, [pump = m_pump, every] { pump->drip(every); }, Qt::BlockingQueuedConnection);
}

QUrl FloodServer::url(const QString &path) const
{
    QUrl url = m_url;
    url.setPath(path);
    return url;
}

int FloodServer::connectionCount() const
{
    return m_counts->connections;
}

int FloodServer::openConnectionCount() const
{
    return m_counts->open;
}

qint64 FloodServer::bytesSent() const
{
    return m_counts->sent;
}

std::optional<qint64> FloodServer::msUntilSent(qint64 bytes) const
{
    const std::lock_guard lock(m_counts->mutex);
    const auto &progress = m_counts->progress;
    // Totals only grow, so the first match is the earliest moment. With steps (100, 0) and
    // (264100, 3), asking for 200000 gives 3.
    const auto reached = std::ranges::find_if(progress, [bytes](const auto &step) { return step.first >= bytes; });
    return reached == progress.end() ? std::nullopt : std::optional(reached->second);
}

std::optional<qint64> FloodServer::msUntilClosed() const
{
    // Read once, so the value tested is the value returned even if the server's thread changes it
    // in between.
    const qint64 closedAt = m_counts->closedAt;
    return closedAt < 0 ? std::nullopt : std::optional(closedAt);
}
