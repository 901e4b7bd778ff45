#pragma once

#include "core/indicators/indicator_types.h"

#include <QtGlobal>

#include <optional>
#include <span>

// The technical-analysis kernels the built-in indicators are made of. Each returns one entry
// per input value; an absent entry is a value still warming up. Seeds, gap lengths and the
// order of every floating-point operation are fixed, so a series reproduces to the bit (this
// folder is compiled without floating-point contraction or fast-math for that reason).
//
// Common rules: an empty input gives an empty result; a period below 1 gives all entries
// absent; sma, ema and rollingStd need at least `period` values, rsiWilder and atrWilder
// at least period + 1, else every entry is absent.
namespace TAMath {

// Running-sum simple average; first value at period - 1.
IndicatorValues sma(std::span<const double> values, qint64 period);
// Exponential average seeded with the simple average of the first `period` values
// (alpha = 2 / (period + 1)); first value at period - 1.
IndicatorValues ema(std::span<const double> values, qint64 period);
// Population standard deviation of each window, recomputed per window; first value at period - 1.
IndicatorValues rollingStd(std::span<const double> values, qint64 period);
// Relative strength with Wilder smoothing; no losses read 100. First value at period.
IndicatorValues rsiWilder(std::span<const double> closes, qint64 period);
// ema() over the series from its first present entry on; a later gap becomes NaN and
// spreads through the rest.
IndicatorValues emaOptional(std::span<const std::optional<double>> values, qint64 period);
// Average true range with Wilder smoothing, seeded with the mean of true ranges 1 … period;
// first value at period. All absent when highs or lows differ in length from closes.
IndicatorValues atrWilder(std::span<const double> highs, std::span<const double> lows, std::span<const double> closes,
                          qint64 period);

} // namespace TAMath
