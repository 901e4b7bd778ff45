#pragma once

#include "core/models/strip_color.h"
#include "core/models/ticker_line.h"

#include <QColor>

// The one place where a line's colour decisions become display colours. The engine reduces
// every line to flags, levels, a colour mode and a palette; every view that draws a line asks
// here for the colour of its value and of its secondary text.
namespace TickerColors {

// The desktop's green and red for rising and falling values.
QColor systemGreen();
QColor systemRed();

// White at 85 % opacity: the colour of a value that is not coloured.
QColor plainValueColor();

// The fixed sRGB colour of a strip colour; plain is the plain value colour.
QColor color(StripColor stripColor);

// The value text: plain for tickers and while colouring is off; a weather or social slot takes
// its palette's label colour, a system slot the palette colour of its value level.
QColor valueColor(const TickerLine &line);

// The secondary text: green or red by direction (the position's profit when there is one, else
// the day's change) for lines that colour a direction; otherwise the palette colour of the
// secondary level while colouring is on, else plain. A ticker whose change is missing is plain.
QColor secondaryColor(const TickerLine &line);

} // namespace TickerColors
