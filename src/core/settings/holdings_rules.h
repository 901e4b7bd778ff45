#pragma once

#include "core/models/position.h"
#include "core/models/watch_entry.h"

#include <QList>
#include <QString>

#include <optional>

// The holdings editor's pure side: the texts of a position and the edits of one slot's lots
// inside a watchlist. Every edit names its slot by id and gives the new watchlist, or nothing
// when the slot (or the lot) is not there, so a caller holding a stale row writes nothing.
namespace HoldingsRules {

// An amount as the panel shows it ("5", "0.2500"); an em dash when it is not finite.
QString amountText(double amount);
// A price by the engine's price rule ("106.00", "60000"); an em dash when it is not finite or
// too large to round to a 64-bit whole number.
QString priceText(double price);

// "Holdings", or "Holdings · Short · 5 @ avg 106.00" once a lot is valid.
QString label(const QList<Lot> &lots, bool isShort);
QString label(const WatchEntry &entry);
// "Total 5 · avg 106.00 · cost $530.00", or the hint when no lot is valid.
QString summary(const QList<Lot> &lots);
QString hint();

std::optional<QList<WatchEntry>> withShort(QList<WatchEntry> watchlist, const QString &slotId, bool isShort);
// Sets one field (`&Lot::qty` or `&Lot::price`) of one lot. A value that is not finite is
// refused: no stored lot can hold it.
std::optional<QList<WatchEntry>> withLotField(QList<WatchEntry> watchlist, const QString &slotId, qsizetype lotIndex,
                                              double Lot::*field, double value);
// Appends the lot (0, 0), which stays invalid until both numbers are above zero.
std::optional<QList<WatchEntry>> withLotAdded(QList<WatchEntry> watchlist, const QString &slotId);
// Removes one lot; the slot stores no lots at all once the last one goes.
std::optional<QList<WatchEntry>> withLotRemoved(QList<WatchEntry> watchlist, const QString &slotId, qsizetype lotIndex);

} // namespace HoldingsRules
