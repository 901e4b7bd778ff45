#include "socks_relay.h"

#include "tcp_splice.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

constexpr char version = 5;
constexpr char noAuthentication = 0;
constexpr char connectCommand = 1;
enum AddressType : char { IPv4 = 1, DomainName = 3, IPv6 = 4 };
enum ReplyCode : char {
    Succeeded = 0,
    NotAllowed = 2,
    HostUnreachable = 4,
    CommandNotSupported = 7,
    AddressTypeNotSupported = 8
};

// What a client's greeting or request has not yet told in full.
constexpr qsizetype incomplete = -1;

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

QByteArray reply(char code)
{
    // The bound address tells a client nothing it needs here: 0.0.0.0:0.
    return bytes({version, code, 0, IPv4}) + QByteArray(6, '\0');
}

} // namespace

SocksRelay::SocksRelay(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SocksRelay::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the SOCKS relay could not listen on loopback";
}

SocksRelay::~SocksRelay()
{
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

QByteArray SocksRelay::authority() const
{
    return "127.0.0.1:" + QByteArray::number(m_server.serverPort());
}

void SocksRelay::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readRequest(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void SocksRelay::readRequest(QTcpSocket *client)
{
    const QByteArray in = client->property("in").toByteArray() + client->readAll();
    const auto wait = [&] { client->setProperty("in", in); };
    const auto refuse = [client](char code) {
        client->write(reply(code));
        client->disconnectFromHost();
    };
    // The greeting: version, the number of methods, the methods.
    if (in.size() < 2 || in.size() < 2 + quint8(in[1]))
        return wait();
    if (in[0] != version || !in.sliced(2, quint8(in[1])).contains(noAuthentication)) {
        client->write(bytes({version, char(0xff)}));
        client->disconnectFromHost();
        return;
    }
    const qsizetype greetingEnd = 2 + quint8(in[1]);
    if (!client->property("greeted").toBool()) {
        client->setProperty("greeted", true);
        client->write(bytes({version, noAuthentication}));
    }
    // The request: version, command, reserved, address type, address, port.
    const QByteArray request = in.sliced(greetingEnd);
    if (request.size() < 5)
        return wait();
    QString host;
    qsizetype addressEnd = incomplete;
    switch (request[3]) {
    case IPv4:
        if (request.size() >= 4 + 4)
            host = QHostAddress(quint32(quint8(request[4])) << 24 | quint8(request[5]) << 16 | quint8(request[6]) << 8 |
                                quint8(request[7]))
                       .toString();
        addressEnd = 4 + 4;
        break;
    case DomainName:
        addressEnd = 5 + quint8(request[4]);
        if (request.size() >= addressEnd)
            host = QString::fromLatin1(request.sliced(5, quint8(request[4])));
        break;
    default:
        return refuse(AddressTypeNotSupported);
    }
    if (request.size() < addressEnd + 2)
        return wait();
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    const auto port = quint16(quint8(request[addressEnd]) << 8 | quint8(request[addressEnd + 1]));
    m_targets.append(host.toLatin1() + ':' + QByteArray::number(port));
    if (request[1] != connectCommand)
        return refuse(CommandNotSupported);
    if (!TcpSplice::isLoopback(host))
        return refuse(NotAllowed);
    relay(client, host, port, request.sliced(addressEnd + 2));
}

void SocksRelay::relay(QTcpSocket *client, const QString &host, quint16 port, QByteArray early)
{
    TcpSplice::open(this, client, host, port, early, reply(Succeeded), reply(HostUnreachable));
}
