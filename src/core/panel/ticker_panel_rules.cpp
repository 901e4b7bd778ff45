/*
 * Works out the rows, heights and label texts of the ticker list from plain values, keeping no
 * state. The two range functions return nothing when there is no range to label, and both skip
 * values that are not finite.
 */
#include "core/panel/ticker_panel_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace TickerPanelRules {

QList<TickerLine> chartRows(const QList<TickerLine> &lines)
{
    QList<TickerLine> rows;
    for (const TickerLine &line : lines) {
        if (line.kind() == SlotKind::Ticker)
            rows.append(line);
    }
    return rows;
}

QString formatHighLow(double value)
{
    // asprintf is locale-free: the point is always ".".
    if (value >= 1000)
        return QString::asprintf("%.0f", value);
    // The choice is made before rounding, so 999.999 gives "1000.00".
    if (value >= 1)
        return QString::asprintf("%.2f", value);
    return QString::asprintf("%.4f", value);
}

QString formatAmount(double value)
{
    // 250 gives "250" and 2.5 gives "2.5000". The bound is exclusive, so 1e9 itself gets four
    // decimals.
    if (std::abs(value) < 1e9 && value == std::trunc(value))
        return QString::asprintf("%.0f", value);
    return QString::asprintf("%.4f", value);
}

std::optional<HighLow> highLow(const QList<CandleRow> &candles)
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    double high = none;
    double low = none;
    for (const CandleRow &row : candles) {
        // Negated because any comparison with NaN is false: while `high` is still NaN, the first
        // finite value passes. Written as `row[1] > high`, it would never be set.
        if (std::isfinite(row[1]) && !(row[1] <= high))
            high = row[1];
        if (std::isfinite(row[2]) && !(row[2] >= low))
            low = row[2];
    }
    if (std::isnan(high) && std::isnan(low))
        return std::nullopt;
    return HighLow{std::isnan(high) ? 0 : high, std::isnan(low) ? 0 : low};
}

std::optional<HighLow> sparkHighLow(const QList<double> &values)
{
    qsizetype drawn = 0;
    // Starting from the opposite infinities lets the first finite value replace both ends.
    HighLow range{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        if (!std::isfinite(value))
            continue;
        ++drawn;
        range.high = std::max(range.high, value);
        range.low = std::min(range.low, value);
    }
    if (drawn < 2)
        return std::nullopt;
    return range;
}

double rowHeight(double panelHeight, qint64 chartsPerView)
{
    // The clamp also rules out a division by zero. A height of 600 shared by 4 gives 150; shared
    // by 12 it counts as 8, and the resulting 75 is raised to 80.
    const qint64 perView = std::clamp<qint64>(chartsPerView, 1, 8);
    const double shared = panelHeight / double(perView);
    // A height that is not a number gives the minimum, not a row of no size.
    return std::isnan(shared) ? minimumRowHeight : std::max(shared, minimumRowHeight);
}

int secondsPerCandle(QStringView timeframe)
{
    if (timeframe == u"1m"_s)
        return 60;
    if (timeframe == u"15m"_s)
        return 900;
    if (timeframe == u"1h"_s)
        return 3600;
    // "5m" has no test of its own and ends here too.
    return 300;
}

TimeLabels timeLabels(qsizetype count, QStringView timeframe, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime local = now.toTimeZone(zone);
    // Multiplied in 64 bits, so a large count does not overflow an int. 60 candles of "5m" span
    // 18000 seconds: with now at 14:30, the start label is 09:30 if the zone's offset stays the
    // same.
    const qint64 span = qint64(secondsPerCandle(timeframe)) * std::max<qsizetype>(count, 0);
    const QString format = u"HH:mm"_s;
    return TimeLabels{local.addSecs(-span).toString(format), local.toString(format)};
}

} // namespace TickerPanelRules
