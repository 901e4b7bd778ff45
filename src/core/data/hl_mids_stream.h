#pragma once

#include "core/data/hl_mids_frame.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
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
// After any error or close it reconnects by itself (see ReconnectBackoff). Frames that are not
// price batches are dropped and the connection stays.
//
// The engine starts it once, and recycles it when no batch has arrived for a while.
class HLMidsStream : public QObject
{
    Q_OBJECT
public:
    using Mids = HLMidsFrame::Mids;
    using OnMids = std::function<void(const Mids &)>;
    using Clock = std::function<QDateTime()>;

    struct Options
    {
        // Empty: HLClient::wsURL() at each connection.
        QUrl url;
        ReconnectBackoff::Delay firstDelay = std::chrono::seconds(1);
        ReconnectBackoff::Delay maxDelay = std::chrono::seconds(60);
        double delayFactor = 2.0;
        // Stamps lastMessageAt() and lastBatchAt(); the current UTC time when empty.
        Clock clock;
    };

    // Stopped until start(). `onMids` runs on `owner`'s thread, and only while `owner` lives.
    HLMidsStream(QObject *owner, OnMids onMids, QObject *parent = nullptr);
    HLMidsStream(QObject *owner, OnMids onMids, Options options, QObject *parent = nullptr);
    ~HLMidsStream() override;

    // Connects unless already running.
    void start();
    // Drops the connection (close code 1001) and any pending reconnection.
    void stop();
    // stop() then start(): a fresh connection, for a stream that has gone silent.
    void recycle();

    bool isRunning() const { return m_running; }
    // Raised by every start and stop; work begun under an older one is abandoned.
    quint64 generation() const { return m_generation; }
    // When the last frame of any kind arrived, and the last batch of prices.
    std::optional<QDateTime> lastMessageAt() const { return m_lastMessageAt; }
    std::optional<QDateTime> lastBatchAt() const { return m_lastBatchAt; }

Q_SIGNALS:
    // Both subscriptions went out on a new connection.
    void subscribed();
    // The connection failed or closed; the next attempt follows after `delay`.
    void reconnectScheduled(std::chrono::milliseconds delay);

private:
    void connectNow();
    void onConnected();
    void onFrame(const QByteArray &frame);
    void onFailure();
    void dropSocket();
    void deliver(const Mids &batch);
    QDateTime now() const;

    QPointer<QObject> m_owner;
    OnMids m_onMids;
    Options m_options;
    ReconnectBackoff m_backoff;
    QTimer m_reconnect;
    QPointer<QWebSocket> m_socket;
    bool m_running = false;
    quint64 m_generation = 0;
    std::optional<QDateTime> m_lastMessageAt;
    std::optional<QDateTime> m_lastBatchAt;
};
