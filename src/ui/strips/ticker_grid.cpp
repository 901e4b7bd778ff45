#include "ui/strips/ticker_grid.h"

#include "core/data/weather_client.h"
#include "ui/components/strip_fonts.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace TickerGrid {

namespace {

// Layout arithmetic on numbers the flank hands in: anything not finite counts as 0.
double finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Whole or half points, rounded down.
double toHalfPoints(double size)
{
    return std::floor(2 * size) / 2;
}

int ceilDivide(int numerator, int denominator)
{
    return numerator / denominator + (numerator % denominator != 0 ? 1 : 0);
}

double widest(const StripFont &font, const QStringList &texts)
{
    double width = 0;
    for (const QString &text : texts)
        width = std::max(width, double(font.width(text)));
    return width;
}

// How large text may be for `columns` cells of the request's reference columns to stand side by
// side in the usable width.
double horizontalLimit(const GridRequest &request, double usable, double reference, int columns)
{
    const double needed = std::max(finite(request.reference.sum()), 1.0);
    const double perCell = (usable - columnSpacing * (columns - 1)) / columns - request.reference.gaps();
    return reference * std::max(perCell, 0.0) / needed;
}

double usableWidth(const GridRequest &request)
{
    return std::max(availableWidth(request.width, request.notchInset, request.outerInset) - 3, 1.0);
}

} // namespace

double FieldWidths::valueColumn() const
{
    switch (parts) {
    case CellParts::All:
        return valueBesideSecondary();
    case CellParts::SymbolAndValue:
        return std::max(value, readingAsValue);
    case CellParts::Symbol:
        break;
    }
    return value;
}

double FieldWidths::sum() const
{
    return name + (showsValue() ? valueColumn() : 0) + (showsSecondary() ? secondary : 0);
}

double FieldWidths::gaps() const
{
    return fieldSpacing * ((showsValue() ? 1 : 0) + (showsSecondary() ? 1 : 0));
}

FieldWidths FieldWidths::only(CellParts shown) const
{
    FieldWidths widths = *this;
    widths.parts = shown;
    return widths;
}

FieldWidths FieldWidths::withShortNames() const
{
    // The change's column holds about as many characters as a common symbol, so a watchlist
    // of common symbols keeps them whole; a long label gives up what it takes beyond them.
    FieldWidths widths = *this;
    widths.name = std::min(name, shortName.value_or(std::min(valueBesideSecondary(), secondary)));
    return widths;
}

FieldWidths GridFit::columns(const FieldWidths &measured) const
{
    const FieldWidths shown = measured.only(parts);
    return shortNames ? shown.withShortNames() : shown;
}

double availableWidth(double width, double notchInset, double outerInset)
{
    return std::max(finite(width) - finite(notchInset) - finite(outerInset), minimumAvailableWidth);
}

double referenceFontSize(double height)
{
    return std::max(std::min(finite(height) * 0.5, 24.0), 13.0);
}

int slotCount(qint64 compactCount, int lineCount)
{
    if (lineCount <= 0)
        return 1;
    const qint64 cap = std::max<qint64>(compactCount, 1);
    return int(std::min<qint64>({cap, qint64(lineCount), qint64(maxSlots)}));
}

GridChoice chooseGrid(const GridRequest &request)
{
    const double height = finite(request.height);
    const int slotLimit = slotCount(request.compactCount, request.lineCount);
    const double reference = referenceFontSize(height);
    const double usable = usableWidth(request);

    std::optional<GridChoice> best;
    for (int columns = 1; columns <= std::min(slotLimit, maxColumns); ++columns) {
        const int rows = std::clamp(ceilDivide(slotLimit, columns), 1, maxRows);
        // The 10 is the grid's column spacing; the gaps are those inside a cell.
        const double horizontal = horizontalLimit(request, usable, reference, columns);
        const double vertical = (height - rowSpacing * (rows - 1)) / (lineHeightFactor * rows);
        const double size = toHalfPoints(std::min({horizontal, vertical, reference}));
        if (!(size >= minimumFontSize))
            continue;
        const GridChoice candidate{columns, rows, std::clamp(columns * rows, 1, slotLimit), size};
        const bool better = !best || candidate.shown > best->shown ||
            (candidate.shown == best->shown && candidate.fontSize > best->fontSize) ||
            (candidate.shown == best->shown && candidate.fontSize == best->fontSize && candidate.rows > best->rows);
        if (better)
            best = candidate;
    }
    if (best)
        return *best;

    const double horizontal = horizontalLimit(request, usable, reference, 1);
    const double size = std::max(std::min({horizontal, height / lineHeightFactor, reference}), fallbackFontFloor);
    return {1, 1, 1, toHalfPoints(size)};
}

bool pageFits(const GridRequest &request, const GridChoice &choice)
{
    const double limit =
        horizontalLimit(request, usableWidth(request), referenceFontSize(request.height), std::max(choice.columns, 1));
    return choice.fontSize <= limit + 1e-9;
}

GridFit fitGrid(const GridRequest &request)
{
    const int slotLimit = slotCount(request.compactCount, request.lineCount);
    // Each form in the order a cell gives things up: whole, with its symbols shortened, without
    // the change, and shortened again.
    struct Form
    {
        CellParts parts;
        bool shortNames;
    };
    static constexpr Form forms[] = {{CellParts::All, false},
                                     {CellParts::All, true},
                                     {CellParts::SymbolAndValue, false},
                                     {CellParts::SymbolAndValue, true}};
    GridRequest trimmed = request;
    // The page of `count` cells in `form`, if it fits the flank whole at a size that counts.
    const auto fitting = [&](int count, const Form &form, double smallest) -> std::optional<GridFit> {
        trimmed.compactCount = count;
        const GridFit fit{{}, form.parts, form.shortNames};
        trimmed.reference = fit.columns(request.reference);
        if (form.shortNames && trimmed.reference == request.reference.only(form.parts))
            return std::nullopt; // no symbol is wider than its share: nothing to shorten
        const GridChoice choice = chooseGrid(trimmed);
        if (choice.shown != count || !(choice.fontSize >= smallest) || !pageFits(trimmed, choice))
            return std::nullopt;
        return GridFit{choice, form.parts, form.shortNames};
    };
    // Each page size from every slot down to one, in every form, at a readable size.
    for (int count = slotLimit; count >= 1; --count) {
        for (const Form &form : forms) {
            if (const std::optional<GridFit> fit = fitting(count, form, minimumFontSize))
                return *fit;
        }
    }
    // No form of any page is readable: one cell of the first form that fits below that, and
    // never below the floor.
    for (const Form &form : forms) {
        if (const std::optional<GridFit> fit = fitting(1, form, fallbackFontFloor))
            return *fit;
    }
    // The value goes last: a symbol alone, as large as it fits.
    trimmed.reference = request.reference.only(CellParts::Symbol);
    trimmed.compactCount = 1;
    return {chooseGrid(trimmed), CellParts::Symbol, false};
}

int pageCount(int lineCount, int shown)
{
    if (lineCount <= 0)
        return 1;
    return std::max(ceilDivide(lineCount, std::max(shown, 1)), 1);
}

TickerPaging::Range pageRange(int lineCount, int shown, int page)
{
    return TickerPaging::laneRange(lineCount, page, pageCount(lineCount, shown));
}

double marqueeFontSize(double height)
{
    return std::max(std::min((finite(height) - 2) / 2.5, 20.0), 11.0);
}

double secondaryFontSize(double fontSize)
{
    return std::max(fontSize - 1, 7.0);
}

namespace {

// A weather cell's value names its metric ("TEMP", "RAIN"), and a social cell's may name what
// it counts ("STARS"): the reading is the secondary text. A count without a noun stands in the
// value itself.
bool valueIsTag(const TickerLine &line)
{
    return line.kind() == SlotKind::Weather || (line.kind() == SlotKind::Social && line.secondaryText().has_value());
}

// The unit a weather reading is given in: what follows its last digit ("°C", "km/h", "%"), nothing
// for a UV index. With the metric's tag it tells the metrics apart, those sharing a tag too.
QStringView unitOf(QStringView reading)
{
    qsizetype end = reading.size();
    while (end > 0 && !reading.at(end - 1).isDigit())
        --end;
    return reading.mid(end);
}

// The readings one weather metric can show in one set of units.
struct WeatherReadings
{
    QString tag;
    QString unit;
    QStringList readings;
};

// The widest readings of each metric in each unit, as the weather client writes them for the
// extremes of what it reads: air as cold and as hot as it has been measured on Earth (−89.2 °C,
// 56.7 °C), a chance of rain from none to certain, a day's rain of two digits in millimetres
// (a day of 100 mm is a flood), the strongest gust measured (408 km/h), a UV index of two digits.
// A reading beyond them takes the room it needs, as any reading does.
const QList<WeatherReadings> &weatherReadings()
{
    static const QList<WeatherReadings> table = [] {
        constexpr double coldest = -89.2;
        constexpr double hottest = 56.7;
        const WeatherClient::Reading cold{.tempNow = coldest,
                                          .feelsLike = coldest,
                                          .windKmh = 0,
                                          .precipChance = 0,
                                          .tempMax = coldest,
                                          .tempMin = coldest,
                                          .precipTodayMm = 0,
                                          .uvTodayMax = 0};
        const WeatherClient::Reading hot{.tempNow = hottest,
                                         .feelsLike = hottest,
                                         .windKmh = 408,
                                         .precipChance = 100,
                                         .tempMax = hottest,
                                         .tempMin = coldest,
                                         .precipTodayMm = 99.9,
                                         .uvTodayMax = 43};
        QList<WeatherReadings> readings;
        for (const WeatherMetric metric :
             {WeatherMetric::TempNow, WeatherMetric::TempMinMax, WeatherMetric::FeelsLike, WeatherMetric::PrecipChance,
              WeatherMetric::PrecipDepth, WeatherMetric::Uv, WeatherMetric::Wind}) {
            for (const TemperatureUnit temp : {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit}) {
                for (const auto &[wind, precip] :
                     {std::pair(WindUnit::Kmh, PrecipUnit::Mm), std::pair(WindUnit::Mph, PrecipUnit::Inch)}) {
                    for (const WeatherClient::Reading &reading : {cold, hot}) {
                        const CellText cell = WeatherClient::cellValue(reading, metric, temp, wind, precip);
                        const QString unit = unitOf(cell.secondary).toString();
                        auto found = std::find_if(readings.begin(), readings.end(), [&](const WeatherReadings &r) {
                            return r.tag == cell.value && r.unit == unit;
                        });
                        if (found == readings.end()) {
                            readings.append({cell.value, unit, {}});
                            found = std::prev(readings.end());
                        }
                        if (!found->readings.contains(cell.secondary))
                            found->readings.append(cell.secondary);
                    }
                }
            }
        }
        return readings;
    }();
    return table;
}

// The readings a weather line's metric can show in the units it shows now: told by its tag and its
// reading's unit. None before its first reading, when neither is known.
QStringList weatherReadingTemplates(const TickerLine &line)
{
    const std::optional<QString> &reading = line.secondaryText();
    if (!reading)
        return {};
    const QStringView unit = unitOf(*reading);
    for (const WeatherReadings &readings : weatherReadings()) {
        if (readings.tag == line.valueText() && readings.unit == unit)
            return readings.readings;
    }
    return {};
}

// What tells a weather line's templates apart: its tag and its reading's unit; empty for other
// lines and before the first reading.
QString weatherReadsKey(const TickerLine &line)
{
    if (line.kind() != SlotKind::Weather || !line.secondaryText())
        return {};
    return line.valueText() + u'\n' + unitOf(*line.secondaryText());
}

// A ticker's price: "$" and seven digits.
QString priceTemplate(const TickerLine &line)
{
    return line.valuePrefix() + u"9999999"_s + line.valueSuffix();
}

// The widest texts a line's kind may show in its value column, whatever it shows now; the same for
// every line of a kind, prefix, suffix and position. A tag takes no template: it is measured as it
// is, and only where it stands (tagWidth()).
QStringList valueTemplates(const TickerLine &line)
{
    QStringList texts;
    switch (line.kind()) {
    case SlotKind::Ticker:
        texts = {priceTemplate(line)};
        break;
    case SlotKind::Weather:
        break;
    case SlotKind::Social:
        // A count without a noun has the room of the widest count.
        if (!valueIsTag(line))
            texts = {u"888.8M"_s};
        break;
    case SlotKind::System:
        texts = {u"CPU 100%"_s, u"↓888.8M"_s};
        break;
    }
    return texts;
}

QStringList secondaryTemplates(const TickerLine &line)
{
    QStringList texts;
    switch (line.kind()) {
    case SlotKind::Ticker:
        if (line.pnlText())
            texts = {u"+$1.00M"_s, u"-$1.00M"_s};
        else
            texts = {u"+100.0%"_s, u"-100.0%"_s};
        break;
    case SlotKind::Weather:
        texts = weatherReadingTemplates(line);
        break;
    case SlotKind::Social:
        texts = {u"888.8K"_s};
        break;
    case SlotKind::System:
        texts = {u"RAM 100%"_s, u"↑888.8M"_s};
        break;
    }
    return texts;
}

// The widest readings that may take the value's place of a tag-valued line; none for others.
QStringList readingTemplates(const TickerLine &line)
{
    if (!valueIsTag(line))
        return {};
    return secondaryTemplates(line);
}

// The room a tag takes in the value column: its own width, but no more than a ticker's price. A
// social slot's noun is whatever the server says; beyond that it is elided, so that no text from
// a server sizes every other cell.
double tagWidth(const StripFont &font, const QString &tag)
{
    static const QString bound = priceTemplate(TickerLine(TickerLine::Fields{}));
    return std::min(double(font.width(tag)), double(font.width(bound)));
}

} // namespace

std::optional<QString> readingForValue(const TickerLine &line)
{
    if (!valueIsTag(line))
        return std::nullopt;
    return line.secondaryText();
}

QStringList valueCandidates(const TickerLine &line)
{
    QStringList texts = valueTemplates(line);
    texts.append(line.valueText());
    return texts;
}

QStringList secondaryCandidates(const TickerLine &line)
{
    QStringList texts = secondaryTemplates(line);
    texts.append(line.secondaryText().value_or(QString()));
    return texts;
}

FieldWidths cellFieldWidths(const QList<TickerLine> &lines, double fontSize)
{
    if (lines.isEmpty())
        return {};
    // One font per column for the whole set: building a font looks it up in the font database.
    return cellFieldWidths(lines, AppFont::font(fontSize, QFont::DemiBold, false),
                           AppFont::font(fontSize, QFont::Medium, true),
                           AppFont::font(secondaryFontSize(fontSize), QFont::DemiBold, true));
}

FieldWidths cellFieldWidths(const QList<TickerLine> &lines, const StripFont &name, const StripFont &value,
                            const StripFont &secondary)
{
    // The candidates other than a line's own texts depend only on its kind, its value's prefix
    // and suffix, whether it holds a position and a weather line's metric and units: measured
    // once for each such group, so a long watchlist costs little more than measuring its own
    // texts.
    struct Group
    {
        SlotKind kind;
        QString prefix;
        QString suffix;
        bool position;
        bool tag;
        QString reads; // what a weather line reads, in which units
        double value;
        double secondary;
        double readingAsValue; // the reading templates in the value's font, where they may stand
    };
    QList<Group> groups;
    QList<double> names;
    names.reserve(lines.size());
    FieldWidths widths;
    for (const TickerLine &line : lines) {
        const QString &prefix = line.valuePrefix();
        const bool position = line.pnlText().has_value();
        const bool tag = valueIsTag(line);
        const QString reads = weatherReadsKey(line);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
            return g.kind == line.kind() && g.position == position && g.tag == tag && g.prefix == prefix &&
                g.suffix == line.valueSuffix() && g.reads == reads;
        });
        if (group == groups.end()) {
            groups.append(Group{line.kind(), prefix, line.valueSuffix(), position, tag, reads,
                                widest(value, valueTemplates(line)), widest(secondary, secondaryTemplates(line)),
                                widest(value, readingTemplates(line))});
            group = std::prev(groups.end());
        }
        names.append(name.width(line.symbol()));
        widths.name = std::max(widths.name, names.constLast());
        widths.value = std::max(widths.value, group->value);
        if (tag) {
            // The tag stands beside the secondary column only, its reading in the value's place
            // without it; before its first reading the placeholder stands in both.
            widths.tag = std::max(widths.tag, tagWidth(value, line.valueText()));
            const std::optional<QString> reading = readingForValue(line);
            widths.readingAsValue = std::max({widths.readingAsValue, group->readingAsValue,
                                              double(value.width(reading.value_or(line.valueText())))});
        } else {
            widths.value = std::max(widths.value, double(value.width(line.valueText())));
        }
        widths.secondary = std::max(
            {widths.secondary, group->secondary, double(secondary.width(line.secondaryText().value_or(QString())))});
    }
    // A long name is shortened to the widest symbol that fits the share, not to the share
    // itself: a share set by a wide template ("RAM 100%") would otherwise leave the long name
    // nearly its whole length.
    const double share = std::min(widths.valueBesideSecondary(), widths.secondary);
    double shortName = 0;
    for (const double width : std::as_const(names)) {
        if (width <= share)
            shortName = std::max(shortName, width);
    }
    widths.shortName = shortName > 0 ? shortName : share;
    return widths;
}

QSizeF gridSize(QSizeF cell, int columns, int rows)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    return {columns * cell.width() + (columns - 1) * columnSpacing, rows * cell.height() + (rows - 1) * rowSpacing};
}

QRectF outerAligned(const QRectF &frame, QSizeF size, NotchEdge notchEdge, double outerInset)
{
    // The notch on the trailing (right) edge leaves the outer edge on the left.
    const double x =
        notchEdge == NotchEdge::Trailing ? frame.left() + outerInset : frame.right() - outerInset - size.width();
    const double y = frame.top() + (frame.height() - size.height()) / 2;
    return {QPointF(x, y), size};
}

QList<QRectF> cellRects(const QRectF &grid, QSizeF cell, int columns, int count)
{
    columns = std::max(columns, 1);
    QList<QRectF> rects;
    rects.reserve(std::max(count, 0));
    for (int index = 0; index < count; ++index) {
        const int row = index / columns;
        const int column = index % columns;
        rects.append(QRectF(QPointF(grid.left() + column * (cell.width() + columnSpacing),
                                    grid.top() + row * (cell.height() + rowSpacing)),
                            cell));
    }
    return rects;
}

} // namespace TickerGrid
