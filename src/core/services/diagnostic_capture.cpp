#include "core/services/diagnostic_capture.h"

#include "core/platform/log.h"
#include "core/platform/regular_file.h"
#include "core/services/logs_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

// --- Payload files ---------------------------------------------------------------------------

namespace {

constexpr QStringView jsonSuffix = u".json";

// Writes a whole file through a temporary sibling that then replaces it; the error, if any.
QString writeAtomically(const QString &filePath, const QByteArray &bytes)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

namespace PayloadFiles {

QString name(QStringView kind, const QDateTime &at)
{
    QString stamp = at.toUTC().toString(Qt::ISODate);
    stamp.replace(u':', u'-');
    return kind + u'-' + stamp + jsonSuffix;
}

Written write(const QString &folder, QStringView kind, const QDateTime &at, const QByteArray &bytes)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {.error = u"the folder "_s + folder + u" does not exist"_s};
    // Atomic replacement would silently drop an earlier payload of the same second.
    const QString first = name(kind, at);
    const QString stem = first.chopped(jsonSuffix.size());
    QString fileName = first;
    for (int suffix = 2; QFileInfo::exists(dir.filePath(fileName)); ++suffix)
        fileName = stem + u'-' + QString::number(suffix) + jsonSuffix;
    const QString error = writeAtomically(dir.filePath(fileName), bytes);
    if (!error.isEmpty())
        return {.error = error};
    return {.fileName = fileName};
}

} // namespace PayloadFiles

// --- Process figures -------------------------------------------------------------------------

namespace {

std::optional<double> number(QByteArrayView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of a "Name:   1234 kB" line of a status file, in bytes.
std::optional<qint64> statusKilobytes(QByteArrayView status, QByteArrayView name)
{
    for (QByteArrayView line : QByteArray::fromRawData(status.data(), status.size()).split('\n')) {
        if (!line.startsWith(name) || !line.sliced(name.size()).startsWith(':'))
            continue;
        QByteArrayView value = line.sliced(name.size() + 1).trimmed();
        if (!value.endsWith("kB"))
            return std::nullopt;
        value = value.chopped(2).trimmed();
        bool ok = false;
        const qint64 kilobytes = value.toLongLong(&ok);
        if (!ok || kilobytes < 0)
            return std::nullopt;
        return kilobytes * 1024;
    }
    return std::nullopt;
}

} // namespace

ProcessUsage ProcessUsage::parse(QByteArrayView stat, QByteArrayView status, QByteArrayView uptime, long ticksPerSecond)
{
    ProcessUsage usage;
    usage.peakResidentBytes = statusKilobytes(status, "VmHWM");
    if (ticksPerSecond <= 0)
        return usage;

    // The command name in parentheses may itself hold blanks and parentheses: the fields
    // proper begin after the last ")". They are counted from 3 (the state) on.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return usage;
    const QList<QByteArray> fields = stat.sliced(close + 1).toByteArray().simplified().split(' ');
    const auto field = [&fields](int position) -> std::optional<double> {
        const qsizetype index = position - 3;
        if (index >= fields.size())
            return std::nullopt;
        bool ok = false;
        const qulonglong ticks = fields[index].toULongLong(&ok);
        return ok ? std::optional(double(ticks)) : std::nullopt;
    };
    const double ticks = double(ticksPerSecond);
    const std::optional<double> userTicks = field(14), systemTicks = field(15), startTicks = field(22);
    if (userTicks && systemTicks)
        usage.cpuSeconds = (*userTicks + *systemTicks) / ticks;

    const qsizetype blank = uptime.indexOf(' ');
    const std::optional<double> systemUptime = number(blank < 0 ? uptime : uptime.first(blank));
    if (systemUptime && startTicks)
        usage.uptimeSeconds = std::max(0.0, *systemUptime - *startTicks / ticks);
    return usage;
}

ProcessUsage ProcessUsage::current()
{
    return parse(readAll(u"/proc/self/stat"_s), readAll(u"/proc/self/status"_s), readAll(u"/proc/uptime"_s),
                 sysconf(_SC_CLK_TCK));
}

// --- The capture -----------------------------------------------------------------------------

namespace {

constexpr QStringView appVersionKey = u"appVersion";
constexpr QStringView startedAtKey = u"startedAt";
// A marker is a few dozen bytes; more is damage, and only its start is looked at.
constexpr qint64 maxMarkerBytes = 64 * 1024;

QString applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? u"0"_s : version;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray metricPayload()
{
    const ProcessUsage usage = ProcessUsage::current();
    QJsonObject payload;
    payload.insert(appVersionKey, applicationVersion());
    if (usage.uptimeSeconds)
        payload.insert(u"uptimeSeconds", *usage.uptimeSeconds);
    if (usage.cpuSeconds)
        payload.insert(u"cpuTimeSeconds", *usage.cpuSeconds);
    if (usage.peakResidentBytes)
        payload.insert(u"peakResidentBytes", *usage.peakResidentBytes);
    return compact(payload);
}

} // namespace

CrashReporting::CrashReporting(Clock &clock, QString logsFolder, QString runningMarker, QObject *parent)
    : QObject(parent), m_clock(clock), m_logsFolder(std::move(logsFolder)), m_runningMarker(std::move(runningMarker))
{ }

CrashReporting::~CrashReporting()
{
    m_metricTimer.cancel();
}

CrashReporting &CrashReporting::shared()
{
    static CrashReporting *const capture = new CrashReporting( // lives as long as the process
        Clock::system(), LogsFolder::path(), LogsFolder::stateFolder() + u"/running.json"_s);
    return *capture;
}

void CrashReporting::start()
{
    if (m_started)
        return;
    m_started = true;
    // A folder that cannot be made shows up as failed writes, one log line per payload.
    QDir().mkpath(m_logsFolder);
    qCInfo(Log::crash()).noquote() << u"metric/crash capture enabled at "_s + m_logsFolder;
    // A marker that is no regular file is never opened (a FIFO would hold the start for ever)
    // and counts as none; the marker written next takes its place.
    const RegularFile::Read marker = RegularFile::read(m_runningMarker, maxMarkerBytes);
    if (marker.status == RegularFile::Status::NotRegular) {
        qCWarning(Log::crash()).noquote() << u"running marker "_s + m_runningMarker + u" not read: "_s + marker.problem;
    } else if (marker.status == RegularFile::Status::Ok || marker.status == RegularFile::Status::Failed) {
        reportUncleanExit(marker.bytes);
    }
    markRunning();
    scheduleMetric();
}

void CrashReporting::stop()
{
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_metricTimer.cancel();
    if (!QFile::remove(m_runningMarker) && QFileInfo::exists(m_runningMarker))
        qCWarning(Log::crash()).noquote() << u"could not remove the running marker "_s + m_runningMarker;
}

void CrashReporting::write(QStringView kind, const QByteArray &bytes)
{
    const PayloadFiles::Written written = PayloadFiles::write(m_logsFolder, kind, m_clock.wallNow(), bytes);
    if (written.error.isEmpty())
        qCInfo(Log::crash()).noquote() << u"wrote "_s + kind + u" payload to "_s + written.fileName;
    else
        qCWarning(Log::crash()).noquote() << u"failed to write "_s + kind + u" payload: "_s + written.error;
}

void CrashReporting::reportUncleanExit(const QByteArray &markerBytes)
{
    // What the marker says about the run that left it; a damaged or unreadable marker still
    // means that run did not end cleanly, so the payload is written with whatever could be read.
    const QJsonObject marker = QJsonDocument::fromJson(markerBytes).object();
    QJsonObject payload;
    payload.insert(u"event", u"uncleanExit"_s);
    for (const QStringView key : {startedAtKey, appVersionKey}) {
        const QJsonValue value = marker.value(key);
        if (value.isString())
            payload.insert(key, value);
    }
    write(u"diagnostic", compact(payload));
}

void CrashReporting::markRunning()
{
    QDir().mkpath(QFileInfo(m_runningMarker).absolutePath());
    QJsonObject marker;
    marker.insert(startedAtKey, m_clock.wallNow().toUTC().toString(Qt::ISODate));
    marker.insert(appVersionKey, applicationVersion());
    const QString error = writeAtomically(m_runningMarker, compact(marker));
    if (!error.isEmpty())
        qCWarning(Log::crash()).noquote() << u"could not mark this run as running: "_s + error;
}

void CrashReporting::scheduleMetric()
{
    m_metricTimer = m_clock.singleShot(metricInterval, this, [this] {
        if (m_stopped)
            return;
        write(u"metric", metricPayload());
        scheduleMetric();
    });
}
