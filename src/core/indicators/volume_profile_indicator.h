#pragma once

#include "core/indicators/builtin_indicator.h"

// Volume by price: every candle's volume goes to the bucket of its typical price; the result
// is the histogram, its point of control and the value area around it holding `valuePct` %
// of the volume. Gives no series over fewer than two candles, no volume or no price range.
class VolumeProfileIndicator final : public BuiltinIndicator
{
public:
    explicit VolumeProfileIndicator(const IndicatorParams &params = {});
    static QString typeId();
    QString id() const override { return typeId(); }
    qint64 minimumBars() const override { return 2; }
    QList<IndicatorSeries> compute(const QList<Candle> &candles) const override;
};
