#include "core/engine/hl_meta.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MarketData {

QStringList parseHLMeta(const QJsonObject &meta)
{
    const QJsonValue universe = meta.value("universe"_L1);
    if (!universe.isArray())
        return {};
    const QJsonArray markets = universe.toArray();
    QStringList names;
    names.reserve(markets.size());
    for (const QJsonValue &market : markets) {
        if (!market.isObject())
            return {};
        const QJsonValue name = market.toObject().value("name"_L1);
        if (name.isString())
            names.append(name.toString());
    }
    // Plain code-point order, so "BTC" < "ETH" and upper case before lower case; UTF-16 order
    // would misplace characters beyond the basic plane.
    std::ranges::sort(names, [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return names;
}

} // namespace MarketData
