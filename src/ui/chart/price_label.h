#pragma once

#include <QString>

// The number texts of the full-screen chart's axes and crosshair. Both take any double: the
// values come from indicator output, and a plug-in may hand back anything, so an extreme or
// undefined value still gives a short text and never reaches an integer conversion it would
// overflow.
namespace PriceLabel {

// A price by magnitude, as everywhere else in the program: "64213" from 10000, "1234.6" from
// 1000, "1.50" from 1, else five decimals of a unit ("0.01235"; negatives "0.00000"). From
// 1e15 up, where whole digits would overflow the gutter, three significant digits with an
// exponent ("1.00e300"). An em dash for a value that is not a number or infinite.
QString price(double value);

// A value on an indicator pane's axis: no decimals from 100 in magnitude, one from 1, else two
// ("-12.3", "0.05"). From 1e15 in magnitude the exponent form of price(); an em dash for a
// value that is not a number or infinite.
QString paneValue(double value);

} // namespace PriceLabel
