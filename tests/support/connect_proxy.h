#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

// A loopback HTTP proxy, for clients told of it by http_proxy or https_proxy. It tunnels
// "CONNECT host:port" to loopback addresses (any other host is refused with 403: nothing a test
// sends leaves the machine) and answers every other request itself with the body "proxied", so
// that a plain http request is seen to have gone through it:
//
//     ConnectProxy proxy;
//     environment.set("https_proxy", proxy.address());
//     … connect …
//     EXPECT_EQ(proxy.requests(), QList<QByteArray>{"CONNECT 127.0.0.1:4433 HTTP/1.1"});
class ConnectProxy : public QObject
{
public:
    explicit ConnectProxy(QObject *parent = nullptr);
    ~ConnectProxy() override;

    // "http://127.0.0.1:<port>"
    QByteArray address() const;
    // The request line of every request, oldest first.
    const QList<QByteArray> &requests() const { return m_requests; }
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    void accept();
    void readRequest(QTcpSocket *client);
    void tunnel(QTcpSocket *client, const QByteArray &target, QByteArray early);

    QTcpServer m_server;
    QList<QByteArray> m_requests;
};
