#pragma once

#include <QString>
#include <QStringList>

// Candle timeframes are plain text ("1m" … "1d"), not an enumeration. These are the lists the
// pickers offer.
namespace CandleTimeframe {

// Every timeframe a chart accepts, shortest first: "1m", "5m", "15m", "1h", "1d".
inline QStringList supported()
{
    return {QStringLiteral("1m"), QStringLiteral("5m"), QStringLiteral("15m"), QStringLiteral("1h"),
            QStringLiteral("1d")};
}

// The timeframes offered for the strips' candles: all but "1d".
inline QStringList stripSupported()
{
    return supported().first(4);
}

inline QString defaultTimeframe()
{
    return QStringLiteral("5m");
}

} // namespace CandleTimeframe
