#include "flood_server.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Enough queued to keep a fast client busy, little enough that "sent" means "read".
constexpr qint64 queuedBytes = 64 * 1024;

} // namespace

FloodServer::FloodServer(QByteArray head, QByteArray unit, std::optional<qint64> total, QObject *parent)
    : QObject(parent), m_head(std::move(head)), m_unit(std::move(unit)), m_total(total)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FloodServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the flood server could not listen on loopback";
}

void FloodServer::drip(std::chrono::milliseconds every)
{
    m_drip.setInterval(every);
    connect(&m_drip, &QTimer::timeout, this, [this] {
        for (const auto &socket : std::as_const(m_sockets)) {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState || !socket->property("started").toBool())
                continue;
            socket->write(m_unit);
            m_sent += m_unit.size();
            m_progress.append({m_sent, m_clock.elapsed()});
        }
    });
    m_drip.start();
}

FloodServer::~FloodServer()
{
    for (const auto &socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
}

QUrl FloodServer::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_server.serverPort()) + path);
}

int FloodServer::openConnectionCount() const
{
    return int(std::ranges::count_if(m_sockets, [](const QPointer<QTcpSocket> &socket) {
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    }));
}

std::optional<qint64> FloodServer::msUntilSent(qint64 bytes) const
{
    const auto reached = std::ranges::find_if(m_progress, [bytes](const auto &step) { return step.first >= bytes; });
    return reached == m_progress.end() ? std::nullopt : std::optional(reached->second);
}

void FloodServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (!m_clock.isValid())
            m_clock.start();
        ++m_connectionCount;
        socket->setParent(this);
        m_sockets.append(socket);
        // The request itself does not matter: the flood starts as soon as it arrives.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            socket->readAll();
            if (!socket->property("started").toBool()) {
                socket->setProperty("started", true);
                socket->write(m_head);
                m_sent += m_head.size();
                pump(socket);
            }
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (openConnectionCount() == 0)
                m_closedAt = m_clock.elapsed();
            socket->deleteLater();
        });
    }
}

void FloodServer::pump(QTcpSocket *socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState || m_drip.isActive())
        return;
    while (socket->bytesToWrite() < queuedBytes) {
        if (m_total && m_sent >= *m_total) {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
            return;
        }
        const qint64 room = m_total ? std::min<qint64>(m_unit.size(), *m_total - m_sent) : m_unit.size();
        socket->write(m_unit.first(room));
        m_sent += room;
    }
    m_progress.append({m_sent, m_clock.elapsed()});
}
