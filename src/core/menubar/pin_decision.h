#pragma once

#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"

#include <QList>
#include <QString>

#include <optional>

// The rules every part of the tray pins shares: which stored pin keys still name a slot,
// which pins get an item, which published line feeds a pin and what its title shows.
//
// A pin key names a watchlist slot by the slot's hidden key. Keys are compared by their full
// Unicode upper-cased forms and always handed back exactly as stored.
namespace PinDecision {

// The content of one pin's title.
struct TitleParts
{
    QString symbol{};
    QString value{};
    std::optional<QString> delta{}; // a second reading after the value
    bool colored = false; // the delta takes the up/down colours
    bool up = true;
    bool stale = false; // the whole title is dimmed
    // The value's own colour (0xAARRGGBB) where the slot colours it (a weather, social or system
    // slot with colouring on); the views know the colours, so they fill it in.
    std::optional<quint32> valueArgb{};

    friend bool operator==(const TitleParts &, const TitleParts &) = default;
};

// The comparison form of a key.
QString foldedKey(const QString &key);

// The stored pins cleaned against the watchlist, for writing back: the first case variant of
// each key naming a slot survives. An empty watchlist leaves the pins as they are.
QList<QString> prunedPins(const QList<QString> &pins, const QList<WatchEntry> &watchlist);
// The pins that get an item, in pin order; none for an empty watchlist.
QList<QString> materializedPins(const QList<QString> &pinned, const QList<WatchEntry> &watchlist);
// The first line feeding `key`: a ticker line by its symbol, any other by its id.
std::optional<TickerLine> row(const QString &key, const QList<TickerLine> &lines);
// The first watchlist entry whose hidden key matches `key`.
std::optional<WatchEntry> entry(const QString &key, const QList<WatchEntry> &watchlist);
TitleParts titleParts(const TickerLine &line);

} // namespace PinDecision
