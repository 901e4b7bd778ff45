#pragma once

#include "core/data/hl_mids_frame.h"
#include "core/data/network_environment.h"
#include "core/platform/clock.h"
#include "core/platform/outage_log.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

// The pause before the next connection attempt: it starts at `first`, grows by `factor` after
// each attempt that ends without prices, never beyond `cap`, and falls back to `first` once a
// connection delivers a batch.
class ReconnectBackoff
{
public:
    using Delay = std::chrono::duration<double, std::milli>;

    ReconnectBackoff(Delay first, Delay cap, double factor);

    Delay current() const { return m_current; }
    // The pause to take now; the next one is longer.
    Delay next();
    void reset() { m_current = m_first; }

private:
    Delay m_first;
    Delay m_cap;
    double m_factor;
    Delay m_current;
};

// One WebSocket connection to the exchange's public stream, subscribed to the mid prices of the
// main exchange and of the builder exchange "xyz". Each non-empty batch goes to `onMids` through
// the owner's event queue: on the owner's thread, one at a time and in arrival order, and never
// after the owner is destroyed.
// After any error or close it reconnects by itself (see ReconnectBackoff): a refused connection,
// a failed name lookup and a connection dropped before any batch all lengthen the pause, and
// only a batch shortens it again. Frames that are not price batches are dropped and the
// connection stays.
//
// It trusts the authorities and goes through the proxy that HTTP requests do (see
// NetworkEnvironment), and reads the authorities again once the store has changed. Opening a
// connection (reading the authorities, name lookup, proxy, TLS and WebSocket handshakes) may take
// maxOpeningTime at most: a store that never opens (a mount that hangs) fails each attempt at
// its deadline, saying so, while its one read waits on. Opening, directly or through an HTTP
// proxy's tunnel, holds no more than a little of what the server sends before it is open (Qt
// reads a SOCKS5 proxy's tunnel, and an HTTP proxy's answer to CONNECT, without a limit: see
// open()). A connection not open by its deadline is dropped and counts as a failed attempt.
//
// The engine starts it once, and recycles a connection that has stayed silent for a while.
class HLMidsStream : public QObject
{
    Q_OBJECT
public:
    using Mids = HLMidsFrame::Mids;
    using OnMids = std::function<void(const Mids &)>;

    static constexpr std::chrono::seconds maxOpeningTime{15};

    struct Options
    {
        // Empty: HLClient::wsURL() at each connection.
        QUrl url;
        ReconnectBackoff::Delay firstDelay = std::chrono::seconds(1);
        ReconnectBackoff::Delay maxDelay = std::chrono::seconds(60);
        double delayFactor = 2.0;
        // From the attempt's start (the authorities' reading included) until the connection is
        // open, on `clock`.
        std::chrono::milliseconds openingDeadline = maxOpeningTime;
        // Times the pauses between connections and stamps lastMessageAt(), lastBatchAt() and
        // connectionStartedAt(); Clock::system() when null.
        Clock *clock = nullptr;
        // Tells how the certificate store stands before it is read (see SocketAuthorities);
        // NetworkEnvironment::trustStoreStamp() when empty.
        SocketAuthorities::Stamper storeStamper;
    };

    // Stopped until start(). `onMids` runs on `owner`'s thread, and only while `owner` lives.
    HLMidsStream(QObject *owner, OnMids onMids, QObject *parent = nullptr);
    HLMidsStream(QObject *owner, OnMids onMids, Options options, QObject *parent = nullptr);
    ~HLMidsStream() override;

    // Connects unless already running.
    void start();
    // Drops the connection (close code 1001) and any pending reconnection.
    void stop();
    // Drops the connection and opens a fresh one at once, for a stream that has gone silent (a
    // stopped stream starts). The pause after failed connections keeps its length: only a batch
    // shortens it.
    void recycle();

    bool isRunning() const { return m_running; }
    // Raised by every start and stop; work begun under an older one is abandoned.
    quint64 generation() const { return m_generation; }
    // When the last frame of any kind arrived, and the last batch of prices.
    std::optional<QDateTime> lastMessageAt() const { return m_lastMessageAt; }
    std::optional<QDateTime> lastBatchAt() const { return m_lastBatchAt; }
    // When the current connection was opened (it may still be connecting); nothing while the
    // stream waits for its next attempt, or is stopped.
    std::optional<QDateTime> connectionStartedAt() const { return m_connectionStartedAt; }

Q_SIGNALS:
    // Both subscriptions went out on a new connection.
    void subscribed();
    // The connection failed or closed; the next attempt follows after `delay`.
    void reconnectScheduled(std::chrono::milliseconds delay);

private:
    void run(); // running, under a new generation, connecting now
    void connectNow();
    void open(const QUrl &url, const NetworkEnvironment &network);
    void openingTimedOut();
    void onConnected();
    void onFrame(const QByteArray &frame);
    void onFailure(QAbstractSocket::SocketError error);
    void fail(const QString &why);
    void dropSocket();
    void deliver(const Mids &batch);
    QUrl currentUrl() const;
    QDateTime now() const;

    QPointer<QObject> m_owner;
    OnMids m_onMids;
    Options m_options;
    Clock &m_clock;
    ReconnectBackoff m_backoff;
    // Offline, every attempt fails the same way: written once, at the info level like every
    // other service's outage, until a batch arrives again.
    OutageLog m_failures;
    Clock::Timer m_reconnect;
    Clock::Timer m_openingDeadline;
    QPointer<QWebSocket> m_socket;
    SocketAuthorities m_authorities;
    // Raised by every attempt and every stop: what an attempt waits for counts for it alone.
    quint64 m_attempt = 0;
    // The store the current attempt waits to have read ("file, folder"), while it waits.
    std::optional<QString> m_awaitedStore;
    bool m_running = false;
    quint64 m_generation = 0;
    std::optional<QDateTime> m_lastMessageAt;
    std::optional<QDateTime> m_lastBatchAt;
    std::optional<QDateTime> m_connectionStartedAt;
};
