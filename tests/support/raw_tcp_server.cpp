#include "raw_tcp_server.h"

#include <QHostAddress>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

RawTcpServer::RawTcpServer(QByteArray reply, After after, QObject *parent)
    : QObject(parent), m_reply(std::move(reply)), m_after(after)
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
    if (m_after == After::StayOpen && QTest::qWaitFor(peersGone, 1000)) {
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

    if (!m_reply.isEmpty()) {
        socket->write(m_reply);
        socket->flush();
    }
    switch (m_after) {
    case After::StayOpen:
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
