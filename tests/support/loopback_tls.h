#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

// TLS on loopback with the test authority of tests/fixtures/data/tls/: the authority, trusted
// only where a test names it, and the server certificate it signed for 127.0.0.1.
namespace LoopbackTls {

// A path below tests/fixtures/.
QString fixturePath(const QString &relative);
// The authority's certificate ("test-ca.pem").
QString authorityPath();
// The name OpenSSL looks the authority up by in a certificate folder: its subject hash
// (`openssl x509 -hash`) and ".0".
QString authorityHashedName();
// The server certificate's own file.
QString serverCertificatePath();
// The server's side: its certificate and key.
QSslConfiguration serverConfiguration();

} // namespace LoopbackTls

// An https server on loopback, with the server certificate, that answers every request with
// the body "secure".
class TlsPageServer : public QObject
{
public:
    TlsPageServer();
    // "https://127.0.0.1:<port>/page"
    QUrl url() const;
    // Connections taken, whether their handshake succeeded or not.
    int connectionCount() const { return m_connectionCount; }

    // The requests that reached it, each up to the end of its header block.
    const QList<QByteArray> &requests() const { return m_requests; }
    // Connections accepted (their handshake done), and those of them not yet closed.
    int acceptedConnections() const { return int(m_connections.size()); }
    int openConnections() const;

private:
    QSslServer m_server;
    int m_connectionCount = 0;
    QList<QPointer<QTcpSocket>> m_connections;
    QList<QByteArray> m_requests;
};
