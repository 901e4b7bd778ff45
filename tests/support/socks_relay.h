#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

// A loopback SOCKS5 proxy, for clients told of it by all_proxy=socks5h://… or socks5://…, that
// speaks SOCKS4 and SOCKS4a too (socks4://…, socks4a://…). It takes any user and password of a
// client that offers no other way in, and none from one that does, relays CONNECT to loopback
// addresses (any other host is refused: nothing a test sends leaves the machine) and passes the
// bytes both ways untouched:
//
//     SocksRelay relay;
//     environment.set("all_proxy", "socks5h://" + relay.authority());
//     … fetch http://127.0.0.1:<port>/ …
//     EXPECT_EQ(relay.targets(), QList<QByteArray>{"127.0.0.1:<port>"});
class SocksRelay : public QObject
{
public:
    explicit SocksRelay(QObject *parent = nullptr);
    ~SocksRelay() override;

    // "127.0.0.1:<port>"
    QByteArray authority() const;
    // "host:port" of every CONNECT, oldest first, as the client named it.
    const QList<QByteArray> &targets() const { return m_targets; }
    // The user and password of every SOCKS5 client that gave them, oldest first.
    const QList<std::pair<QByteArray, QByteArray>> &logins() const { return m_logins; }

private:
    void accept();
    void readRequest(QTcpSocket *client);
    void readRequest4(QTcpSocket *client, const QByteArray &in);
    void relay(QTcpSocket *client, const QString &host, quint16 port, QByteArray early);

    QTcpServer m_server;
    QList<QByteArray> m_targets;
    QList<std::pair<QByteArray, QByteArray>> m_logins;
};
