#include "core/services/bridge_files.h"

#include "core/models/settings_keys.h"
#include "core/platform/log.h"
#include "core/platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The companion reads at most this many channels.
constexpr qsizetype maxNewsFeeds = 20;

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString describe(const QString &path, const std::error_code &error)
{
    return path + u": "_s + QString::fromStdString(error.message());
}

// The slot's optional market keys, each only when set: never written as null.
void insertMarketKeys(QJsonObject &object, const WatchEntry &entry)
{
    if (entry.hl)
        object.insert(u"hl"_s, *entry.hl);
    if (entry.yahoo)
        object.insert(u"yahoo"_s, *entry.yahoo);
    if (entry.dex)
        object.insert(u"dex"_s, *entry.dex);
}

// QJsonObject keeps its keys sorted, so the compact form is already the canonical one.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QString> makeDirectory(const QString &directory)
{
    std::error_code error;
    std::filesystem::create_directories(nativePath(directory), error);
    if (error)
        return describe(directory, error);
    return std::nullopt;
}

// Whether `path` already holds exactly `data`; a missing or unreadable file does not. Only a
// regular file is opened: reading a pipe put in its place would never return.
bool holds(const QString &path, const QByteArray &data)
{
    const RegularFile::Read file = RegularFile::read(path, data.size() + 1);
    return file.status == RegularFile::Status::Ok && file.bytes == data;
}

// Writes `data` to the sibling `path`.tmp and renames that over `path`; nothing on success,
// else the reason. Until the rename the previous file stays as it was.
std::optional<QString> replaceFile(const QString &path, const QByteArray &data)
{
    const QString temporary = path + u".tmp"_s;
    // A temporary file left by an earlier failure goes first. Creating the file anew, rather
    // than opening whatever has the name, never writes through a link put in its place.
    std::error_code error;
    std::filesystem::remove(nativePath(temporary), error);
    if (error)
        return describe(temporary, error);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return temporary + u": "_s + file.errorString();
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    if (file.write(data) != data.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString reason = temporary + u": "_s + file.errorString();
        file.close();
        return reason;
    }
    file.close();
    std::filesystem::rename(nativePath(temporary), nativePath(path), error);
    if (error)
        return describe(path, error);
    return std::nullopt;
}

} // namespace

QString BridgeConfig::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/quorvel"_s;
}

BridgeConfig::BridgeConfig(QString directory) : m_directory(std::move(directory))
{ }

QString BridgeConfig::configPath() const
{
    return QDir(m_directory).filePath(u"notch-config.json"_s);
}

QString BridgeConfig::statePath() const
{
    return QDir(m_directory).filePath(u"state.json"_s);
}

QString BridgeConfig::chartRequestPath() const
{
    return QDir(m_directory).filePath(u"chart-request.json"_s);
}

QString BridgeConfig::chartDetailPath() const
{
    return QDir(m_directory).filePath(u"chart-detail.json"_s);
}

QByteArray BridgeConfig::configJson(const QList<WatchEntry> &watchlist, const QString &candleTf,
                                    const QList<NewsFeed> &newsFeeds, qint64 rssRefreshSec)
{
    QJsonArray tickers;
    for (const WatchEntry &entry : watchlist) {
        if (entry.kind != SlotKind::Ticker)
            continue;
        QJsonObject slot{{u"sym"_s, entry.sym}, {u"source"_s, entry.source}, {u"delay_min"_s, entry.delayMin}};
        insertMarketKeys(slot, entry);
        tickers.append(slot);
    }
    QJsonArray feeds;
    for (const NewsFeed &feed : newsFeeds.first(std::min(newsFeeds.size(), maxNewsFeeds)))
        feeds.append(QJsonObject{{u"name"_s, feed.name}, {u"url"_s, feed.url}});
    return compact(QJsonObject{
        {u"candle_tf"_s, candleTf},
        {u"news_feeds"_s, feeds},
        {u"rss_refresh_sec"_s, rssRefreshSec},
        {u"watchlist"_s, tickers},
    });
}

QByteArray BridgeConfig::chartRequestJson(const QString &id, const WatchEntry &entry, const QString &tf, qint64 bars,
                                          qint64 nowEpoch)
{
    QJsonObject request{
        {u"id"_s, id}, {u"sym"_s, entry.sym}, {u"source"_s, entry.source},
        {u"tf"_s, tf}, {u"bars"_s, bars},     {u"ts"_s, nowEpoch},
    };
    insertMarketKeys(request, entry);
    return compact(request);
}

bool BridgeConfig::write() const
{
    using namespace SettingsKeys;
    const QList<WatchEntry> watchlist = fennerwhiskWatchlist().value();
    const QString tf = fennerwhiskCandleTimeframe().value();
    const QByteArray data =
        configJson(watchlist, tf, fennerwhiskNewsFeeds().value(), fennerwhiskRssRefreshSec().value());

    std::optional<QString> error = makeDirectory(m_directory);
    if (!error) {
        const QString path = configPath();
        if (holds(path, data)) {
            qCDebug(Log::bridge()) << "bridge config unchanged — skipping write";
            return true;
        }
        error = replaceFile(path, data);
    }
    if (error) {
        qCCritical(Log::bridge()).noquote() << u"bridge config write failed: "_s + *error;
        return false;
    }
    const auto symbols = std::count_if(watchlist.cbegin(), watchlist.cend(),
                                       [](const WatchEntry &entry) { return entry.kind == SlotKind::Ticker; });
    qCDebug(Log::bridge()).noquote() << u"wrote bridge config: %1 symbols, tf=%2"_s.arg(symbols).arg(tf);
    return true;
}

bool BridgeConfig::writeChartRequest(const QString &id, const WatchEntry &entry, const QString &tf, qint64 bars,
                                     qint64 nowEpoch) const
{
    std::optional<QString> error = makeDirectory(m_directory);
    if (!error)
        error = replaceFile(chartRequestPath(), chartRequestJson(id, entry, tf, bars, nowEpoch));
    if (error) {
        qCCritical(Log::bridge()).noquote() << u"chart request write failed: "_s + *error;
        return false;
    }
    return true;
}
