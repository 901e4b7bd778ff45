/*
 * Supplies the built-in watchlist and rebuilds a stored one that contains malformed slots. The
 * key's value goes from repairIfNeeded to repairedIfNeeded, which scans it, and only on a hit to
 * repaired, which filters, normalises and merges in one pass. Without a hit the key is not
 * written.
 */
#include "core/models/watchlist_repair.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

const QList<WatchEntry> &DEFAULT_WATCHLIST()
{
    static const QList<WatchEntry> watchlist = [] {
        const auto builder = [](const QString &sym, const QString &market) {
            return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = u"xyz:"_s + market, .dex = u"xyz"_s};
        };
        return QList<WatchEntry>{
            WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s},
            builder(u"SPX"_s, u"SP500"_s),
            builder(u"NDX"_s, u"XYZ100"_s),
            builder(u"CL"_s, u"CL"_s),
            builder(u"NG"_s, u"NATGAS"_s),
            builder(u"NVDA"_s, u"NVDA"_s),
            builder(u"GOLD"_s, u"GOLD"_s),
            WatchEntry{.sym = u"VIX"_s, .source = u"yahoo"_s, .yahoo = u"^VIX"_s, .delayMin = 15},
        };
    }();
    return watchlist;
}

namespace WatchlistRepair {

namespace {

bool lacksItsPart(const WatchEntry &entry)
{
    // isMalformed() also holds for tickers with a bad prefix. Those can be mended by normalized(),
    // so the kind test keeps them from being dropped here.
    return entry.kind != SlotKind::Ticker && entry.isMalformed();
}

} // namespace

QList<WatchEntry> repaired(const QList<WatchEntry> &entries)
{
    QList<WatchEntry> kept;
    QHash<QString, qsizetype> keptAt; // hiddenKey → index in `kept`
    for (const WatchEntry &entry : entries) {
        if (lacksItsPart(entry))
            continue;
        WatchEntry slot = entry.normalized();
        // Taken after normalising, so that spellings of one ticker meet: `xyz:GOLD` and `gold`
        // both give the key `GOLD`.
        const QString key = slot.hiddenKey();
        const auto existing = keptAt.constFind(key);
        if (existing == keptAt.cend()) {
            // The size before the append is the index the slot is about to get. It stays right
            // because `kept` only ever grows at its end.
            keptAt.insert(key, kept.size());
            kept.append(std::move(slot));
            continue;
        }
        // A duplicate is dropped. Its lots join the kept slot's only when they mean the same
        // position there: the same direction (a short lot under a long slot would flip its
        // profit's sign) and the same price source.
        WatchEntry &survivor = kept[*existing];
        if (slot.lots && !slot.lots->isEmpty() && slot.isShort == survivor.isShort && slot.source == survivor.source) {
            // List order is kept: lots [a] here and [b] in the duplicate end as [a, b].
            if (survivor.lots)
                survivor.lots->append(*slot.lots);
            else
                survivor.lots = slot.lots;
        }
    }
    return kept;
}

std::optional<QList<WatchEntry>> repairedIfNeeded(const QList<WatchEntry> &entries)
{
    const bool anyMalformed =
        std::any_of(entries.cbegin(), entries.cend(), [](const WatchEntry &entry) { return entry.isMalformed(); });
    if (!anyMalformed)
        return std::nullopt;
    return repaired(entries);
}

void repairIfNeeded(const Prefs::Key<QList<WatchEntry>> &key)
{
    if (auto list = repairedIfNeeded(key.value()))
        key.setValue(*list);
}

} // namespace WatchlistRepair
