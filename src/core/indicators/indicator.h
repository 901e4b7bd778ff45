#pragma once

#include "core/indicators/indicator_types.h"
#include "core/models/candle.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

using IndicatorParams = QMap<QString, double>;

// Anything that turns candles into chart series: the built-ins and the scripted plug-ins.
// Instances are immutable; their parameters are fixed when they are made, so one instance
// may be computed on any thread, and changing a parameter means making a new one.
class Indicator
{
public:
    virtual ~Indicator() = default;

    // Stable identifier, used in the stored selection and as the pane id ("sma", a plug-in id).
    virtual QString id() const = 0;
    // Menu and pane title ("SMA", "Bollinger Bands").
    virtual QString displayName() const = 0;
    // Where the engine puts the output.
    virtual IndicatorKind kind() const = 0;
    // The editable parameters, in display order.
    virtual QList<IndicatorParam> paramSchema() const = 0;
    // The values this instance was made with; a missing key takes its schema default.
    virtual IndicatorParams params() const = 0;
    // The engine computes the indicator only over at least this many candles.
    virtual qint64 minimumBars() const = 0;
    // A pure function of the candles (oldest first) and params; keeps nothing between calls.
    virtual QList<IndicatorSeries> compute(const QList<Candle> &candles) const = 0;
    // What compute() gives, with a short reason when it gave no series for a reason the user
    // can act on (a plug-in's script failed). Built-ins never give one.
    virtual IndicatorOutput output(const QList<Candle> &candles) const { return {compute(candles), {}}; }

    // The stored value of `key`, else `fallback`.
    double p(const QString &key, double fallback) const;
    // The stored value of `key` (else `fallback`) truncated toward zero. A stored NaN gives
    // the fallback, and values beyond the 64-bit range saturate, so an edited settings file
    // cannot make the conversion undefined.
    qint64 pInt(const QString &key, qint64 fallback) const;

protected:
    Indicator() = default;
    Indicator(const Indicator &) = default;
    Indicator &operator=(const Indicator &) = default;
};

using IndicatorPtr = std::shared_ptr<const Indicator>;

// `params` with every key of `schema` forced into its range: a NaN takes the default, an
// infinity or a value outside the range the nearest bound. Keys the schema does not know are
// kept as they are. Stored parameters come from a settings file anyone can edit; a bucket
// count of 1e9 or a period near the 64-bit limit must not reach the arithmetic.
IndicatorParams clampedToSchema(const IndicatorParams &params, const QList<IndicatorParam> &schema);

// Truncates toward zero, with NaN giving `fallback` and the out-of-range values saturating.
qint64 truncatedToInt64(double value, qint64 fallback);
