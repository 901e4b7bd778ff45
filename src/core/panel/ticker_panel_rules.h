#pragma once

#include "core/models/ticker_line.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// The pure decisions of the drop-down panel's ticker list: which lines get a row, how tall a
// row is, and the texts beside and under each row's chart.
namespace TickerPanelRules {

// The lines that get a row: market tickers only, in the order given. Weather, social and
// system slots never do.
QList<TickerLine> chartRows(const QList<TickerLine> &lines);

// The high and low labels beside a chart: no decimals from 1000, two from 1, four below 1
// (negatives and values that are not a number included).
QString formatHighLow(double value);

// A holding amount: a whole number below a billion in magnitude without decimals, anything
// else with four. Shared with the watchlist pane.
QString formatAmount(double value);

struct HighLow
{
    double high = 0;
    double low = 0;

    friend bool operator==(const HighLow &, const HighLow &) = default;
};

// The highest high and the lowest low of the candles; none without a finite high or low, as
// the chart then draws nothing. Values that are not finite are passed over, as the chart leaves
// them out; a side with no finite value is 0.
std::optional<HighLow> highLow(const QList<CandleRow> &candles);

// The highest and lowest point a sparkline of `values` draws: its finite values, when there
// are at least two of them; none otherwise, as no line is drawn.
std::optional<HighLow> sparkHighLow(const QList<double> &values);

// The least height of a row, in points.
inline constexpr double minimumRowHeight = 80;

// The height of one row: the pane's height shared by `chartsPerView` rows (taken as 1 to 8),
// but never less than the minimum, so a short pane scrolls instead.
double rowHeight(double panelHeight, qint64 chartsPerView);

// Seconds per candle of the strip's candle timeframe: "1m", "5m", "15m" and "1h"; any other
// text, "1d" included, counts as five minutes, the strip's candles never being daily.
int secondsPerCandle(QStringView timeframe);

struct TimeLabels
{
    QString start;
    QString end;

    friend bool operator==(const TimeLabels &, const TimeLabels &) = default;
};

// The "HH:mm" times under a chart of `count` candles of `timeframe` ending at `now`, in
// `zone`: the start `count` candles before now, the end now. Without candles both show now.
TimeLabels timeLabels(qsizetype count, QStringView timeframe, const QDateTime &now, const QTimeZone &zone);

} // namespace TickerPanelRules
