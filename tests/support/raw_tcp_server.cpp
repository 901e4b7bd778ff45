#include "raw_tcp_server.h"

#include <QHostAddress>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

RawTcpServer::RawTcpServer(QByteArray reply, After after, QObject *parent)
    : RawTcpServer(std::move(reply), after, std::chrono::milliseconds(0), parent)
{ }

RawTcpServer::RawTcpServer(QByteArray reply, After after, std::chrono::milliseconds every, QObject *parent)
    : QObject(parent), m_reply(std::move(reply)), m_after(after), m_every(every)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RawTcpServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the raw TCP server could not listen on loopback";
}

RawTcpServer::~RawTcpServer()
{
    // A client that gave up on a silent server closes its end from the network thread, which
    // then releases that request. Let that finish before the test (and maybe the process) ends:
    // Qt leaks a request whose abort the network thread has not handled when it shuts down.
    const auto peersGone = [this] {
        return std::ranges::none_of(m_sockets, [](const QPointer<QTcpSocket> &socket) {
            return socket && socket->state() == QAbstractSocket::ConnectedState;
        });
    };
    if ((m_after == After::StayOpen || m_after == After::Trickle) && QTest::qWaitFor(peersGone, 1000)) {
        // Closing comes first and the release right after it, on the network thread: give it a
        // moment.
        QTest::qWait(20);
    }
    for (const auto &socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
}

QUrl RawTcpServer::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(port()) + path);
}

int RawTcpServer::openConnectionCount() const
{
    return int(std::ranges::count_if(m_sockets, [](const QPointer<QTcpSocket> &socket) {
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    }));
}

bool RawTcpServer::waitForRequest(std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor([this] { return m_requestCount > 0; }, int(timeout.count()));
}

void RawTcpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        socket->setParent(this);
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void RawTcpServer::read(QTcpSocket *socket)
{
    // One request per connection: whatever follows its header (a body) is recorded and ignored.
    const bool headerWasComplete = socket->property("headerComplete").toBool();
    const QByteArray bytes = socket->readAll();
    m_received += bytes;
    if (headerWasComplete)
        return;
    QByteArray pending = socket->property("pending").toByteArray() + bytes;
    if (!pending.contains("\r\n\r\n")) {
        socket->setProperty("pending", pending);
        return;
    }
    socket->setProperty("headerComplete", true);
    ++m_requestCount;

    if (m_after == After::Trickle) {
        trickle(socket);
        return;
    }
    if (!m_reply.isEmpty()) {
        socket->write(m_reply);
        socket->flush();
    }
    switch (m_after) {
    case After::StayOpen:
    case After::Trickle:
        break;
    case After::Close:
        socket->disconnectFromHost();
        break;
    case After::Reset: {
        // A zero linger time makes the close send a reset instead of the usual goodbye.
        const linger hardClose{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hardClose, sizeof hardClose);
        socket->abort();
        break;
    }
    }
}

void RawTcpServer::trickle(QTcpSocket *socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    qsizetype sent = socket->property("trickled").toLongLong();
    if (sent == 0) {
        // The status line and headers go at once, like a server that answers and then dribbles.
        const qsizetype blankLine = m_reply.indexOf("\r\n\r\n");
        sent = blankLine < 0 ? 0 : blankLine + 4;
        socket->write(m_reply.first(sent));
    }
    if (sent >= m_reply.size())
        return;
    socket->write(m_reply.mid(sent, 1));
    socket->flush();
    socket->setProperty("trickled", sent + 1);
    QTimer::singleShot(m_every, socket, [this, socket] { trickle(socket); });
}
