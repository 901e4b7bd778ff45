#pragma once

#include "core/prefs/json_codec.h"

#include <QHashFunctions>
#include <QList>

#include <optional>

// A position in one market: lots bought at a price, and the cost basis and profit or loss
// derived from them. A short position is a slot flag; its lots still hold positive
// quantities.

struct Lot
{
    double qty = 0;
    double price = 0;

    // A lot from user input; nothing when either number is not finite (JSON cannot hold
    // one, and it would poison every sum). Zero and negative numbers are accepted: such a
    // lot is kept but is not valid.
    static std::optional<Lot> make(double qty, double price);

    // Both numbers finite and greater than zero. Invalid lots may be stored; every
    // computation skips them.
    bool isValid() const;

    friend bool operator==(const Lot &, const Lot &) = default;
};

size_t qHash(const Lot &lot, size_t seed = 0);

struct PositionStats
{
    double totalAmount = 0;
    double totalCost = 0;
    double avgCost = 0;
    double value = 0;
    double pnl = 0;
    double pnlPct = 0;

    friend bool operator==(const PositionStats &, const PositionStats &) = default;
};

size_t qHash(const PositionStats &stats, size_t seed = 0);

namespace Position {

struct CostBasis
{
    double amount = 0;
    double cost = 0;
    double avg = 0;
    friend bool operator==(const CostBasis &, const CostBasis &) = default;
};

// Amount, cost and average price of the valid lots; nothing without a valid lot.
std::optional<CostBasis> costBasis(const QList<Lot> &lots);

// Value and profit or loss at the current price; nothing without a valid lot or without a
// finite, positive price. A short position profits when the price falls.
std::optional<PositionStats> stats(const QList<Lot> &lots, double currentPrice, bool isShort);

} // namespace Position

// {"price":…,"qty":…}; both required numbers. A number that is not finite is written as 0
// rather than failing the slot that holds the lot.
template<>
struct Prefs::JsonCoding<Lot>
{
    static QJsonValue encode(const Lot &lot, JsonEncoder &encoder);
    static std::optional<Lot> decode(const QJsonValue &json);
};
