/*
 * Turns watchlist entries into ticker lines from fixed readings, and measures what a laid-out
 * strip does with those lines. The lists name their cases and add slots to the first-launch
 * watchlist; each entry then goes through the engine's own row builders, and the caller hands the
 * finished lines to a strip row. The flank check runs after that, reading cells, columns and
 * rectangles back from the strip and recording mismatches as test expectations. A separate query
 * works out from the geometry which lines are shown whole, paged or in the marquee. The only
 * shared state is constant, so results do not depend on the order of cases.
 */
#include "strip_sweep_support.h"

#include "core/engine/engine_lists.h"
#include "core/engine/slot_values.h"
#include "core/models/launch_migrations.h"
#include "core/models/watchlist_repair.h"
#include "core/settings/social_slot_rules.h"
#include "ui/strips/ticker_cell.h"
#include "ui/strips/ticker_strip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

using namespace Qt::StringLiterals;

namespace StripSweep {

namespace {

// Passed both to the slot values and to the rows built from them, so no line depends on the clock
// at the time of the run.
const QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC);

// A day's move of each symbol, in percent: wide changes, of both signs.
double changeOf(const QString &symbol)
{
    static const std::map<QString, double> changes{{u"BTC"_s, 12.34},  {u"SPX"_s, -0.41}, {u"NDX"_s, -12.5},
                                                   {u"CL"_s, -1.8},    {u"NG"_s, 14.02},  {u"NVDA"_s, 3.3},
                                                   {u"GOLD"_s, -0.26}, {u"VIX"_s, 112.4}};
    const auto found = changes.find(symbol);
    // A symbol missing from the table still gets a change, so entries can be added to a list
    // without touching the table.
    return found == changes.end() ? -4.1 : found->second;
}

// The prices run from 3.412 to 97214.5 to vary the number of digits a value column has to hold. An
// unlisted symbol costs 12.35.
double priceOf(const QString &symbol)
{
    static const std::map<QString, double> prices{{u"BTC"_s, 97214.5}, {u"SPX"_s, 6051.25}, {u"NDX"_s, 21623.4},
                                                  {u"CL"_s, 70.58},    {u"NG"_s, 3.412},    {u"NVDA"_s, 134.25},
                                                  {u"GOLD"_s, 2646.5}, {u"VIX"_s, 16.35}};
    const auto found = prices.find(symbol);
    return found == prices.end() ? 12.35 : found->second;
}

} // namespace

// The kind decides which member of the entry is dereferenced (weather, social or system), so an
// entry has to carry the one its kind stands for. The engine formats the texts, which means the
// widths measured later follow its formatting.
TickerLine lineOf(const WatchEntry &entry, const Reads &reads)
{
    switch (entry.kind) {
    case SlotKind::Ticker: {
        const double price = priceOf(entry.sym);
        // The engine takes two prices rather than a percentage, so the earlier one is derived from
        // the change. NVDA at 134.25 with +3.3 gives 134.25 / 1.033, about 129.96. A change of
        // -100 in the table would divide by zero.
        return EngineLists::tickerRow(entry, price, price / (1 + changeOf(entry.sym) / 100));
    }
    case SlotKind::Weather: {
        const WeatherClient::Reading mild{.tempNow = 21.5,
                                          .feelsLike = 20.8,
                                          .windKmh = 9,
                                          .precipChance = 5,
                                          .tempMax = 24.1,
                                          .tempMin = 12.6,
                                          .precipTodayMm = 0.4,
                                          .uvTodayMax = 5};
        const WeatherClient::Reading harsh{.tempNow = -12.5,
                                           .feelsLike = -18.2,
                                           .windKmh = 118,
                                           .precipChance = 100,
                                           .tempMax = 38.4,
                                           .tempMin = -12.6,
                                           .precipTodayMm = 88.8,
                                           .uvTodayMax = 11};
        const WeatherClient::Reading &reading = reads.day == Day::Mild ? mild : harsh;
        const Units &units = reads.units;
        const SlotValue value =
            SlotValues::weather(reading, entry.weather->metric, units.temp, units.wind, units.precip, now);
        // Dereferenced without a check: the entry and its value have to produce a row.
        return *EngineLists::nonTickerRow(entry, value, now);
    }
    case SlotKind::Social: {
        // The server names what it counts for some platforms only.
        const QString noun =
            reads.noun.value_or(entry.social->platform == SocialPlatform::Github ? u"stars"_s : QString());
        return *EngineLists::nonTickerRow(entry, SlotValues::social({48'213, noun}, now), now);
    }
    case SlotKind::System: {
        // Both percentages are at 100, so they take three digits.
        const SystemClient::Reading reading{.cpuPercent = 100,
                                            .ramPercent = 100,
                                            .ramUsedBytes = 31.2e9,
                                            .netDownBytesPerSec = 888.8e6,
                                            .netUpBytesPerSec = 123.4e6};
        return *EngineLists::nonTickerRow(entry, SlotValues::system(entry.system->metric, reading, now), now);
    }
    }
    // Each case above returns, so only a kind without a case gets here. With no default label, a
    // compiler that checks switches over enums can point out a kind added later.
    return TickerLine(TickerLine::Fields{});
}

// All weather slots share one pair of coordinates. Readings come from the day and not from the
// place, so only the label and the metric tell two slots apart.
WatchEntry weatherSlot(const QString &label, WeatherMetric metric)
{
    return WatchEntry::weatherSlot({48.86, 2.35, label, metric});
}

// The symbol also serves as the key for the price and change tables. Neither TSLA nor the option
// symbol in the lists is there, so both get 12.35 and -4.1. Without lots the entry holds no
// position.
WatchEntry tickerSlot(const QString &symbol, std::optional<QList<Lot>> lots)
{
    return WatchEntry{.sym = symbol, .source = u"yahoo"_s, .yahoo = symbol, .lots = std::move(lots)};
}

QList<TickerLine> linesOf(const ListCase &list)
{
    // Either part of the result may be absent: without a watchlist the default one is used, and
    // without hidden entries nothing is hidden.
    const SystemSlotSeeding::Result seeded = SystemSlotSeeding::seeded(DEFAULT_WATCHLIST(), {});
    // Added slots have to come last. The sweep finds their lines by skipping as many lines as the
    // same list has without them.
    const QList<WatchEntry> entries = seeded.watchlist.value_or(DEFAULT_WATCHLIST()) + list.added;
    QList<TickerLine> lines;
    for (const WatchEntry &entry : entries)
        lines.append(lineOf(entry, list.reads));
    // Hiding works on finished lines, so both variants of a list are built from the same entries
    // and an empty hidden list keeps them all.
    return EngineLists::applyHiddenFilter(lines,
                                          list.systemShown ? QStringList() : seeded.hidden.value_or(QStringList()));
}

// Each pass of the outer loop yields 43 cases: one bare list, 32 for weather (two unit systems,
// two days, seven metrics and one with all of them), two labels, five nouns, one plain count, an
// option and a position. That makes 86 in total. The sweep compares cases with each other by
// searching for a match, so the bare list and the plain count must exist for both values of the
// system flag.
QList<ListCase> lists()
{
    const std::pair<WeatherMetric, const char *> metrics[] = {
        {WeatherMetric::TempNow, "Temp"},     {WeatherMetric::TempMinMax, "HighLow"},
        {WeatherMetric::FeelsLike, "Feels"},  {WeatherMetric::PrecipChance, "RainChance"},
        {WeatherMetric::PrecipDepth, "Rain"}, {WeatherMetric::Uv, "Uv"},
        {WeatherMetric::Wind, "Wind"}};
    const std::pair<Units, const char *> unitSystems[] = {{metricUnits, "Metric"}, {imperialUnits, "Imperial"}};
    // What count servers call what they count, up to a noun no server should send.
    const std::pair<QString, const char *> nouns[] = {{u"stars"_s, "Stars"},
                                                      {u"followers"_s, "Followers"},
                                                      {u"subscribers"_s, "Subscribers"},
                                                      {u"monthly listeners"_s, "Noun17"},
                                                      {u"people who starred my repo"_s, "Noun26"}};
    // With the tag a new slot gets, no wider than a ticker's symbol.
    const WatchEntry social = WatchEntry::socialSlot(
        {SocialPlatform::Youtube, u"@channel"_s, SocialSlotRules::defaultTag(SocialPlatform::Youtube)});
    QList<ListCase> result;
    for (const bool shown : {false, true}) {
        const std::string system = shown ? "WithSystem" : "";
        // The baseline: the sweep looks for the case with no added slots and the same system flag,
        // and stops if there is none.
        result.append(ListCase{"FirstLaunch" + system, shown, {}});
        for (const auto &[units, unitName] : unitSystems) {
            for (const auto &[day, dayName] : {std::pair(Day::Mild, "Mild"), std::pair(Day::Harsh, "Harsh")}) {
                // The noun stays unset here, because the sweep treats a case with a noun as one to
                // compare with its plain count.
                const Reads reads{units, std::nullopt, day};
                // Joined to the metric's name this gives, for example,
                // "WeatherTempMetricMildWithSystem", which tells the case apart in a failure
                // message.
                const std::string suffix = std::string(unitName) + dayName + system;
                QList<WatchEntry> all;
                for (const auto &[metric, name] : metrics) {
                    const WatchEntry slot = weatherSlot(u"PAR"_s, metric);
                    all.append(slot);
                    result.append(ListCase{std::string("Weather") + name + suffix, shown, {slot}, reads});
                }
                result.append(ListCase{"WeatherAll" + suffix, shown, all, reads});
            }
        }
        // No readings are given, so the defaults apply: metric units and the harsh day, which
        // makes the temperature -12.5 here.
        result.append(ListCase{"ParisTemp" + system, shown, {weatherSlot(u"PARIS TEMP"_s, WeatherMetric::TempNow)}});
        result.append(ListCase{"Label36" + system,
                               shown,
                               {weatherSlot(u"SAINT-REMY-DE-PROVENCE TEMP AND RAIN"_s, WeatherMetric::TempNow)}});
        for (const auto &[noun, name] : nouns) {
            result.append(ListCase{std::string("Social") + name + system, shown, {social}, {metricUnits, noun}});
        }
        // The counterpart of the noun cases. It must add the very same social entry, since the
        // sweep pairs them by equal added slots.
        result.append(ListCase{"SocialCountAlone" + system, shown, {social}});
        result.append(ListCase{"Option" + system, shown, {tickerSlot(u"AAPL261218C00150000"_s)}});
        result.append(ListCase{"Position" + system, shown, {tickerSlot(u"TSLA"_s, QList<Lot>{{120, 412.5}})}});
    }
    return result;
}

// The scale becomes a whole percentage because a test name may not contain a dot: 1920 by 1080 at
// 1.25 gives "1920x1080At125".
std::string nameOf(const Screen &screen)
{
    std::ostringstream name;
    name << screen.width << "x" << screen.height << "At" << int(std::lround(screen.scale * 100));
    return name.str();
}

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as the type it prints.
void PrintTo(const Screen &screen, std::ostream *os)
{
    *os << nameOf(screen);
}

// The height is rounded to a whole number, giving "1920x1080At125Strip32". Names must be unique
// within a suite, which holds because the screens of one suite differ in size.
std::string nameOf(const Space &space)
{
    return nameOf(space.screen) + "Strip" + std::to_string(int(std::lround(space.stripHeight)));
}

std::string spaceName(const testing::TestParamInfo<Space> &param)
{
    return nameOf(param.param);
}

void PrintTo(const Space &space, std::ostream *os)
{
    *os << nameOf(space);
}

// Sizes are in pixels and stay the same at each scale. The sweep divides the width by the scale,
// so 1024 pixels at 2 leave a screen only 512 points wide.
std::vector<Screen> screensAt(double scale)
{
    const std::pair<int, int> sizes[] = {{1024, 768},  {1280, 800},  {1366, 768},  {1440, 900},
                                         {1600, 900},  {1680, 1050}, {1920, 1080}, {2560, 1440},
                                         {3000, 2000}, {3440, 1440}, {3840, 2160}};
    std::vector<Screen> result;
    for (const auto &[width, height] : sizes)
        result.push_back({width, height, scale});
    return result;
}

// The sweep asks for five scales and three heights, which over eleven screens makes 165 spaces.
std::vector<Space> spacesAt(double scale, double stripHeight)
{
    std::vector<Space> result;
    for (const Screen &screen : screensAt(scale))
        result.push_back({screen, stripHeight});
    return result;
}

// Without fixed columns each text counts at its full width. The zeros passed as column widths in
// that case are never compared, because the helper tests for columns first.
ShownWidths shownWidths(const TickerCellContent &content, const TickerCellFonts &fonts)
{
    const std::optional<TickerGrid::FieldWidths> &columns = content.columns;
    // An overlong text is measured again after eliding instead of being taken as wide as the
    // column, since the elided text can end up narrower than the column.
    const auto drawn = [&](const StripFont &font, const QString &text, double column) {
        const double width = font.width(text);
        return columns && width > column ? double(font.width(TickerCell::elided(font, text, column))) : width;
    };
    ShownWidths shown;
    shown.name = drawn(fonts.name(), content.symbol, columns ? columns->name : 0);
    if (!columns || columns->showsValue())
        shown.value = drawn(fonts.value(), content.value, columns ? columns->valueColumn() : 0);
    // Needs both a text and a column to draw it in; otherwise the width stays 0, which callers
    // read as not drawn.
    if (content.secondary && (!columns || columns->showsSecondary()))
        shown.secondary = drawn(fonts.secondary(), *content.secondary, columns ? columns->secondary : 0);
    return shown;
}

Laid checkFlank(const StripRow &row, StripRow::Side side, const std::string &where, double smallest)
{
    // The cast gives null when the side holds something other than a ticker strip, such as news.
    const auto *strip = qobject_cast<TickerStrip *>(row.strip(side));
    EXPECT_NE(strip, nullptr) << where;
    // An expectation only records the failure and carries on, so the null strip has to be left
    // here. The caller gets a size of 0.
    if (!strip)
        return {};
    const QList<TickerLine> lines = strip->laneLines();
    const QList<TickerCellContent> &cells = strip->cellContents();
    const TickerGrid::FieldWidths columns = strip->columnWidths();
    // Built at the size the strip chose, so that widths measured here can be compared with its
    // columns.
    const TickerCellFonts fonts(strip->cellFontSize());
    EXPECT_EQ(cells.size(), lines.size()) << where;
    EXPECT_TRUE(columns.showsValue()) << where;
    EXPECT_GE(strip->cellFontSize(), smallest) << where;

    const auto fitsValue = [&](const QString &text) {
        return fonts.value().width(text) <= columns.valueColumn() + 1e-9;
    };
    const auto fitsSecondary = [&](const QString &text) {
        return columns.showsSecondary() && fonts.secondary().width(text) <= columns.secondary + 1e-9;
    };
    // Starts false when there is no secondary column, and one ticker whose change is missing or
    // too wide turns it false for good. With no tickers on the flank it keeps its starting value.
    bool change = columns.showsSecondary();
    // The bound is the shorter of the two lists, because a difference in length was only recorded
    // above and did not stop the check.
    for (qsizetype i = 0; i < std::min(cells.size(), lines.size()); ++i) {
        const TickerLine &line = lines[i];
        const TickerCellContent &cell = cells[i];
        const std::string what = where + ", " + line.symbol().toStdString();
        // The one reading a cell is for.
        const bool tagged =
            line.kind() == SlotKind::Weather || (line.kind() == SlotKind::Social && line.secondaryText().has_value());
        // A weather line, or a social line with a secondary text, carries its reading in that
        // secondary text; other lines carry it as their value.
        const QString reading = tagged ? *line.secondaryText() : line.valueText();
        // With a secondary column the reading stays there and the value column holds the tag or
        // noun. Without one, the reading must move into the value column, which is always expected
        // to be present.
        if (tagged && columns.showsSecondary()) {
            EXPECT_EQ(cell.value, line.valueText()) << what;
            EXPECT_EQ(cell.secondary, reading) << what;
            EXPECT_TRUE(fitsSecondary(reading)) << what;
        } else {
            EXPECT_EQ(cell.value, reading) << what;
        }
        // A value wider than its column is a social slot's noun, elided to it as drawn; nothing
        // else may be wider.
        const bool noun = line.kind() == SlotKind::Social && tagged && columns.showsSecondary();
        EXPECT_TRUE(noun || fitsValue(cell.value)) << what << ": " << cell.value.toStdString();
        // Applies to the noun as well: it may be too wide as a text, but not once elided.
        EXPECT_LE(shownWidths(cell, fonts).value, columns.valueColumn() + 1e-9) << what;
        if (line.kind() == SlotKind::Ticker)
            change = change && cell.secondary && fitsSecondary(*cell.secondary);
    }

    // The first page is the longest: every page's cells stand where its first cells do.
    const QRectF flank(QPointF(0, 0),
                       (side == StripRow::Side::A ? row.rowLayout().left : row.rowLayout().right).size());
    // The notch lies at the right end of side A and at the left end of side B, so the inset comes
    // off that end only. The flank is placed at the origin, and the cell rectangles are asked for
    // in the same coordinates.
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
        // Compares each pair once. The rectangle is shrunk by 0.01 on each side, so neighbours
        // that share an edge do not count as overlapping because of rounding.
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_FALSE(rect.adjusted(0.01, 0.01, -0.01, -0.01).intersects(rects[j]))
                << where << ": cells " << j << ", " << i;
    }
    return {strip->gridChoice(), columns, strip->cellFontSize(), change};
}

} // namespace StripSweep

namespace StripSweep {

// Walks the strip's share of the lines, which need not start at the first line. Positions found
// within the share are therefore shifted by its start before they are returned.
QList<int> shownLines(const TickerStrip &strip, const QRectF &frame)
{
    constexpr double slack = 1e-9;
    const TickerPlan::Flank &plan = strip.plan();
    const TickerPaging::Range share = plan.share;
    QList<int> shown;
    if (share.isEmpty())
        return shown;
    // A notch at the trailing edge marks the left flank, whose inset comes off its right side.
    const bool left = strip.layout().notchEdge == NotchEdge::Trailing;
    const QRectF content =
        left ? frame.adjusted(0, 0, -strip.notchInset(), 0) : frame.adjusted(strip.notchInset(), 0, 0, 0);
    // Across the flank: its rows, as many as its height takes, are the grid's and the marquee's
    // own rule.
    const auto inside = [&](const QRectF &rect, const QRectF &room) {
        return rect.left() >= room.left() - slack && rect.right() <= room.right() + slack;
    };
    if (plan.form == TickerDisplayMode::Paged) {
        // Without a value column no cell shows its reading, so no line counts as shown.
        if (!strip.columnWidths().showsValue())
            return shown;
        // Every page stands where the first, the longest, does.
        const QList<QRectF> cells = strip.pageCellRects(frame);
        const int count = share.size();
        const int perPage = strip.gridChoice().shown;
        for (int page = 0; page < TickerGrid::pageCount(count, perPage); ++page) {
            const TickerPaging::Range lines = TickerGrid::pageRange(count, perPage, page);
            for (int i = lines.start; i < lines.end; ++i) {
                const int place = i - lines.start;
                if (place < cells.size() && inside(cells[place], content))
                    shown.append(share.start + i);
            }
        }
        return shown;
    }
    const ScrollingRow &row = strip.marqueeRow();
    const QRectF window = TickerGrid::outerAligned(frame, QSizeF(row.frameWidth(), frame.height()),
                                                   strip.layout().notchEdge, strip.outerInset());
    // The window can reach beyond the frame, and only the part inside the frame is painted.
    const QRectF visible = window.intersected(frame);
    const QList<double> &widths = row.itemWidths();
    const auto cell = [&](double x, double width) { return QRectF(x, frame.top(), width, frame.height()); };
    if (row.scrolls(false)) {
        // Each cell passes through the window.
        for (qsizetype i = 0; i < widths.size(); ++i) {
            // In a moving row the position does not matter, only whether the cell ever fits, so
            // each is tried at the window's left edge. With 200 visible, a cell 180 wide counts
            // and one 220 wide does not.
            if (inside(cell(visible.left(), widths[i]), visible))
                shown.append(share.start + int(i));
        }
        return shown;
    }
    // A row that stands still never brings a cut-off cell into view, so each cell is tested where
    // it is placed, measured from the window's left edge and not from the visible part's.
    for (const ScrollingRow::Placement &placed : row.placements(0, 1, false)) {
        if (inside(cell(window.left() + placed.x, widths[placed.item]), visible))
            shown.append(share.start + int(placed.item));
    }
    return shown;
}

} // namespace StripSweep
