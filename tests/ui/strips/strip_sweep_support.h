#pragma once

// What the sweeps of the paged ticker flanks share: the lines the engine publishes for a list of
// slots, the lists and screens swept, and the checks made on every page a flank lays out.
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"
#include "ui/strips/strip_row.h"
#include "ui/strips/ticker_grid.h"

#include <QList>
#include <QString>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace StripSweep {

// The line the engine publishes for `entry`, from what its service read.
TickerLine lineOf(const WatchEntry &entry);

WatchEntry weatherSlot(const QString &label, WeatherMetric metric);
WatchEntry tickerSlot(const QString &symbol, std::optional<QList<Lot>> lots = std::nullopt);

struct ListCase
{
    std::string name;
    bool systemShown;
    QList<WatchEntry> added; // after the first-launch list
    bool shortWeather = false; // one weather slot with the label the search proposes
};

// The first-launch list as the engine shows it: the default watchlist with the system slots
// seeded at the first start, hidden unless shown, then the added slots.
QList<TickerLine> linesOf(const ListCase &list);

// The first-launch list with its system slots hidden and shown, alone and with one slot of each
// kind added.
QList<ListCase> lists();

struct Screen
{
    int width; // pixels
    int height;
    double scale;
};

std::string nameOf(const Screen &screen);
void PrintTo(const Screen &screen, std::ostream *os);

// Every screen size at one scale.
std::vector<Screen> screensAt(double scale);

// What a ticker flank laid out.
struct Laid
{
    TickerGrid::GridChoice choice;
    TickerGrid::FieldWidths columns;
    double size = 0;
    bool change = false; // the page shows every ticker's change
};

// Checks every cell and page of the ticker flank `side`, and returns what it laid out.
Laid checkFlank(const StripRow &row, StripRow::Side side, const std::string &where);

} // namespace StripSweep
