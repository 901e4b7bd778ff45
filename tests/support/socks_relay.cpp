/*
 * Plays a SOCKS proxy on loopback that speaks versions 4, 4a and 5. Each accepted client's bytes
 * are gathered until a whole request is there; the first byte decides which version's parser reads
 * them. The parser records the target, refuses what is not a connect to loopback, and otherwise
 * hands the socket to TcpSplice with the replies for success and failure. Progress of a handshake
 * lives in properties on the client's socket, so clients do not disturb each other, while targets
 * and logins gather in the relay for all of them.
 */
#include "socks_relay.h"

#include "tcp_splice.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

constexpr char version = 5;
constexpr char noAuthentication = 0;
constexpr char userAndPassword = 2;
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

// The size comes from the list, so zero bytes count as data rather than ending the text.
QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

QByteArray reply(char code)
{
    // The bound address tells a client nothing it needs here: 0.0.0.0:0.
    return bytes({version, code, 0, IPv4}) + QByteArray(6, '\0');
}

constexpr char version4 = 4;
enum Reply4 : char { Granted4 = 0x5a, Rejected4 = 0x5b };

// Eight bytes in all: a zero, the code, then a port and address left at zero.
QByteArray reply4(char code)
{
    return bytes({0, code}) + QByteArray(6, '\0');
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
        // The server owned the socket until now; as the relay's child it is found by the
        // destructor.
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readRequest(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void SocksRelay::readRequest(QTcpSocket *client)
{
    // Every call parses again from the client's first byte, so an early return must store all the
    // input. The "greeted" and "loggedIn" properties keep a second pass from answering a step
    // twice.
    const QByteArray in = client->property("in").toByteArray() + client->readAll();
    const auto wait = [&] { client->setProperty("in", in); };
    const auto refuse = [client](char code) {
        client->write(reply(code));
        client->disconnectFromHost();
    };
    if (!in.isEmpty() && in[0] == version4)
        return readRequest4(client, in);
    // The greeting: version, the number of methods, the methods.
    if (in.size() < 2 || in.size() < 2 + quint8(in[1]))
        return wait();
    const QByteArray methods = in.sliced(2, quint8(in[1]));
    // A client that offers no way in without a user and password gives them, and any is taken.
    const bool authenticates = !methods.contains(noAuthentication);
    // Method 0xff tells the client that none of its offers will do.
    if (in[0] != version || (authenticates && !methods.contains(userAndPassword))) {
        client->write(bytes({version, char(0xff)}));
        client->disconnectFromHost();
        return;
    }
    qsizetype greetingEnd = 2 + quint8(in[1]);
    if (!client->property("greeted").toBool()) {
        client->setProperty("greeted", true);
        client->write(bytes({version, authenticates ? userAndPassword : noAuthentication}));
    }
    if (authenticates) {
        // Version 1, the user's length and bytes, the password's length and bytes.
        const QByteArray login = in.sliced(greetingEnd);
        // The order of these tests matters: each proves that the length byte read by the next one
        // has arrived. User "ab" with password "xyz" takes 3 + 2 + 3 = 8 bytes.
        if (login.size() < 2 || login.size() < 3 + quint8(login[1]) ||
            login.size() < 3 + quint8(login[1]) + quint8(login[2 + quint8(login[1])]))
            return wait();
        const qsizetype userLength = quint8(login[1]);
        const qsizetype passwordLength = quint8(login[2 + userLength]);
        if (!client->property("loggedIn").toBool()) {
            client->setProperty("loggedIn", true);
            m_logins.append({login.sliced(2, userLength), login.sliced(3 + userLength, passwordLength)});
            client->write(bytes({1, 0}));
        }
        greetingEnd += 3 + userLength + passwordLength;
    }
    // The request: version, command, reserved, address type, address, port.
    const QByteArray request = in.sliced(greetingEnd);
    // The fifth byte is a domain name's length, read below before the rest is known to be there.
    if (request.size() < 5)
        return wait();
    QString host;
    qsizetype addressEnd = incomplete;
    switch (request[3]) {
    case IPv4:
        // With too few bytes the host stays empty, but the size check after the switch then waits
        // for more.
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
    // From here on the bytes are the tunnel's, and must not be parsed as a handshake again.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    // High byte first: 0x1f, 0x90 gives 8080.
    const auto port = quint16(quint8(request[addressEnd]) << 8 | quint8(request[addressEnd + 1]));
    // Recorded before the checks, so a test also sees targets that were refused.
    m_targets.append(host.toLatin1() + ':' + QByteArray::number(port));
    if (request[1] != connectCommand)
        return refuse(CommandNotSupported);
    if (!TcpSplice::isLoopback(host))
        return refuse(NotAllowed);
    // What the client sent right behind its request has already been read from the socket, so it
    // is passed on or it would be lost.
    relay(client, host, port, request.sliced(addressEnd + 2));
}

void SocksRelay::relay(QTcpSocket *client, const QString &host, quint16 port, QByteArray early)
{
    TcpSplice::open(this, client, host, port, early, reply(Succeeded), reply(HostUnreachable));
}

// SOCKS4, and SOCKS4a's host name: version, command, port, address, a user id ending in a zero
// byte, and where the address is 0.0.0.x (x not 0) a host name ending in one.
void SocksRelay::readRequest4(QTcpSocket *client, const QByteArray &in)
{
    const auto wait = [&] { client->setProperty("in", in); };
    // The search starts behind the eight fixed bytes, since port and address may hold zeros
    // themselves. On shorter input it finds nothing.
    const qsizetype userEnd = in.indexOf('\0', 8);
    if (in.size() < 8 || userEnd < 0)
        return wait();
    const auto address = quint32(quint8(in[4])) << 24 | quint8(in[5]) << 16 | quint8(in[6]) << 8 | quint8(in[7]);
    QString host = QHostAddress(address).toString();
    qsizetype requestEnd = userEnd + 1;
    if (address > 0 && address < 256) {
        const qsizetype nameEnd = in.indexOf('\0', userEnd + 1);
        if (nameEnd < 0)
            return wait();
        // The name lies between the two zero bytes: with an empty user id, userEnd is 8 and the
        // name starts at 9.
        host = QString::fromLatin1(in.sliced(userEnd + 1, nameEnd - userEnd - 1));
        requestEnd = nameEnd + 1;
    }
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    const auto port = quint16(quint8(in[2]) << 8 | quint8(in[3]));
    m_targets.append(host.toLatin1() + ':' + QByteArray::number(port));
    // Version 4 gets the same rejection for a wrong command and a forbidden host, where version 5
    // tells them apart.
    if (in[1] != connectCommand || !TcpSplice::isLoopback(host)) {
        client->write(reply4(Rejected4));
        client->disconnectFromHost();
        return;
    }
    TcpSplice::open(this, client, host, port, in.sliced(requestEnd), reply4(Granted4), reply4(Rejected4));
}
