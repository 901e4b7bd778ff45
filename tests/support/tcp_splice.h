#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class QTcpSocket;

// The relaying half of the test proxies: once a client has asked to be put through.
namespace TcpSplice {

// Whether `host` names this machine: the test proxies reach nowhere else.
bool isLoopback(const QString &host);

// Connects to host:port on the client's behalf, under `owner`. Once connected, `opened` goes to
// the client, then `early` and whatever else the client has sent go upstream, and from then on
// bytes pass both ways. When the connection fails before it opens, `refused` goes to the client
// and it is closed. Either end closing closes the other.
void open(QObject *owner, QTcpSocket *client, const QString &host, quint16 port, const QByteArray &early,
          const QByteArray &opened, const QByteArray &refused);

} // namespace TcpSplice
