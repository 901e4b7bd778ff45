#pragma once

#include "core/data/weather_client.h"
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"
#include "core/models/weather_units.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// What the detail view of one pin shows, worked out from the watchlist, the engine's lines and
// readings and the three weather units. Plain values: the view draws them block by block, top
// to bottom, and compares them to redraw only what changed.
namespace PinDetail {

// A ticker's symbol, its reading and its second reading in the line's colour.
struct TickerHeader
{
    QString symbol{};
    QString value{};
    std::optional<QString> secondary{};
    QColor secondaryColor{};
    friend bool operator==(const TickerHeader &, const TickerHeader &) = default;
};

// Small candles, from two rows on.
struct CandleChart
{
    QList<CandleRow> candles{};
    friend bool operator==(const CandleChart &, const CandleChart &) = default;
};

// The price line, green when the day is up, red otherwise.
struct SparkChart
{
    QList<double> points{};
    bool up = true;
    friend bool operator==(const SparkChart &, const SparkChart &) = default;
};

// "H …" at the left, "L …" at the right.
struct RangeRow
{
    QString high{};
    QString low{};
    friend bool operator==(const RangeRow &, const RangeRow &) = default;
};

// The symbol of a weather, social or system slot, its title and a small caption (the chosen
// weather metric, the social handle).
struct KindHeader
{
    QString glyph{};
    QString title{};
    std::optional<QString> caption{};
    friend bool operator==(const KindHeader &, const KindHeader &) = default;
};

// "Waiting for BTC data…" beside a busy indicator.
struct WaitingRow
{
    QString text{};
    friend bool operator==(const WaitingRow &, const WaitingRow &) = default;
};

struct WeatherRow
{
    QString label{};
    QString value{};
    bool own = false; // the slot's own metric, set in semibold
    friend bool operator==(const WeatherRow &, const WeatherRow &) = default;
};

// Every weather reading of the place, in a fixed order.
struct WeatherRows
{
    QList<WeatherRow> rows{};
    friend bool operator==(const WeatherRows &, const WeatherRows &) = default;
};

struct SocialCount
{
    QString text{};
    bool stale = false; // drawn dimmed
    friend bool operator==(const SocialCount &, const SocialCount &) = default;
};

// "Updated 14:05" and, for a stale count, "· may be out of date"; either may be absent.
struct SocialCaption
{
    std::optional<QString> updated{};
    bool stale = false;
    friend bool operator==(const SocialCaption &, const SocialCaption &) = default;
};

struct SystemReadings
{
    QString first{};
    QString second{};
    friend bool operator==(const SystemReadings &, const SystemReadings &) = default;
};

// A small explanatory line that wraps.
struct Note
{
    QString text{};
    friend bool operator==(const Note &, const Note &) = default;
};

// The slot has left the watchlist.
struct GoneNotice
{
    QString text{};
    friend bool operator==(const GoneNotice &, const GoneNotice &) = default;
};

using Block = std::variant<TickerHeader, CandleChart, SparkChart, RangeRow, KindHeader, WaitingRow, WeatherRows,
                           SocialCount, SocialCaption, SystemReadings, Note, GoneNotice>;

struct Content
{
    QList<Block> blocks{};
    // "Open chart" in the footer, for ticker slots only; "Unpin" and "Settings" always show.
    std::optional<QString> chartSymbol{};
    friend bool operator==(const Content &, const Content &) = default;
};

// Everything the content is made from.
struct Inputs
{
    QList<WatchEntry> watchlist{};
    QList<TickerLine> lines{};
    std::function<std::optional<WeatherClient::Reading>(double lat, double lon)> weatherReading{};
    std::function<std::optional<QDateTime>(const QString &slotId)> slotUpdatedAt{};
    TemperatureUnit temperature = TemperatureUnit::Celsius;
    WindUnit wind = WindUnit::Kmh;
    PrecipUnit precip = PrecipUnit::Mm;
};

inline const QString goneText = QStringLiteral("This slot is no longer in your strip.");

QString waitingText(const QString &label);

// The content of the pin `pinKey` (compared case-insensitively with the slots' hidden keys).
Content content(const QString &pinKey, const Inputs &inputs);

} // namespace PinDetail
