#pragma once

#include "core/models/news_feed.h"
#include "core/models/watch_entry.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The files through which the companion program `quorvel` takes its settings from us, in its
// data folder ($XDG_DATA_HOME/quorvel). We write "notch-config.json", a summary of the ticker
// slots, the strip's candle timeframe, the news refresh interval and the first news lane's
// channels, and can write "chart-request.json"; "state.json" and "chart-detail.json" belong to
// the companion and are never read or written here.
//
// Both files are compact JSON with sorted keys, so equal content always gives equal bytes. A
// write goes to a ".tmp" sibling that is then renamed over the file, so a reader sees the old
// file or the new one, never part of one. The settings panes call, after every change of
// those settings and after a reset:
//
//     BridgeConfig().write();
//
// Failures are logged (category "bridge") and reported only through the result.
class BridgeConfig
{
public:
    // $XDG_DATA_HOME/quorvel, or ~/.local/share/quorvel.
    static QString defaultDirectory();

    explicit BridgeConfig(QString directory = defaultDirectory());

    const QString &directory() const { return m_directory; }
    QString configPath() const; // notch-config.json
    QString statePath() const; // state.json
    QString chartRequestPath() const; // chart-request.json
    QString chartDetailPath() const; // chart-detail.json

    // Rewrites "notch-config.json" from the current settings, creating the folder when it is
    // missing; a file that already holds the same bytes is left alone. True when the file is
    // up to date afterwards, false after a failure (the previous file then stays).
    bool write() const;

    // Writes "chart-request.json" for one slot at `nowEpoch` (whole seconds since 1970);
    // true on success.
    bool writeChartRequest(const QString &id, const WatchEntry &entry, const QString &tf, qint64 bars,
                           qint64 nowEpoch) const;

    // The content of "notch-config.json": "candle_tf"; "news_feeds", the first 20 channels
    // as {"name", "url"}; "rss_refresh_sec"; and "watchlist", every ticker slot in order,
    // hidden ones included, as {"delay_min", "source", "sym"} with "dex", "hl" and "yahoo"
    // when the slot has them.
    static QByteArray configJson(const QList<WatchEntry> &watchlist, const QString &candleTf,
                                 const QList<NewsFeed> &newsFeeds, qint64 rssRefreshSec);
    // The content of "chart-request.json".
    static QByteArray chartRequestJson(const QString &id, const WatchEntry &entry, const QString &tf, qint64 bars,
                                       qint64 nowEpoch);

private:
    QString m_directory;
};
