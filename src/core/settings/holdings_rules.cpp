/*
 * Formats a position for display and edits the lots of one slot in a watchlist. The texts get
 * their figures from Position::costBasis() and fall back to fixed wording when it gives none. Each
 * edit takes the watchlist by value, finds the slot by id, changes that copy and returns it, so
 * the caller's own list stays untouched and an empty result means there is nothing to store.
 */
#include "core/settings/holdings_rules.h"

#include "core/engine/engine_format.h"
#include "core/panel/ticker_panel_rules.h"
#include "core/settings/slot_list_rules.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace HoldingsRules {

namespace {

QString noNumber()
{
    return u"\u2014"_s;
}

} // namespace

QString amountText(double amount)
{
    if (!std::isfinite(amount))
        return noNumber();
    return TickerPanelRules::formatAmount(amount);
}

QString priceText(double price)
{
    // Totals of huge lots can pass 2^63 or overflow to infinity; the price rule takes neither.
    constexpr double int64Limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(price))
        return noNumber();
    const double rounded = std::round(price);
    // The limits are uneven because -2^63 fits a signed 64-bit integer and 2^63 does not. The test
    // uses the rounded value, but the unrounded price is what gets formatted.
    if (rounded >= int64Limit || rounded < -int64Limit)
        return noNumber();
    return EngineFormat::formatPrice(price);
}

QString label(const QList<Lot> &lots, bool isShort)
{
    // Without a cost basis the short marker is left out as well, so a short slot with no valid lot
    // reads just "Holdings".
    const std::optional<Position::CostBasis> basis = Position::costBasis(lots);
    if (!basis)
        return u"Holdings"_s;
    return u"Holdings · "_s + (isShort ? u"Short · "_s : QString()) + amountText(basis->amount) + u" @ avg "_s +
        priceText(basis->avg);
}

QString label(const WatchEntry &entry)
{
    // A slot that stores no lots is treated like one with an empty list.
    return label(entry.lots.value_or(QList<Lot>()), entry.isShort);
}

QString summary(const QList<Lot> &lots)
{
    const std::optional<Position::CostBasis> basis = Position::costBasis(lots);
    if (!basis)
        return hint();
    return u"Total "_s + amountText(basis->amount) + u" · avg "_s + priceText(basis->avg) + u" · cost $"_s +
        priceText(basis->cost);
}

QString hint()
{
    return u"Add your quantity and entry price to show position P&L on the strip instead of the daily %."_s;
}

std::optional<QList<WatchEntry>> withShort(QList<WatchEntry> watchlist, const QString &slotId, bool isShort)
{
    const std::optional<qsizetype> index = SlotListRules::indexOf(watchlist, slotId);
    if (!index)
        return std::nullopt;
    watchlist[*index].isShort = isShort;
    return watchlist;
}

// The member pointer lets one function edit either number of a lot. Zero and negative values are
// stored as given; only non-finite ones are refused.
std::optional<QList<WatchEntry>> withLotField(QList<WatchEntry> watchlist, const QString &slotId, qsizetype lotIndex,
                                              double Lot::*field, double value)
{
    const std::optional<qsizetype> index = SlotListRules::indexOf(watchlist, slotId);
    if (!index || !std::isfinite(value) || !field)
        return std::nullopt;
    WatchEntry &entry = watchlist[*index];
    QList<Lot> lots = entry.lots.value_or(QList<Lot>());
    // A slot without lots has size 0 here, so every index is refused; with two lots, 0 and 1 pass.
    if (lotIndex < 0 || lotIndex >= lots.size())
        return std::nullopt;
    lots[lotIndex].*field = value;
    entry.lots = std::move(lots);
    return watchlist;
}

std::optional<QList<WatchEntry>> withLotAdded(QList<WatchEntry> watchlist, const QString &slotId)
{
    const std::optional<qsizetype> index = SlotListRules::indexOf(watchlist, slotId);
    if (!index)
        return std::nullopt;
    WatchEntry &entry = watchlist[*index];
    // The first lot of a slot starts from an empty list, which the assignment below then stores in
    // the optional.
    QList<Lot> lots = entry.lots.value_or(QList<Lot>());
    lots.append(Lot{0, 0});
    entry.lots = std::move(lots);
    return watchlist;
}

std::optional<QList<WatchEntry>> withLotRemoved(QList<WatchEntry> watchlist, const QString &slotId, qsizetype lotIndex)
{
    const std::optional<qsizetype> index = SlotListRules::indexOf(watchlist, slotId);
    if (!index)
        return std::nullopt;
    WatchEntry &entry = watchlist[*index];
    QList<Lot> lots = entry.lots.value_or(QList<Lot>());
    if (lotIndex < 0 || lotIndex >= lots.size())
        return std::nullopt;
    lots.removeAt(lotIndex);
    // Resetting the optional leaves a slot whose last lot was removed in the same state as one
    // that never had lots, instead of holding an empty list.
    if (lots.isEmpty())
        entry.lots.reset();
    else
        entry.lots = std::move(lots);
    return watchlist;
}

} // namespace HoldingsRules
