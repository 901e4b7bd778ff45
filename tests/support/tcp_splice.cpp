/*
 * Joins a proxy's client to a new upstream socket through signal handlers that outlive the call to
 * open(): connecting starts the two-way copying, an error before that sends the refusal, and a
 * disconnect on one side closes the other. The handlers hold QPointers, since either socket may be
 * deleted first.
 */
#include "tcp_splice.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace TcpSplice {

bool isLoopback(const QString &host)
{
    return host == u"localhost"_s || QHostAddress(host).isLoopback();
}

void open(QObject *owner, QTcpSocket *client, const QString &host, quint16 port, const QByteArray &early,
          const QByteArray &opened, const QByteArray &refused)
{
    auto *upstream = new QTcpSocket(owner);
    const QPointer<QTcpSocket> near = client;
    const QPointer<QTcpSocket> far = upstream;
    QObject::connect(upstream, &QTcpSocket::connected, owner, [near, far, early, opened] {
        far->setProperty("opened", true);
        if (!near)
            return;
        near->write(opened);
        // Whatever the client sent along with its request goes first.
        far->write(early + near->readAll());
        QObject::connect(near, &QTcpSocket::readyRead, far, [near, far] { far->write(near->readAll()); });
        QObject::connect(far, &QTcpSocket::readyRead, near, [near, far] { near->write(far->readAll()); });
    });
    QObject::connect(upstream, &QTcpSocket::errorOccurred, owner, [near, far, refused] {
        // errorOccurred also reports a later close by the remote end; the property keeps the
        // refusal out of a stream already running.
        if (near && !far->property("opened").toBool()) {
            near->write(refused);
            near->disconnectFromHost();
        }
    });
    QObject::connect(upstream, &QTcpSocket::disconnected, owner, [near, far] {
        if (near)
            near->disconnectFromHost();
        far->deleteLater();
    });
    QObject::connect(client, &QTcpSocket::disconnected, upstream, [far] { far->disconnectFromHost(); });
    upstream->connectToHost(host, port);
}

} // namespace TcpSplice
