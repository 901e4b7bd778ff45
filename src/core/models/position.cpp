/*
 * Adds up a position's lots and prices the result, and converts single lots to and from JSON. Both
 * costBasis() and stats() go through sumValidLots(), so they skip the same lots and agree on
 * amount, cost and average. Absence travels as nullopt from the sums to the caller, which keeps
 * "no position" apart from a position worth zero.
 */
#include "core/models/position.h"

#include "core/platform/log.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<Lot> Lot::make(double qty, double price)
{
    if (!std::isfinite(qty) || !std::isfinite(price))
        return std::nullopt;
    return Lot{qty, price};
}

bool Lot::isValid() const
{
    // Infinity would pass the sign tests, hence the finiteness checks.
    return std::isfinite(qty) && std::isfinite(price) && qty > 0 && price > 0;
}

size_t qHash(const Lot &lot, size_t seed)
{
    return qHashMulti(seed, lot.qty, lot.price);
}

// Hashes the same fields that the defaulted operator== compares; a new field belongs here too.
size_t qHash(const PositionStats &stats, size_t seed)
{
    return qHashMulti(seed, stats.totalAmount, stats.totalCost, stats.avgCost, stats.value, stats.pnl, stats.pnlPct);
}

namespace Position {

namespace {

struct Sums
{
    double amount = 0;
    double cost = 0;
};

// Sums the valid lots in list order; nothing when none is valid.
std::optional<Sums> sumValidLots(const QList<Lot> &lots)
{
    Sums sums;
    bool any = false;
    for (const Lot &lot : lots) {
        if (!lot.isValid())
            continue;
        any = true;
        sums.amount += lot.qty;
        sums.cost += lot.qty * lot.price;
    }
    // Both callers divide by the amount, so it must be positive here.
    if (!any || !(sums.amount > 0))
        return std::nullopt;
    return sums;
}

} // namespace

std::optional<CostBasis> costBasis(const QList<Lot> &lots)
{
    const auto sums = sumValidLots(lots);
    if (!sums)
        return std::nullopt;
    return CostBasis{sums->amount, sums->cost, sums->cost / sums->amount};
}

// Lots of 2 at 100 and 1 at 130 give amount 3, cost 330 and average 110. At a price of 121 the
// value is 363, so a long position gains 33, or 10 percent, and a short one loses as much.
std::optional<PositionStats> stats(const QList<Lot> &lots, double currentPrice, bool isShort)
{
    if (!std::isfinite(currentPrice) || !(currentPrice > 0))
        return std::nullopt;
    const auto sums = sumValidLots(lots);
    if (!sums)
        return std::nullopt;
    const double value = currentPrice * sums->amount;
    const double pnl = isShort ? sums->cost - value : value - sums->cost;
    // A product of tiny numbers can underflow to a cost of 0, which must not become a divisor.
    const double pnlPct = sums->cost > 0 ? pnl / sums->cost * 100 : 0;
    return PositionStats{sums->amount, sums->cost, sums->cost / sums->amount, value, pnl, pnlPct};
}

} // namespace Position

namespace Prefs {

namespace {

// A lot that somehow holds a non-finite number is still written, with 0 in its place: an
// invalid lot that reads back is better than a slot that cannot be stored at all.
QJsonValue finiteOrZero(double value, const char *field)
{
    if (std::isfinite(value))
        return value;
    qCWarning(Log::prefs, "Lot %s is not a finite number; stored as 0", field);
    return 0;
}

} // namespace

QJsonValue JsonCoding<Lot>::encode(const Lot &lot, JsonEncoder &)
{
    return QJsonObject{{u"qty"_s, finiteOrZero(lot.qty, "quantity")}, {u"price"_s, finiteOrZero(lot.price, "price")}};
}

// Rejects a lot lacking either number, but lets zero and negative ones through; isValid() filters
// those later.
std::optional<Lot> JsonCoding<Lot>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto qty = Json::toReal(object.value(u"qty"_s));
    const auto price = Json::toReal(object.value(u"price"_s));
    if (!qty || !price)
        return std::nullopt;
    return Lot{*qty, *price};
}

} // namespace Prefs
