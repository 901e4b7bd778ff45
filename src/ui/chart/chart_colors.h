#pragma once

#include <QColor>
#include <QStringView>

// The colours of the full-screen chart that come from data rather than from the theme.
namespace ChartColors {

// The colour of an indicator series' colour hint. The hint loses any "#" and spaces at both
// ends; six characters are then read as a hexadecimal number the way a number scanner reads
// it (leading white space skipped, an optional "0x", digits up to the first character that is
// not one; no digit at all reads 0, black) and give red, green and blue in sRGB. A hint of any
// other length is grey 0.62. Plug-ins may put any text here, so every text gives a colour.
QColor colorFromHexString(QStringView hint);

// The grey of a hint that is not six characters long.
QColor fallbackGrey();

} // namespace ChartColors
