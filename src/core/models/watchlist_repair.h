#pragma once

#include "core/models/watch_entry.h"
#include "core/prefs/key.h"

#include <QList>

#include <optional>

// The watchlist a new installation starts with: eight ticker slots, BTC on the main
// exchange, six builder-exchange markets and the VIX from the quote service. Built once.
const QList<WatchEntry> &DEFAULT_WATCHLIST();

// The launch repair of the stored watchlist. Slots written by earlier versions can carry a
// doubled builder prefix ("xyz:xyz:GOLD"), a prefixed or lower-case symbol, or lack the
// part of their kind; the repair brings such a list into shape before anything reads it.
namespace WatchlistRepair {

// Drops weather, social and system slots without their part, normalises every slot and
// removes later duplicates (same hiddenKey). The lots of a dropped duplicate move to the
// slot that is kept, after its own, when both slots have the same direction (isShort) and
// source; otherwise they go with the duplicate.
QList<WatchEntry> repaired(const QList<WatchEntry> &entries);

// The repaired list when some slot is malformed; nothing when the list is to be left as it
// is (duplicates and lower-case symbols alone do not set off a repair).
std::optional<QList<WatchEntry>> repairedIfNeeded(const QList<WatchEntry> &entries);

// Reads the watchlist key and writes it back, once, only when it needed a repair.
void repairIfNeeded(const Prefs::Key<QList<WatchEntry>> &key);

} // namespace WatchlistRepair
