/*
 * Gives a selection entry its hash, its JSON form and the list a new installation starts with.
 * Encoding writes a single object with three fields, and decoding accepts an entry only when all
 * three fields decode.
 */
#include "core/indicators/indicator_config.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

size_t qHash(const IndicatorConfig &config, size_t seed)
{
    seed = qHashMulti(seed, config.id, config.enabled);
    // QMap iterates in key order, so two equal maps hash alike however their entries were
    // inserted.
    for (auto it = config.params.cbegin(); it != config.params.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

const QList<IndicatorConfig> &DEFAULT_CHART_INDICATORS()
{
    // Built on the first call and shared afterwards. Empty params leave the numbers to each
    // indicator's own defaults.
    static const QList<IndicatorConfig> indicators{
        {u"sma"_s, false, {}}, {u"ema"_s, true, {}},   {u"bollinger"_s, false, {}},  {u"supertrend"_s, false, {}},
        {u"rsi"_s, true, {}},  {u"macd"_s, false, {}}, {u"volprofile"_s, false, {}},
    };
    return indicators;
}

QJsonValue Prefs::JsonCoding<IndicatorConfig>::encode(const IndicatorConfig &config, JsonEncoder &encoder)
{
    return QJsonObject{
        {u"id"_s, config.id}, {u"enabled"_s, config.enabled}, {u"params"_s, encoder.encode(config.params)}};
}

std::optional<IndicatorConfig> Prefs::JsonCoding<IndicatorConfig>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto id = JsonCoding<QString>::decode(object.value("id"_L1));
    const auto enabled = JsonCoding<bool>::decode(object.value("enabled"_L1));
    const auto params = JsonCoding<QMap<QString, double>>::decode(object.value("params"_L1));
    // One bad field drops the whole entry instead of filling it with a guess. The caller gets
    // nullopt and decides what becomes of the rest of the list.
    if (!id || !enabled || !params)
        return std::nullopt;
    return IndicatorConfig{*id, *enabled, *params};
}
