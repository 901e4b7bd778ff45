/*
 * Builds a record of bucketed usage figures, converts it to and from JSON, and posts it on a daily
 * schedule. startSchedule(), the hourly timer, applicationActivated() and resetSchedule() all lead
 * to reportIfDue(), which passes a row of gates, has currentReport() gather the values and starts
 * a coroutine that finishes later. The accepted day and the user's switch are read from settings,
 * while the last attempt, the in-flight flag and the timer generation live in the reporter object.
 */
#include "core/services/usage_report.h"

#include "core/data/endpoints.h"
#include "core/data/http.h"
#include "core/data/url_query.h"
#include "core/models/settings_keys.h"
#include "core/platform/log.h"
#include "core/platform/uuid_text.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSysInfo>
#include <QUuid>

#include <array>

using namespace Qt::StringLiterals;

// --- The report ------------------------------------------------------------------------------

namespace {

// The record's string fields with their JSON keys, in field order.
constexpr std::array stringFields{
    std::pair{u"installID", &TelemetryReport::installID}, std::pair{u"appVersion", &TelemetryReport::appVersion},
    std::pair{u"osVersion", &TelemetryReport::osVersion}, std::pair{u"arch", &TelemetryReport::arch},
    std::pair{u"tickers", &TelemetryReport::tickers},     std::pair{u"weather", &TelemetryReport::weather},
    std::pair{u"social", &TelemetryReport::social},       std::pair{u"system", &TelemetryReport::system},
    std::pair{u"pins", &TelemetryReport::pins},           std::pair{u"alerts", &TelemetryReport::alerts},
    std::pair{u"mode", &TelemetryReport::mode},           std::pair{u"lanes", &TelemetryReport::lanes},
};
// Kept apart from stringFields because this one value is a JSON boolean; toJson() and fromJson()
// each handle it separately.
constexpr QStringView hasNotchKey = u"hasNotch";

} // namespace

// Walks the same table as fromJson(), so a string field added to stringFields is written and read
// without further code. QJsonObject keeps its keys sorted, so the output does not follow the
// table's order.
QByteArray TelemetryReport::toJson() const
{
    QJsonObject object;
    for (const auto &[key, field] : stringFields)
        object.insert(key, this->*field);
    object.insert(hasNotchKey, hasNotch);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TelemetryReport> TelemetryReport::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed JSON yields a null document, which is not an object either, so one test covers
    // both cases.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    TelemetryReport report;
    for (const auto &[key, field] : stringFields) {
        const QJsonValue value = object.value(key);
        // A missing key gives an undefined value, which fails this test just as a number would.
        // Unknown extra keys are ignored.
        if (!value.isString())
            return std::nullopt;
        report.*field = value.toString();
    }
    const QJsonValue hasNotch = object.value(hasNotchKey);
    if (!hasNotch.isBool())
        return std::nullopt;
    report.hasNotch = hasNotch.toBool();
    return report;
}

namespace Telemetry {

// The tests run in ascending order, so each range needs only its upper end: 4 fails the first
// three, passes "up to 5" and gives "3-5", while 11 passes none and gives "11+".
QString bucket(qint64 count)
{
    if (count <= 0)
        return u"0"_s;
    if (count == 1)
        return u"1"_s;
    if (count == 2)
        return u"2"_s;
    if (count <= 5)
        return u"3-5"_s;
    if (count <= 10)
        return u"6-10"_s;
    return u"11+"_s;
}

const QSet<QString> &bucketVocabulary()
{
    // Written out separately from bucket(), so a changed range has to be changed in both places.
    static const QSet<QString> vocabulary{u"0"_s, u"1"_s, u"2"_s, u"3-5"_s, u"6-10"_s, u"11+"_s};
    return vocabulary;
}

QString shortOSVersion(QStringView version)
{
    // Empty pieces are dropped before counting: "14..5" gives "14.5", while "12." has one piece
    // and comes back as it is, dot included.
    const QList<QStringView> pieces = version.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return version.toString();
    return pieces[0] + u'.' + pieces[1];
}

// The six counts are neighbours of the same type, so swapped arguments still compile; callers must
// keep the order tickers, weather, social, system, pins, alerts.
TelemetryReport report(const QString &installID, const QString &appVersion, const QString &osVersion,
                       const QString &arch, bool hasNotch, qint64 tickers, qint64 weather, qint64 social, qint64 system,
                       qint64 pins, qint64 alerts, const QString &mode, const QString &lanes)
{
    // Designated initializers must follow the order in which TelemetryReport declares its fields.
    return TelemetryReport{
        .installID = installID,
        .appVersion = appVersion,
        .osVersion = osVersion,
        .arch = arch,
        .hasNotch = hasNotch,
        .tickers = bucket(tickers),
        .weather = bucket(weather),
        .social = bucket(social),
        .system = bucket(system),
        .pins = bucket(pins),
        .alerts = bucket(alerts),
        .mode = mode,
        .lanes = lanes,
    };
}

} // namespace Telemetry

// --- The reporter ----------------------------------------------------------------------------

namespace {

constexpr QStringView reportPath = u"/fennerwhisk/t";

QString laneName(SideMode mode)
{
    switch (mode) {
    case SideMode::News:
        return u"news"_s;
    case SideMode::BreakingNews:
        return u"breaking"_s;
    case SideMode::Strip:
        return u"strip"_s;
    }
    // Reached only by a value outside the enumerators, which is reported as the news lane.
    return u"news"_s;
}

QString applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // An application that never set its version reports "0" instead of an empty text.
    return version.isEmpty() ? u"0"_s : version;
}

// Whether the server took the report; the reply's body is never read.
bool accepted(const std::optional<Http::Response> &response)
{
    if (!response) {
        qCDebug(Log::telemetry()).noquote() << u"telemetry report skipped: no reply from the server"_s;
        return false;
    }
    // Only 2xx counts as accepted; a redirect status such as 302 leaves the day open for another
    // attempt.
    if (response->status >= 200 && response->status <= 299)
        return true;
    qCDebug(Log::telemetry()).noquote() << u"telemetry report not accepted; will retry later today"_s;
    return false;
}

} // namespace

TelemetryReporter::TelemetryReporter(Clock &clock, const QProcessEnvironment &environment, QObject *parent)
    : QObject(parent), m_clock(clock), m_isAutomated(isAutomatedEnvironment(environment))
{ }

TelemetryReporter::~TelemetryReporter()
{
    // The pending callback uses the reporter's members, so it is cancelled before they go away.
    m_dueTimer.cancel();
}

TelemetryReporter &TelemetryReporter::shared()
{
    // Only the pointer is static, so no destructor runs at exit.
    static TelemetryReporter *const reporter = new TelemetryReporter(Clock::system()); // lives as long as the process
    return *reporter;
}

bool TelemetryReporter::hasEndpoint()
{
    return !Endpoints::current().usageReport.isEmpty();
}

void TelemetryReporter::startSchedule()
{
    if (!hasEndpoint())
        qCDebug(Log::telemetry()).noquote() << u"no usage report endpoint configured; nothing will be sent"_s;
    // The first check does not wait for the timer. The old timer is then cancelled and the
    // generation raised before the new chain starts, so a callback left from an earlier call no
    // longer matches.
    reportIfDue(m_clock.wallNow());
    m_dueTimer.cancel();
    scheduleCheck(++m_generation);
    m_observesActivation = true;
}

void TelemetryReporter::scheduleCheck(quint64 generation)
{
    // Each timer fires once and its callback arms the next, so the chain lasts as long as its
    // generation is current. Returning early on a mismatch also skips the re-arming, which ends
    // the old chain for good.
    m_dueTimer = m_clock.singleShot(checkInterval, this, [this, generation] {
        if (generation != m_generation)
            return;
        reportIfDue(m_clock.wallNow());
        scheduleCheck(generation);
    });
}

void TelemetryReporter::applicationActivated()
{
    if (m_observesActivation)
        reportIfDue(m_clock.wallNow());
}

void TelemetryReporter::reportIfDue(const QDateTime &now)
{
    using namespace SettingsKeys;
    // Without an endpoint the report is off altogether: in particular no install id is made.
    const QUrl base = Endpoints::current().usageReport;
    // An empty address is not valid, so this covers the case hasEndpoint() reports; an address
    // without a host is turned away too.
    if (!base.isValid() || base.host().isEmpty())
        return;
    if (m_isAutomated || !fennerwhiskTelemetryEnabled().value())
        return;
    const QString today = dayKey(now);
    // The stored day changes only after acceptance, so the in-flight flag is what stops a second
    // send while the first still waits for its reply.
    if (today == fennerwhiskTelemetryLastDay().value() || m_isSending)
        return;
    // Both sides are in seconds: after an attempt at 10:00:00, a check at 10:29:59 sees 1799 <
    // 1800 and waits, and one at 10:30:00 goes on. The gap counts from the start of the attempt,
    // whatever its outcome.
    if (m_lastAttemptAt && m_lastAttemptAt->secsTo(now) < std::chrono::seconds(retryGap).count())
        return;

    // Both marks are set before the coroutine starts, so a check that arrives while it is
    // suspended finds the gate closed.
    m_lastAttemptAt = now;
    m_isSending = true;
    // No User-Agent of its own: the network stack's default goes out.
    Http::Request request;
    request.method = "POST";
    request.url = UrlQuery::address(base, reportPath.toString(), {});
    request.headers = {{"Content-Type", "application/json"}};
    request.body = currentReport().toJson();
    request.timeout = sendTimeout;
    // The day is the one the check was made for: a send that starts before midnight and is
    // accepted after it still leaves the new day's report due.
    [](QPointer<TelemetryReporter> self, Http::Request post, QString day) -> QCoro::Task<void> {
        // The lambda takes its values as parameters because those are kept in the coroutine's
        // frame; captures would belong to the temporary lambda object, which is gone once this
        // statement ends. The reporter may also be destroyed during the wait, hence the QPointer
        // test before the flag is cleared. The accepted day is a setting and is stored either way.
        const bool wasAccepted = accepted(co_await Http::fetch(std::move(post)));
        if (wasAccepted)
            SettingsKeys::fennerwhiskTelemetryLastDay().setValue(day);
        if (self)
            self->m_isSending = false;
    }(QPointer(this), std::move(request), today);
}

void TelemetryReporter::resetSchedule()
{
    // Both marks must be cleared before the check, or it would stop at one of them. The switch has
    // to be stored as on already, since reportIfDue() reads it, and a send still in flight keeps
    // the gate closed.
    SettingsKeys::fennerwhiskTelemetryLastDay().setValue(QString());
    m_lastAttemptAt.reset();
    reportIfDue(m_clock.wallNow());
}

void TelemetryReporter::forgetInstallIdentity()
{
    // An empty id counts as none in installID(), so the replacement is created only when it is
    // next asked for.
    SettingsKeys::fennerwhiskInstallID().setValue(QString());
}

bool TelemetryReporter::isAutomatedEnvironment(const QProcessEnvironment &environment)
{
    // Only the presence of the variable counts, so CI=false also marks the environment as
    // automated.
    return environment.contains(u"CI"_s);
}

QString TelemetryReporter::dayKey(const QDateTime &instant)
{
    // Converting to UTC first makes the day independent of the local zone: 23:30 on the 3rd at
    // UTC-5 is 04:30 on the 4th and counts as the 4th.
    return instant.toUTC().date().toString(Qt::ISODate);
}

QString TelemetryReporter::installID()
{
    const QString stored = SettingsKeys::fennerwhiskInstallID().value();
    if (!stored.isEmpty())
        return stored;
    const QString created = UuidText::toString(QUuid::createUuid());
    SettingsKeys::fennerwhiskInstallID().setValue(created);
    return created;
}

// Not a pure read: installID() may create and store an id, so this is called only after every gate
// in reportIfDue() has passed.
TelemetryReport TelemetryReporter::currentReport()
{
    using namespace SettingsKeys;
    // Hidden slots count too: the report describes the watchlist, not the strip.
    qint64 tickers = 0, weather = 0, social = 0, system = 0;
    for (const WatchEntry &entry : fennerwhiskWatchlist().value()) {
        switch (entry.kind) {
        case SlotKind::Ticker:
            ++tickers;
            break;
        case SlotKind::Weather:
            ++weather;
            break;
        case SlotKind::Social:
            ++social;
            break;
        case SlotKind::System:
            ++system;
            break;
        }
    }
    // Side A comes first, so "news+strip" and "strip+news" are different reports.
    const QString lanes = laneName(fennerwhiskSideAMode().value()) + u'+' + laneName(fennerwhiskSideBMode().value());
    // No screen of this desktop has a camera notch: the strips always sit beside a simulated island.
    constexpr bool hasNotch = false;
    return Telemetry::report(installID(), applicationVersion(), Telemetry::shortOSVersion(QSysInfo::productVersion()),
                             QSysInfo::buildCpuArchitecture(), hasNotch, tickers, weather, social, system,
                             fennerwhiskPinnedSlots().value().size(), fennerwhiskAlerts().value().size(),
                             Prefs::rawValue(fennerwhiskTickerDisplayMode().value()), lanes);
}
