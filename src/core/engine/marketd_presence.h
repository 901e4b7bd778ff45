#pragma once

#include "core/engine/data_stamp.h"
#include "core/platform/clock.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

// Whether the engine still receives data: every 5 s it compares the age of the engine's last
// data with a staleness threshold and publishes `running`, which the strips use to show their
// no-data banner. Until the first data arrives, the time since start() stands in for the age,
// so a fresh start counts as live for the whole threshold. Ages are measured on the monotonic
// clock: a step of the wall clock neither hides the banner nor shows it early.
class MarketdPresence : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QDateTime lastUpdate READ lastUpdateDateTime NOTIFY lastUpdateChanged)
public:
    using LastData = std::function<std::optional<DataStamp>()>;
    using ExpectsData = std::function<bool()>;

    static constexpr std::chrono::milliseconds checkInterval{5000};

    // `lastData` gives when the engine last received data, if ever.
    MarketdPresence(Clock &clock, LastData lastData, QObject *parent = nullptr);
    // `expectsData` says whether anything configured is fed from outside at all; while it
    // says no, presence stays live: local readings need no banner over them.
    MarketdPresence(Clock &clock, LastData lastData, ExpectsData expectsData, QObject *parent = nullptr);

    // The program's watchdog over MarketDataSource::shared(); created on first use, not started.
    static MarketdPresence &shared();

    // Restarts the grace period, checks at once and then every 5 s. Calling it again replaces
    // the schedule rather than adding a second one.
    void start();
    void stop();

    bool running() const { return m_running; }
    // The engine's last-data time on the wall clock as of the last check, for showing.
    std::optional<QDateTime> lastUpdate() const { return m_lastUpdate; }
    QDateTime lastUpdateDateTime() const { return m_lastUpdate.value_or(QDateTime()); }

    // Age in seconds at or above which data counts as absent.
    double stalenessThreshold() const { return m_stalenessThreshold; }
    void setStalenessThreshold(double seconds) { m_stalenessThreshold = seconds; }

Q_SIGNALS:
    void runningChanged(bool running);
    void lastUpdateChanged();

private:
    void check();
    void schedule(quint64 generation);

    Clock &m_clock;
    LastData m_lastData;
    ExpectsData m_expectsData;
    bool m_running = true;
    std::optional<QDateTime> m_lastUpdate;
    double m_stalenessThreshold = 2100;
    std::chrono::milliseconds m_startedAt{0}; // monotonic
    Clock::Timer m_timer;
    quint64 m_generation = 0; // a callback of an earlier start() finds it moved on and stops
};
