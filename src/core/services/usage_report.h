#pragma once

#include "core/platform/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// The anonymous daily usage report: once per UTC day, while "Share usage statistics" is on, one
// small JSON object of bucketed counts goes to the maker's server. No count is ever sent exactly.

// One report. The field names are the keys of its JSON object.
struct TelemetryReport
{
    QString installID{}; // random, upper-case UUID text; see TelemetryReporter::installID()
    QString appVersion{};
    QString osVersion{}; // major.minor
    QString arch{}; // of the running build: "x86_64", "arm64" …
    bool hasNotch = false;
    QString tickers{}; // the counts below are buckets (Telemetry::bucket)
    QString weather{};
    QString social{};
    QString system{};
    QString pins{};
    QString alerts{};
    QString mode{}; // ticker display mode: "paged" or "marquee"
    QString lanes{}; // side A's and side B's modes: "news+strip", "breaking+news" …

    // One compact JSON object.
    QByteArray toJson() const;
    // Nothing unless `json` is an object holding every field with its JSON type.
    static std::optional<TelemetryReport> fromJson(const QByteArray &json);

    friend bool operator==(const TelemetryReport &, const TelemetryReport &) = default;
};

// Building a report; no state.
namespace Telemetry {

// "0" (0 or less), "1", "2", "3-5", "6-10", "11+".
QString bucket(qint64 count);
// The six bucket texts.
const QSet<QString> &bucketVocabulary();

// The first two non-empty pieces of a dotted version joined by "." ("14.5.1" gives "14.5");
// a version of fewer pieces is returned unchanged ("12" stays "12").
QString shortOSVersion(QStringView version);

// The report from its values; the six counts are bucketed, everything else is taken as given.
TelemetryReport report(const QString &installID, const QString &appVersion, const QString &osVersion,
                       const QString &arch, bool hasNotch, qint64 tickers, qint64 weather, qint64 social, qint64 system,
                       qint64 pins, qint64 alerts, const QString &mode, const QString &lanes);

} // namespace Telemetry

// Decides when to send the report and sends it. The shell calls startSchedule() once at launch
// and applicationActivated() whenever the application becomes active; the About pane's usage
// switch calls resetSchedule() when it is turned on and forgetInstallIdentity() when it is
// turned off. Every check goes through reportIfDue(), which sends only when all of these hold:
// a report endpoint is configured (Endpoints::usageReport), the environment is not automated,
// the switch is on, today's (UTC) report has not been accepted yet, no send is in flight, and
// the last attempt began at least 30 minutes ago. A failed send is therefore retried by the
// first hourly or activation check after that gap. Lives on the main thread.
class TelemetryReporter : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::hours checkInterval{1};
    static constexpr std::chrono::minutes retryGap{30};
    static constexpr std::chrono::seconds sendTimeout{15};

    // `environment` is looked at once, for isAutomatedEnvironment().
    explicit TelemetryReporter(Clock &clock,
                               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                               QObject *parent = nullptr);
    ~TelemetryReporter() override;

    // The program's reporter on the system clock; created on first use, never destroyed.
    static TelemetryReporter &shared();
    // Whether this build knows where reports go (Endpoints::usageReport); without it nothing is
    // ever sent, and nothing offers to send.
    static bool hasEndpoint();

    // Checks at once, then every hour; from now on applicationActivated() checks as well.
    // Calling it again replaces the hourly schedule rather than adding a second one.
    void startSchedule();
    // The application became active: checks, once startSchedule() has run.
    void applicationActivated();
    // The gate and, when it opens, the send (see the class comment). Returns at once; the
    // send finishes later on the event loop.
    void reportIfDue(const QDateTime &now);
    // The switch was turned on: forgets today's report and the retry gap, and checks at once.
    void resetSchedule();
    // The switch was turned off: the next report carries a new install id.
    void forgetInstallIdentity();

    bool isSending() const { return m_isSending; }
    // When the last send began, if one has.
    std::optional<QDateTime> lastAttemptAt() const { return m_lastAttemptAt; }

    // True when `environment` holds "CI": continuous-integration runs send nothing.
    static bool isAutomatedEnvironment(const QProcessEnvironment &environment);
    // The UTC day of `instant`, "yyyy-MM-dd".
    static QString dayKey(const QDateTime &instant);
    // The stored install id; a new random one is created and stored when there is none.
    static QString installID();

private:
    void scheduleCheck(quint64 generation);
    static TelemetryReport currentReport();

    Clock &m_clock;
    const bool m_isAutomated;
    std::optional<QDateTime> m_lastAttemptAt;
    bool m_isSending = false;
    bool m_observesActivation = false;
    Clock::Timer m_dueTimer;
    quint64 m_generation = 0; // a check of an earlier startSchedule() finds it moved on and stops
};
