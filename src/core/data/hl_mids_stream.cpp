#include "core/data/hl_mids_stream.h"

#include "core/data/hl_client.h"
#include "core/platform/log.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QSslConfiguration>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Far above any real batch (a few tens of kilobytes), far below what would hurt.
constexpr qint64 maxIncomingMessageBytes = 1024 * 1024;

// What an opening may hold of what it was sent before it is open. Unbounded, a reply to the
// upgrade that never ends a line is read as fast as it comes and searched for a line end again
// and again, on this thread: a core busy until the deadline. A real reply's header is well under
// a kilobyte.
constexpr qint64 openingReadBufferBytes = 64 * 1024;

// Qt's text for an error, unless it has none of its own.
std::optional<QString> qtText(QAbstractSocket::SocketError error, const QString &text)
{
    if (error == QAbstractSocket::UnknownSocketError || text.isEmpty() ||
        text == QCoreApplication::translate("QIODevice", "Unknown error"))
        return std::nullopt;
    return text;
}

// Why the connection failed, in words. A secure connection's socket does not always pass on
// the error of the plain socket beneath it (a failed name lookup comes up as "Unknown error"),
// so the sockets the WebSocket is made of are asked too.
QString failureText(const QWebSocket &webSocket, QAbstractSocket::SocketError error)
{
    if (const std::optional<QString> text = qtText(error, webSocket.errorString()))
        return *text;
    for (const QAbstractSocket *socket : webSocket.findChildren<QAbstractSocket *>()) {
        if (const std::optional<QString> text = qtText(socket->error(), socket->errorString()))
            return *text;
    }
    switch (error) {
    case QAbstractSocket::UnknownSocketError:
        return u"connection ended"_s;
    case QAbstractSocket::HostNotFoundError:
        return u"host not found"_s;
    case QAbstractSocket::ConnectionRefusedError:
        return u"connection refused"_s;
    case QAbstractSocket::RemoteHostClosedError:
        return u"connection closed by the server"_s;
    case QAbstractSocket::NetworkError:
        return u"network unreachable"_s;
    case QAbstractSocket::SslHandshakeFailedError:
        return u"TLS handshake failed"_s;
    default:
        return QString::fromLatin1(QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error));
    }
}

QString durationText(std::chrono::milliseconds duration)
{
    return duration < std::chrono::seconds(1) ? QString::number(duration.count()) + u" ms"_s
                                              : OutageLog::durationText(duration);
}

} // namespace

ReconnectBackoff::ReconnectBackoff(Delay first, Delay cap, double factor)
    : m_first(first), m_cap(std::max(cap, first)), m_factor(std::max(factor, 1.0)), m_current(first)
{ }

ReconnectBackoff::Delay ReconnectBackoff::next()
{
    const Delay pause = m_current;
    m_current = std::min(m_current * m_factor, m_cap);
    return pause;
}

HLMidsStream::HLMidsStream(QObject *owner, OnMids onMids, QObject *parent)
    : HLMidsStream(owner, std::move(onMids), Options(), parent)
{ }

HLMidsStream::HLMidsStream(QObject *owner, OnMids onMids, Options options, QObject *parent)
    : QObject(parent)
    , m_owner(owner)
    , m_onMids(std::move(onMids))
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
    , m_backoff(m_options.firstDelay, m_options.maxDelay, m_options.delayFactor)
    , m_failures(Log::data(), QtInfoMsg, &m_clock)
    , m_authorities(m_options.storeStamper ? m_options.storeStamper : &NetworkEnvironment::trustStoreStamp)
{
    // Nobody left to hand prices to: no reason to keep a connection open.
    if (owner)
        connect(owner, &QObject::destroyed, this, &HLMidsStream::stop);
}

HLMidsStream::~HLMidsStream()
{
    stop();
}

void HLMidsStream::start()
{
    if (m_running)
        return;
    m_backoff.reset();
    run();
}

void HLMidsStream::run()
{
    m_running = true;
    ++m_generation;
    connectNow();
}

void HLMidsStream::stop()
{
    m_running = false;
    ++m_generation;
    ++m_attempt;
    m_awaitedStore.reset();
    m_reconnect.cancel();
    m_openingDeadline.cancel();
    m_connectionStartedAt.reset();
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    // Let the closing handshake go out; the socket is gone once closed, or shortly anyway.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(std::chrono::seconds(2), socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}

void HLMidsStream::recycle()
{
    const bool wasRunning = m_running;
    stop();
    if (!wasRunning)
        m_backoff.reset();
    run();
}

void HLMidsStream::connectNow()
{
    if (!m_running)
        return;
    dropSocket();
    const quint64 attempt = ++m_attempt;
    const QUrl url = currentUrl();
    const NetworkEnvironment network = NetworkEnvironment::system();
    // Whatever holds the opening up (a store that never opens, a name server, a proxy, a
    // handshake that never ends), the attempt ends in time.
    m_openingDeadline = m_clock.singleShot(m_options.openingDeadline, this, [this, attempt] {
        if (attempt == m_attempt)
            openingTimedOut();
    });
    // Only a secure connection checks certificates, against the authorities libcurl trusts. Off
    // this thread, the store is checked and read again whenever the variables or a file of it
    // have changed since, so an authority added while the program runs is trusted from the next
    // attempt on. What a read brings is used as it is: a store that changes all the time must
    // not hold the connection up. A read that never ends (a mount that hangs) is still the one
    // the next attempt waits for: no second read starts beside it.
    if (url.scheme() == u"wss"_s) {
        m_awaitedStore = network.trustStorePaths().join(u", "_s);
        m_authorities.refresh(network, [this, attempt] {
            if (attempt != m_attempt || !m_awaitedStore)
                return;
            m_awaitedStore.reset();
            open(currentUrl(), NetworkEnvironment::system());
        });
        return;
    }
    open(url, network);
}

void HLMidsStream::openingTimedOut()
{
    QString why = u"not open within "_s + durationText(m_options.openingDeadline);
    if (m_awaitedStore)
        why += u", waiting for the certificates to be read ("_s + *m_awaitedStore + u')';
    else if (!m_socket)
        return;
    fail(why);
}

void HLMidsStream::open(const QUrl &url, const NetworkEnvironment &network)
{
    const bool secure = url.scheme() == u"wss"_s;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    m_connectionStartedAt = now();
    socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageBytes);
    connect(socket, &QWebSocket::connected, this, &HLMidsStream::onConnected);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString &message) { onFrame(message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, &HLMidsStream::onFrame);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &HLMidsStream::onFailure);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { onFailure(socket->error()); });
    // Until open, a bounded read: a reply that never ends cannot hold this thread or grow the
    // process (onConnected() lifts it). Through a proxy the bound does not reach everything, and
    // Qt 6.4 offers no limit there: its HTTP proxy layer reads the answer to CONNECT to its end,
    // and its SOCKS5 layer reads all the tunnel brings into a buffer of its own beneath this
    // socket (a full read buffer here only keeps it from passing the bytes up). Only the deadline
    // ends such an opening, after up to a core and some gigabytes.
    socket->setReadBufferSize(openingReadBufferBytes);

    // Never around a proxy the environment names: one this socket cannot go through fails the
    // attempt instead.
    const std::optional<QNetworkProxy> proxy = network.socketProxyFor(url);
    if (!proxy) {
        fail(u"the proxy set for "_s + url.scheme() + u" addresses is not one this connection can use"_s);
        return;
    }
    socket->setProxy(*proxy);
    if (const std::optional<QList<QSslCertificate>> &authorities = m_authorities.authorities(); secure && authorities) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(*authorities);
        socket->setSslConfiguration(tls);
    }
    socket->open(url);
}

void HLMidsStream::onConnected()
{
    QWebSocket *socket = m_socket;
    if (!socket)
        return;
    m_openingDeadline.cancel();
    // Open: frames up to the message limit may come in one piece.
    socket->setReadBufferSize(0);
    for (const std::optional<QString> &dex : {std::optional<QString>(), std::optional(u"xyz"_s)}) {
        const QString message = QString::fromUtf8(HLMidsFrame::subscription(dex));
        if (socket->sendTextMessage(message) != message.toUtf8().size()) {
            onFailure(socket->error());
            return;
        }
    }
    Q_EMIT subscribed();
}

void HLMidsStream::onFrame(const QByteArray &frame)
{
    m_lastMessageAt = now();
    const std::optional<Mids> batch = HLMidsFrame::parseAllMids(frame);
    if (!batch || batch->isEmpty())
        return;
    m_lastBatchAt = m_lastMessageAt;
    // A connection that brings prices is a good one: the next failure retries quickly again.
    m_backoff.reset();
    m_failures.succeeded(u"HL mids socket delivering again"_s);
    deliver(*batch);
}

void HLMidsStream::deliver(const Mids &batch)
{
    QObject *owner = m_owner;
    if (!owner || !m_onMids)
        return;
    // Queued on the owner: it runs on the owner's thread, in order, never once the owner is
    // gone, and never inside the socket's own signal (so the callback may even stop or delete
    // this stream).
    QMetaObject::invokeMethod(
        owner, [onMids = m_onMids, batch] { onMids(batch); }, Qt::QueuedConnection);
}

void HLMidsStream::onFailure(QAbstractSocket::SocketError error)
{
    if (m_socket)
        fail(failureText(*m_socket, error));
}

void HLMidsStream::fail(const QString &why)
{
    m_failures.failed(u"HL mids socket: "_s + why);
    dropSocket();
    if (!m_running)
        return;
    const auto pause = std::chrono::milliseconds(std::llround(m_backoff.next().count()));
    m_reconnect.cancel();
    m_reconnect = m_clock.singleShot(pause, this, [this, generation = m_generation] {
        if (generation == m_generation)
            connectNow();
    });
    Q_EMIT reconnectScheduled(pause);
}

void HLMidsStream::dropSocket()
{
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    m_openingDeadline.cancel();
    m_awaitedStore.reset();
    m_connectionStartedAt.reset();
    if (!socket)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

QUrl HLMidsStream::currentUrl() const
{
    return m_options.url.isEmpty() ? HLClient::wsURL() : m_options.url;
}

QDateTime HLMidsStream::now() const
{
    return m_clock.wallNow();
}
