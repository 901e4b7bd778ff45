#pragma once

// What the sweeps of the paged ticker flanks share: the lines the engine publishes for a list of
// slots, the lists and screens swept, and the checks made on every page a flank lays out.
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"
#include "core/models/weather_units.h"
#include "ui/strips/strip_row.h"
#include "ui/strips/ticker_cell.h"
#include "ui/strips/ticker_grid.h"
#include "ui/strips/ticker_strip.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace StripSweep {

// The units weather slots show their readings in: metric (°C, km/h, mm) or imperial (°F, mph,
// inches).
struct Units
{
    TemperatureUnit temp = TemperatureUnit::Celsius;
    WindUnit wind = WindUnit::Kmh;
    PrecipUnit precip = PrecipUnit::Mm;
};

inline constexpr Units metricUnits{};
inline constexpr Units imperialUnits{TemperatureUnit::Fahrenheit, WindUnit::Mph, PrecipUnit::Inch};

// What the weather service reads: a mild day, with readings as narrow as they come, or a cold,
// windy, wet one, with readings as wide.
enum class Day { Mild, Harsh };

// What the services read beside the market: the weather and the units its readings are shown in,
// and the noun the count server gives every social slot (without one, "stars" for a
// repository's and none for the others).
struct Reads
{
    Units units{};
    std::optional<QString> noun{};
    Day day = Day::Harsh;
};

// The line the engine publishes for `entry`, from what its service read.
TickerLine lineOf(const WatchEntry &entry, const Reads &reads = {});

WatchEntry weatherSlot(const QString &label, WeatherMetric metric);
WatchEntry tickerSlot(const QString &symbol, std::optional<QList<Lot>> lots = std::nullopt);

struct ListCase
{
    std::string name;
    bool systemShown;
    QList<WatchEntry> added; // after the first-launch list
    Reads reads{};
};

// The first-launch list as the engine shows it: the default watchlist with the system slots
// seeded at the first start, hidden unless shown, then the added slots.
QList<TickerLine> linesOf(const ListCase &list);

// The first-launch list with its system slots hidden and shown, alone and with slots of each kind
// added: each weather metric alone and all of them, in metric and imperial units; social slots
// whose server gives nouns of every length; long labels, an option and a position.
QList<ListCase> lists();

struct Screen
{
    int width; // pixels
    int height;
    double scale;
};

// A screen and the height of the strip on it, in points.
struct Space
{
    Screen screen;
    double stripHeight;
};

std::string nameOf(const Screen &screen);
std::string nameOf(const Space &space);
// A test's name for its space.
std::string spaceName(const testing::TestParamInfo<Space> &param);
void PrintTo(const Space &space, std::ostream *os);
void PrintTo(const Screen &screen, std::ostream *os);

// Every screen size at one scale.
std::vector<Screen> screensAt(double scale);
// Every screen size at one scale with strips `stripHeight` points high.
std::vector<Space> spacesAt(double scale, double stripHeight);

// What a ticker flank laid out.
struct Laid
{
    TickerGrid::GridChoice choice;
    TickerGrid::FieldWidths columns;
    double size = 0;
    bool change = false; // the page shows every ticker's change
};

// The widths of what a cell draws in each column, its texts elided to fixed columns as drawn;
// 0 for a column it leaves out.
struct ShownWidths
{
    double name = 0;
    double value = 0;
    double secondary = 0;
};

ShownWidths shownWidths(const TickerCellContent &content, const TickerCellFonts &fonts);

// Checks every cell and page of the ticker flank `side`, and returns what it laid out. Its cells
// are drawn at `smallest` or larger: the size that counts, unless the flank is crowded.
Laid checkFlank(const StripRow &row, StripRow::Side side, const std::string &where,
                double smallest = TickerGrid::minimumFontSize);

// The lines that `strip` shows whole with their readings when painted into `frame` (the flank's
// rectangle), by their index among its lines, as it draws them: each cell of its pages whole
// between its insets with the value's column, or in the marquee, a cell no wider than the part
// of its window that the flank shows (a row that stands still: a cell standing inside it). How
// many rows a flank's height takes is the grid's own rule, checked by the sweeps of one flank.
QList<int> shownLines(const TickerStrip &strip, const QRectF &frame);

} // namespace StripSweep

// One suite of `Suite` a scale and strip height (the default strip, a low one and a tall one),
// each over every screen size, so that they run side by side.
#define STRIP_SWEEP_SPACES(Suite)                                                                                      \
    STRIP_SWEEP_HEIGHT(Suite, , 32);                                                                                   \
    STRIP_SWEEP_HEIGHT(Suite, Low26, 26);                                                                              \
    STRIP_SWEEP_HEIGHT(Suite, Tall44, 44)

#define STRIP_SWEEP_HEIGHT(Suite, Prefix, height)                                                                      \
    STRIP_SWEEP_SPACE(Suite, Prefix##At100, 1, height);                                                                \
    STRIP_SWEEP_SPACE(Suite, Prefix##At125, 1.25, height);                                                             \
    STRIP_SWEEP_SPACE(Suite, Prefix##At150, 1.5, height);                                                              \
    STRIP_SWEEP_SPACE(Suite, Prefix##At175, 1.75, height);                                                             \
    STRIP_SWEEP_SPACE(Suite, Prefix##At200, 2, height)

#define STRIP_SWEEP_SPACE(Suite, Name, scale, height)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Name, Suite, testing::ValuesIn(StripSweep::spacesAt(scale, height)), StripSweep::spaceName)
