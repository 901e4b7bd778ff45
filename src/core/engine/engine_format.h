#pragma once

#include <QDateTime>
#include <QString>

// The one definition of the price, percent, profit-and-loss and headline-time texts that every
// view shows. Numbers never depend on the desktop's locale: the point is always ".".
namespace EngineFormat {

// A price with decimals chosen by magnitude: "64213" from 10000, "1234.6" from 1000, "1.50"
// from 1, else five decimals of a unit ("0.01235"; 0 and negatives give "0.00000"). An
// em dash for a value that is not a number or infinite.
QString formatPrice(double v);

// A signed change in percent without the percent sign: "+1.23", "-12.3", "+250"; zero, also
// negative zero, is "+0.00". An em dash for a value that is not a number or infinite.
QString formatPct(double v);

// A signed money amount to three significant digits with a k, M or B unit: "+$1.23k",
// "-$45.7", "+$2.50M". A value that is not a number or infinite reads "+$0.00".
QString formatPnL(double v);

// A headline's publication time, "9 Dec 14:05", in the desktop's locale and local time zone;
// empty for an invalid instant.
QString newsTime(const QDateTime &instant);

} // namespace EngineFormat
