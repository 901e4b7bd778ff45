#pragma once

#include "core/indicators/indicator.h"

// The seven indicators that ship with the program.
namespace BuiltinIndicators {

// SMA, EMA, Bollinger Bands, Supertrend, RSI, MACD and Volume Profile, in the order the
// chart's indicator menu lists them, each with default parameters; built once.
const QList<IndicatorPtr> &all();

// The built-in whose id is exactly `id` (case-sensitive), made with `params`; null for any
// other id (a plug-in's, or an unknown one), which callers skip.
IndicatorPtr make(const QString &id, const IndicatorParams &params);

} // namespace BuiltinIndicators
