/*
 * Key lists are searched and edited through folded(), while watchlist lookups and removals compare
 * ids exactly. The editing functions build new lists and leave their inputs untouched, so the
 * caller has to store the result.
 */
#include "core/settings/slot_list_rules.h"

namespace SlotListRules {

QString slotKey(const WatchEntry &entry)
{
    return entry.hiddenKey();
}

QString folded(const QString &key)
{
    // Full case mapping, as the tray pins compare their keys.
    return key.toUpper();
}

bool contains(const QStringList &keys, const QString &key)
{
    const QString wanted = folded(key);
    return std::any_of(keys.cbegin(), keys.cend(), [&](const QString &k) { return folded(k) == wanted; });
}

QStringList removingAll(const QStringList &keys, const QString &key)
{
    const QString wanted = folded(key);
    QStringList kept;
    for (const QString &k : keys) {
        if (folded(k) != wanted)
            kept.append(k);
    }
    return kept;
}

// With "btc", "BTC" and "eth" in the list, toggling "Btc" leaves only "eth"; toggling it once more
// appends "Btc".
QStringList toggled(const QStringList &keys, const QString &key)
{
    if (contains(keys, key))
        return removingAll(keys, key);
    return keys + QStringList{key};
}

// Empty when no id matches. Ids that differ only in letter case are different slots here, unlike
// in contains().
std::optional<qsizetype> indexOf(const QList<WatchEntry> &watchlist, const QString &id)
{
    for (qsizetype i = 0; i < watchlist.size(); ++i) {
        if (watchlist.at(i).id() == id)
            return i;
    }
    return std::nullopt;
}

QList<WatchEntry> removingSlot(const QList<WatchEntry> &watchlist, const QString &id)
{
    QList<WatchEntry> kept;
    for (const WatchEntry &entry : watchlist) {
        if (entry.id() != id)
            kept.append(entry);
    }
    return kept;
}

} // namespace SlotListRules
