/*
 * Turns a pin key and the current inputs into the list of blocks the detail view shows, and draws
 * nothing itself. content() looks the key up in the watchlist and hands the slot to one body
 * function by its kind, which appends blocks from top to bottom. The ticker, social and system
 * bodies take their figures from the engine line with the same key, while the weather body asks a
 * callback by latitude and longitude. Where figures are not there yet, a body ends early with a
 * waiting row. Nothing is kept between calls, so a caller can compare two results to see what
 * changed.
 */
#include "ui/menubar/pin_detail_content.h"

#include "core/engine/engine_format.h"
#include "core/menubar/pin_decision.h"
#include "core/menubar/pin_glyph.h"
#include "ui/components/ticker_colors.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace PinDetail {

namespace {

// The weather rows follow this order whatever metric the slot chose. A metric left out here gets
// no row, and if it were the slot's own, no row would be marked as such.
constexpr std::array weatherMetrics{WeatherMetric::TempNow,      WeatherMetric::TempMinMax,  WeatherMetric::FeelsLike,
                                    WeatherMetric::PrecipChance, WeatherMetric::PrecipDepth, WeatherMetric::Uv,
                                    WeatherMetric::Wind};

std::optional<TickerLine> lineFor(const QString &pinKey, const Inputs &inputs)
{
    return PinDecision::row(pinKey, inputs.lines);
}

// The highest high and the lowest low over every row; values that are not numbers are passed
// over, and a range with no number at all reads as a dash.
RangeRow range(const QList<CandleRow> &candles)
{
    // Starting at the opposite infinities lets the first finite value win: rows with high 12 and
    // low 9, then high NaN and low 8, give H 12 and L 8.
    double high = -std::numeric_limits<double>::infinity();
    double low = std::numeric_limits<double>::infinity();
    for (const CandleRow &row : candles) {
        // High and low are tested apart, so a row with an unusable high still counts for its low.
        if (std::isfinite(row[1]))
            high = std::max(high, row[1]);
        if (std::isfinite(row[2]))
            low = std::min(low, row[2]);
    }
    return RangeRow{.high = u"H "_s + EngineFormat::formatPrice(high), .low = u"L "_s + EngineFormat::formatPrice(low)};
}

void tickerBody(const WatchEntry &entry, const QString &pinKey, const Inputs &inputs, QList<Block> &blocks)
{
    const std::optional<TickerLine> line = lineFor(pinKey, inputs);
    if (!line) {
        // With no line to ask for a symbol, the text takes it from the watchlist entry.
        blocks.append(WaitingRow{waitingText(entry.sym)});
        return;
    }
    blocks.append(TickerHeader{.symbol = line->symbol(),
                               .value = line->valueText(),
                               .secondary = line->secondaryText(),
                               .secondaryColor = TickerColors::secondaryColor(*line)});
    if (line->candles().size() >= 2)
        blocks.append(CandleChart{line->candles()});
    else
        blocks.append(SparkChart{.points = line->spark(), .up = line->isUp()});
    // The same threshold as the candles above, so the range comes with them and never under the
    // price line.
    if (line->candles().size() > 1)
        blocks.append(range(line->candles()));
}

void weatherBody(const WatchEntry &entry, const Inputs &inputs, QList<Block> &blocks)
{
    // The kind and the optional part are separate fields, so the part is checked before it is
    // read; without it the list stays empty.
    if (!entry.weather)
        return;
    const WeatherSlot &slot = *entry.weather;
    // Added before the reading is asked for, so the title stands above the waiting row too.
    blocks.append(KindHeader{
        .glyph = PinGlyph::name(entry).value_or(u"cloud.sun"_s), .title = slot.label, .caption = label(slot.metric)});
    // Calling an empty std::function throws, so an unset callback counts as having no reading.
    const std::optional<WeatherClient::Reading> reading =
        inputs.weatherReading ? inputs.weatherReading(slot.lat, slot.lon) : std::nullopt;
    if (!reading) {
        blocks.append(WaitingRow{waitingText(slot.label)});
        return;
    }
    WeatherRows rows;
    for (const WeatherMetric metric : weatherMetrics) {
        // The units go into the text here, so a change of unit makes the new content differ from
        // the old one.
        const CellText cell =
            WeatherClient::cellValue(*reading, metric, inputs.temperature, inputs.wind, inputs.precip);
        rows.rows.append(WeatherRow{.label = label(metric), .value = cell.secondary, .own = metric == slot.metric});
    }
    blocks.append(rows);
}

// The desktop locale's short time: hours and minutes. Some locales (C among them) put seconds
// into their short format; a short time never shows them.
QString shortTime(const QDateTime &instant)
{
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Takes the seconds out together with the separator before them: "HH:mm:ss" becomes "HH:mm"
    // and "h:mm:ss AP" becomes "h:mm AP".
    format.remove(QRegularExpression(u"[:.]?s+"_s));
    return locale.toString(instant.toLocalTime().time(), format);
}

void socialBody(const WatchEntry &entry, const QString &pinKey, const Inputs &inputs, QList<Block> &blocks)
{
    if (!entry.social)
        return;
    const SocialSlot &slot = *entry.social;
    blocks.append(KindHeader{.glyph = u"person.2"_s, .title = label(slot.platform), .caption = slot.handle});
    const std::optional<TickerLine> line = lineFor(pinKey, inputs);
    // A line that lacks its second reading still counts as waiting; the dereference below relies
    // on this.
    if (!line || !line->secondaryText()) {
        blocks.append(WaitingRow{waitingText(slot.label)});
        return;
    }
    blocks.append(SocialCount{.text = *line->secondaryText(), .stale = line->isStale()});
    // The time is asked for by the slot's id, not by the pin key that found the line.
    const std::optional<QDateTime> updatedAt = inputs.slotUpdatedAt ? inputs.slotUpdatedAt(entry.id()) : std::nullopt;
    SocialCaption caption{.stale = line->isStale()};
    // Without a valid time, `updated` stays unset. The caption is appended all the same, and takes
    // no height if the count is not stale either.
    if (updatedAt && updatedAt->isValid())
        caption.updated = u"Updated "_s + shortTime(*updatedAt);
    blocks.append(caption);
}

void systemBody(const WatchEntry &entry, const QString &pinKey, const Inputs &inputs, QList<Block> &blocks)
{
    if (!entry.system)
        return;
    const SystemMetric metric = entry.system->metric;
    blocks.append(KindHeader{.glyph = PinGlyph::name(entry).value_or(u"cpu"_s), .title = label(metric)});
    const std::optional<TickerLine> line = lineFor(pinKey, inputs);
    // Both readings are shown side by side, so one without the other is treated as waiting.
    if (!line || !line->secondaryText()) {
        blocks.append(WaitingRow{waitingText(shortCode(metric))});
        return;
    }
    blocks.append(SystemReadings{.first = line->valueText(), .second = *line->secondaryText()});
    blocks.append(Note{pairDescription(metric) + u". Sampled on this computer; nothing leaves your machine."_s});
}

} // namespace

QString waitingText(const QString &label)
{
    return u"Waiting for "_s + label + u" data…"_s;
}

Content content(const QString &pinKey, const Inputs &inputs)
{
    Content result;
    const std::optional<WatchEntry> entry = PinDecision::entry(pinKey, inputs.watchlist);
    if (!entry) {
        // A key that is not in the watchlist gives this single block and no chart symbol.
        result.blocks.append(GoneNotice{goneText});
        return result;
    }
    switch (entry->kind) {
    case SlotKind::Ticker:
        tickerBody(*entry, pinKey, inputs, result.blocks);
        // Set even when the body holds only a waiting row, so the chart can be opened before any
        // figures arrive.
        result.chartSymbol = entry->sym;
        break;
    case SlotKind::Weather:
        weatherBody(*entry, inputs, result.blocks);
        break;
    case SlotKind::Social:
        socialBody(*entry, pinKey, inputs, result.blocks);
        break;
    case SlotKind::System:
        systemBody(*entry, pinKey, inputs, result.blocks);
        break;
    }
    return result;
}

} // namespace PinDetail
