#pragma once

#include "core/models/watch_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// The slot list's pure operations: how the hidden and pinned lists name a slot, their
// letter-case-blind membership, and the removal and reordering of slots.
//
// A slot key is stored exactly as the slot spells it and compared by its full Unicode
// upper-case form ("ß" folds to "SS"), so every case variant names the same slot.
namespace SlotListRules {

// A ticker's symbol, else the slot's id.
QString slotKey(const WatchEntry &entry);
// The comparison form of a key.
QString folded(const QString &key);

bool contains(const QStringList &keys, const QString &key);
// `keys` without any case variant of `key`.
QStringList removingAll(const QStringList &keys, const QString &key);
// Without every variant when one is there, else with `key` appended as written.
QStringList toggled(const QStringList &keys, const QString &key);

// The position of the first slot with this id.
std::optional<qsizetype> indexOf(const QList<WatchEntry> &watchlist, const QString &id);

// The watchlist without every slot whose id equals `id` exactly.
QList<WatchEntry> removingSlot(const QList<WatchEntry> &watchlist, const QString &id);

// `list` with the elements at `fromOffsets` moved before the element that stood at
// `toOffset` before the move (the end when it is the count), keeping their relative order.
// Offsets outside the list are passed over and a destination beyond it means the end.
template<class T>
QList<T> moved(const QList<T> &list, QList<int> fromOffsets, int toOffset)
{
    std::sort(fromOffsets.begin(), fromOffsets.end());
    fromOffsets.erase(std::unique(fromOffsets.begin(), fromOffsets.end()), fromOffsets.end());
    const int count = int(list.size());
    const int destination = std::clamp(toOffset, 0, count);

    QList<T> moving;
    QList<T> staying;
    int before = 0; // moved elements that stood before the destination
    for (int i = 0; i < count; ++i) {
        if (std::binary_search(fromOffsets.cbegin(), fromOffsets.cend(), i)) {
            moving.append(list.at(i));
            if (i < destination)
                ++before;
        } else {
            staying.append(list.at(i));
        }
    }
    QList<T> result = staying;
    const qsizetype at = destination - before;
    for (qsizetype i = 0; i < moving.size(); ++i)
        result.insert(at + i, moving.at(i));
    return result;
}

} // namespace SlotListRules
