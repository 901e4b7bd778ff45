#pragma once

#include "core/platform/clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// Local metric and diagnostic capture. The program writes its own payloads, one JSON file each,
// into the logs folder (LogsFolder::path()); nothing is uploaded:
// - "metric": once a day while it runs, this process's uptime, CPU time, peak resident memory
//   and version;
// - "diagnostic": at launch, when the previous run ended without a clean shutdown, that run's
//   start time and version.
// An unclean exit is noticed through a running marker: start() writes it, stop() removes it, so a
// marker found at launch was left by a run that crashed or was killed.

// The payload files: "<kind>-<UTC time as ISO 8601 with every ':' replaced by '-'>.json",
// for example "metric-2026-12-09T08-00-00Z.json".
namespace PayloadFiles {

// The name for a payload of `kind` written at `at` (to the second).
QString name(QStringView kind, const QDateTime &at);

struct Written
{
    QString fileName{}; // the name written, empty on failure
    QString error{}; // why it failed, empty on success
};

// Writes `bytes` atomically into `folder`. A name already taken, by a payload of the same kind
// written in the same second, is never replaced: the new file gets "-2", "-3" … before ".json".
// The folder is not created.
Written write(const QString &folder, QStringView kind, const QDateTime &at, const QByteArray &bytes);

} // namespace PayloadFiles

// This process's figures for the metric payload; what cannot be read stays empty.
struct ProcessUsage
{
    std::optional<double> uptimeSeconds{}; // since the process started
    std::optional<double> cpuSeconds{}; // user + system time
    std::optional<qint64> peakResidentBytes{}; // high-water mark of resident memory

    // From the texts of /proc/self/stat, /proc/self/status and /proc/uptime, with the kernel's
    // clock ticks per second.
    static ProcessUsage parse(QByteArrayView stat, QByteArrayView status, QByteArrayView uptime, long ticksPerSecond);
    // The running process's own figures.
    static ProcessUsage current();

    friend bool operator==(const ProcessUsage &, const ProcessUsage &) = default;
};

// The capture. The shell calls start() once at launch and stop() on a clean shutdown (when the
// application is about to quit); a run that never reaches stop() is reported by the next
// launch. A folder or file that cannot be written costs only that payload: it is logged and not
// retried. Lives on the main thread.
class CrashReporting : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::hours metricInterval{24};

    // `logsFolder` receives the payload files; `runningMarker` is the file that marks a run in
    // progress (its folder is created when needed).
    CrashReporting(Clock &clock, QString logsFolder, QString runningMarker, QObject *parent = nullptr);
    ~CrashReporting() override;

    // The program's capture on the system clock, in LogsFolder::path(), with its marker in
    // LogsFolder::stateFolder(); created on first use, never destroyed.
    static CrashReporting &shared();

    // Creates the logs folder, writes a diagnostic payload when the previous run left its
    // marker behind, marks this run as running and writes a metric payload every 24 hours from
    // now on. Only the first call does anything.
    void start();
    // A clean shutdown: removes the running marker and ends the metric schedule. Does nothing
    // before start().
    void stop();

    const QString &logsFolder() const { return m_logsFolder; }

private:
    void write(QStringView kind, const QByteArray &bytes);
    void reportUncleanExit(const QByteArray &markerBytes);
    void markRunning();
    void scheduleMetric();

    Clock &m_clock;
    const QString m_logsFolder;
    const QString m_runningMarker;
    bool m_started = false;
    bool m_stopped = false;
    Clock::Timer m_metricTimer;
};
