#pragma once

#include "core/prefs/json_codec.h"

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>

// One entry of the persisted chart-indicator choice.
struct IndicatorConfig
{
    QString id; // a built-in indicator id or a plug-in manifest id
    bool enabled = false;
    // Parameter overrides; a missing name takes the indicator's own default.
    QMap<QString, double> params;

    friend bool operator==(const IndicatorConfig &, const IndicatorConfig &) = default;
};

size_t qHash(const IndicatorConfig &config, size_t seed = 0);

// The choice of a new installation: an EMA overlay and an RSI pane, the rest off.
const QList<IndicatorConfig> &DEFAULT_CHART_INDICATORS();

// Stored as {"enabled", "id", "params"}; all three are required with their types.
template<>
struct Prefs::JsonCoding<IndicatorConfig>
{
    static QJsonValue encode(const IndicatorConfig &config, JsonEncoder &encoder);
    static std::optional<IndicatorConfig> decode(const QJsonValue &json);
};
