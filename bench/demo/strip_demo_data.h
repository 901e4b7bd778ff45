#pragma once

#include "core/engine/news_snapshot.h"
#include "core/models/ticker_line.h"
#include "core/models/weather_units.h"

#include <QDateTime>
#include <QList>

// A fixed market for demonstrations and benchmarks: tickers (one stale, one with a position),
// a weather, a social and a system slot, and a dozen headlines on both news lanes; or the
// watchlist a first launch starts with, its hidden slots shown and a few slots added.
namespace StripDemoData {

// The lines at `step` seconds into the demonstration; prices wander a little each step.
QList<TickerLine> tickers(int step = 0);
// The first-launch watchlist with both system slots shown, then a weather slot labelled
// `weatherLabel` showing the temperature in `unit`, a social slot whose server calls what it
// counts `noun` and, unless empty, a ticker `extraSymbol`, as the engine publishes them.
QList<TickerLine> firstLaunch(int step, const QString &weatherLabel, const QString &extraSymbol,
                              TemperatureUnit unit = TemperatureUnit::Celsius,
                              const QString &noun = QStringLiteral("stars"));
NewsSnapshot news(const QDateTime &now);

} // namespace StripDemoData
