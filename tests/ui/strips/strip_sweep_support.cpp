#include "strip_sweep_support.h"

#include "core/engine/engine_lists.h"
#include "core/engine/slot_values.h"
#include "core/models/launch_migrations.h"
#include "core/models/watchlist_repair.h"
#include "ui/strips/ticker_cell.h"
#include "ui/strips/ticker_strip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

using namespace Qt::StringLiterals;

namespace StripSweep {

namespace {

const QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC);

// A day's move of each symbol, in percent: wide changes, of both signs.
double changeOf(const QString &symbol)
{
    static const std::map<QString, double> changes{{u"BTC"_s, 12.34},  {u"SPX"_s, -0.41}, {u"NDX"_s, -12.5},
                                                   {u"CL"_s, -1.8},    {u"NG"_s, 14.02},  {u"NVDA"_s, 3.3},
                                                   {u"GOLD"_s, -0.26}, {u"VIX"_s, 112.4}};
    const auto found = changes.find(symbol);
    return found == changes.end() ? -4.1 : found->second;
}

double priceOf(const QString &symbol)
{
    static const std::map<QString, double> prices{{u"BTC"_s, 97214.5}, {u"SPX"_s, 6051.25}, {u"NDX"_s, 21623.4},
                                                  {u"CL"_s, 70.58},    {u"NG"_s, 3.412},    {u"NVDA"_s, 134.25},
                                                  {u"GOLD"_s, 2646.5}, {u"VIX"_s, 16.35}};
    const auto found = prices.find(symbol);
    return found == prices.end() ? 12.35 : found->second;
}

} // namespace

TickerLine lineOf(const WatchEntry &entry)
{
    switch (entry.kind) {
    case SlotKind::Ticker: {
        const double price = priceOf(entry.sym);
        return EngineLists::tickerRow(entry, price, price / (1 + changeOf(entry.sym) / 100));
    }
    case SlotKind::Weather: {
        // A hot, windy, wet day; the units alternate by metric, so both kinds are measured.
        const WeatherClient::Reading reading{.tempNow = -12.5,
                                             .feelsLike = -18.2,
                                             .windKmh = 118,
                                             .precipChance = 100,
                                             .tempMax = 38.4,
                                             .tempMin = -12.6,
                                             .precipTodayMm = 88.8,
                                             .uvTodayMax = 11};
        const bool imperial = int(entry.weather->metric) % 2 == 1;
        const SlotValue value = SlotValues::weather(
            reading, entry.weather->metric, imperial ? TemperatureUnit::Fahrenheit : TemperatureUnit::Celsius,
            imperial ? WindUnit::Mph : WindUnit::Kmh, imperial ? PrecipUnit::Inch : PrecipUnit::Mm, now);
        return *EngineLists::nonTickerRow(entry, value, now);
    }
    case SlotKind::Social: {
        // The server names what it counts for some platforms only.
        const QString noun = entry.social->platform == SocialPlatform::Github ? u"stars"_s : QString();
        return *EngineLists::nonTickerRow(entry, SlotValues::social({48'213, noun}, now), now);
    }
    case SlotKind::System: {
        const SystemClient::Reading reading{.cpuPercent = 100,
                                            .ramPercent = 100,
                                            .ramUsedBytes = 31.2e9,
                                            .netDownBytesPerSec = 888.8e6,
                                            .netUpBytesPerSec = 123.4e6};
        return *EngineLists::nonTickerRow(entry, SlotValues::system(entry.system->metric, reading, now), now);
    }
    }
    return TickerLine(TickerLine::Fields{});
}

WatchEntry weatherSlot(const QString &label, WeatherMetric metric)
{
    return WatchEntry::weatherSlot({48.86, 2.35, label, metric});
}

WatchEntry tickerSlot(const QString &symbol, std::optional<QList<Lot>> lots)
{
    return WatchEntry{.sym = symbol, .source = u"yahoo"_s, .yahoo = symbol, .lots = std::move(lots)};
}

QList<TickerLine> linesOf(const ListCase &list)
{
    const SystemSlotSeeding::Result seeded = SystemSlotSeeding::seeded(DEFAULT_WATCHLIST(), {});
    const QList<WatchEntry> entries = seeded.watchlist.value_or(DEFAULT_WATCHLIST()) + list.added;
    QList<TickerLine> lines;
    for (const WatchEntry &entry : entries)
        lines.append(lineOf(entry));
    return EngineLists::applyHiddenFilter(lines,
                                          list.systemShown ? QStringList() : seeded.hidden.value_or(QStringList()));
}

QList<ListCase> lists()
{
    QList<ListCase> result;
    for (const bool shown : {false, true}) {
        const std::string system = shown ? "WithSystem" : "";
        result.append(ListCase{"FirstLaunch" + system, shown, {}});
        const std::pair<WeatherMetric, const char *> metrics[] = {
            {WeatherMetric::TempNow, "Temp"},     {WeatherMetric::TempMinMax, "HighLow"},
            {WeatherMetric::FeelsLike, "Feels"},  {WeatherMetric::PrecipChance, "RainChance"},
            {WeatherMetric::PrecipDepth, "Rain"}, {WeatherMetric::Uv, "Uv"},
            {WeatherMetric::Wind, "Wind"}};
        for (const auto &[metric, name] : metrics)
            result.append(
                ListCase{std::string("Weather") + name + system, shown, {weatherSlot(u"PAR"_s, metric)}, true});
        result.append(ListCase{"ParisTemp" + system, shown, {weatherSlot(u"PARIS TEMP"_s, WeatherMetric::TempNow)}});
        result.append(ListCase{"Label36" + system,
                               shown,
                               {weatherSlot(u"SAINT-REMY-DE-PROVENCE TEMP AND RAIN"_s, WeatherMetric::TempNow)}});
        result.append(ListCase{"SocialWithNoun" + system,
                               shown,
                               {WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, u"OCTO"_s})}});
        result.append(ListCase{"SocialCountAlone" + system,
                               shown,
                               {WatchEntry::socialSlot({SocialPlatform::Youtube, u"@channel"_s, u"TUBE"_s})}});
        result.append(ListCase{"Option" + system, shown, {tickerSlot(u"AAPL261218C00150000"_s)}});
        result.append(ListCase{"Position" + system, shown, {tickerSlot(u"TSLA"_s, QList<Lot>{{120, 412.5}})}});
    }
    return result;
}

std::string nameOf(const Screen &screen)
{
    std::ostringstream name;
    name << screen.width << "x" << screen.height << "At" << int(std::lround(screen.scale * 100));
    return name.str();
}

void PrintTo(const Screen &screen, std::ostream *os)
{
    *os << nameOf(screen);
}

std::vector<Screen> screensAt(double scale)
{
    const std::pair<int, int> sizes[] = {{1024, 768},  {1280, 800},  {1366, 768},  {1440, 900},  {1600, 900},
                                         {1680, 1050}, {1920, 1080}, {2560, 1440}, {3440, 1440}, {3840, 2160}};
    std::vector<Screen> result;
    for (const auto &[width, height] : sizes)
        result.push_back({width, height, scale});
    return result;
}

Laid checkFlank(const StripRow &row, StripRow::Side side, const std::string &where)
{
    const auto *strip = qobject_cast<TickerStrip *>(row.strip(side));
    EXPECT_NE(strip, nullptr) << where;
    if (!strip)
        return {};
    const QList<TickerLine> lines = strip->laneLines();
    const QList<TickerCellContent> &cells = strip->cellContents();
    const TickerGrid::FieldWidths columns = strip->columnWidths();
    const TickerCellFonts fonts(strip->cellFontSize());
    EXPECT_EQ(cells.size(), lines.size()) << where;
    EXPECT_TRUE(columns.showsValue()) << where;
    EXPECT_GE(strip->cellFontSize(), TickerGrid::minimumFontSize) << where;

    const auto fitsValue = [&](const QString &text) {
        return fonts.value().width(text) <= columns.valueColumn() + 1e-9;
    };
    const auto fitsSecondary = [&](const QString &text) {
        return columns.showsSecondary() && fonts.secondary().width(text) <= columns.secondary + 1e-9;
    };
    bool change = columns.showsSecondary();
    for (qsizetype i = 0; i < std::min(cells.size(), lines.size()); ++i) {
        const TickerLine &line = lines[i];
        const TickerCellContent &cell = cells[i];
        const std::string what = where + ", " + line.symbol().toStdString();
        // The one reading a cell is for.
        const bool tagged =
            line.kind() == SlotKind::Weather || (line.kind() == SlotKind::Social && line.secondaryText().has_value());
        const QString reading = tagged ? *line.secondaryText() : line.valueText();
        if (tagged && columns.showsSecondary()) {
            EXPECT_EQ(cell.value, line.valueText()) << what;
            EXPECT_EQ(cell.secondary, reading) << what;
            EXPECT_TRUE(fitsSecondary(reading)) << what;
        } else {
            EXPECT_EQ(cell.value, reading) << what;
        }
        EXPECT_TRUE(fitsValue(cell.value)) << what << ": " << cell.value.toStdString();
        if (line.kind() == SlotKind::Ticker)
            change = change && cell.secondary && fitsSecondary(*cell.secondary);
    }

    // The first page is the longest: every page's cells stand where its first cells do.
    const QRectF flank(QPointF(0, 0),
                       (side == StripRow::Side::A ? row.rowLayout().left : row.rowLayout().right).size());
    const QRectF content = side == StripRow::Side::A ? flank.adjusted(0, 0, -strip->notchInset(), 0)
                                                     : flank.adjusted(strip->notchInset(), 0, 0, 0);
    const QList<QRectF> rects = strip->pageCellRects(flank);
    EXPECT_EQ(rects.size(), TickerGrid::pageRange(int(lines.size()), strip->gridChoice().shown, 0).size()) << where;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF &rect = rects[i];
        EXPECT_TRUE(content.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
            << where << ": cell " << i << " at " << rect.left() << "…" << rect.right() << " × " << rect.top() << "…"
            << rect.bottom() << " leaves " << content.left() << "…" << content.right();
        EXPECT_LE(TickerCell::size(cells[i], fonts).width(), rect.width() + 1e-9) << where << ": cell " << i;
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_FALSE(rect.adjusted(0.01, 0.01, -0.01, -0.01).intersects(rects[j]))
                << where << ": cells " << j << ", " << i;
    }
    return {strip->gridChoice(), columns, strip->cellFontSize(), change};
}

} // namespace StripSweep
