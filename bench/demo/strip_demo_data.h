#pragma once

#include "core/engine/news_snapshot.h"
#include "core/models/ticker_line.h"

#include <QDateTime>
#include <QList>

// A fixed market for demonstrations and benchmarks: tickers (one stale, one with a position),
// a weather, a social and a system slot, and a dozen headlines on both news lanes.
namespace StripDemoData {

// The lines at `step` seconds into the demonstration; prices wander a little each step.
QList<TickerLine> tickers(int step = 0);
NewsSnapshot news(const QDateTime &now);

} // namespace StripDemoData
