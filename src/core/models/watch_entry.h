#pragma once

#include "core/models/position.h"
#include "core/models/slot_color_palette.h"
#include "core/models/slot_options.h"
#include "core/prefs/json_codec.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// One slot of the watchlist: a market ticker, the weather at a place, a social account's
// counter or a system metric. The watchlist is a list of these in display order, stored as
// one setting.

struct WeatherSlot
{
    double lat = 0;
    double lon = 0;
    QString label{};
    WeatherMetric metric = WeatherMetric::TempNow;

    // A weather part from user or geocoder input; nothing when a coordinate is not finite.
    static std::optional<WeatherSlot> make(double lat, double lon, const QString &label, WeatherMetric metric);

    friend bool operator==(const WeatherSlot &, const WeatherSlot &) = default;
};

struct SocialSlot
{
    SocialPlatform platform = SocialPlatform::Github;
    QString handle{}; // as entered; never case-folded
    QString label{};

    friend bool operator==(const SocialSlot &, const SocialSlot &) = default;
};

struct SystemSlot
{
    SystemMetric metric = SystemMetric::CpuRam;

    friend bool operator==(const SystemSlot &, const SystemSlot &) = default;
};

size_t qHash(const WeatherSlot &slot, size_t seed = 0);
size_t qHash(const SocialSlot &slot, size_t seed = 0);
size_t qHash(const SystemSlot &slot, size_t seed = 0);

// Aggregate-initialise a ticker slot with designated initialisers; every field but `sym` and
// `source` has its default:
//     WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}
struct WatchEntry
{
    QString sym{}; // the symbol or label shown in the strip
    QString source{}; // "hl" or "yahoo" for tickers; "weather", "social" or "system" otherwise
    std::optional<QString> hl{}; // exchange market name ("BTC", "xyz:SP500")
    std::optional<QString> yahoo{}; // quote-service symbol ("^VIX")
    std::optional<QString> dex{}; // builder exchange listing the market ("xyz")
    qint64 delayMin = 0; // quote delay in minutes
    SlotKind kind = SlotKind::Ticker;
    std::optional<WeatherSlot> weather{}; // present exactly for weather slots
    std::optional<SocialSlot> social{}; // present exactly for social slots
    std::optional<SystemSlot> system{}; // present exactly for system slots
    std::optional<QList<Lot>> lots{}; // absent when the user entered none
    bool isShort = false;
    SlotColorMode colorMode = SlotColorMode::On;
    SlotColorPalette palette{};

    static WatchEntry weatherSlot(const WeatherSlot &weather);
    static WatchEntry socialSlot(const SocialSlot &social);
    static WatchEntry systemSlot(SystemMetric metric);

    // The stable key of the slot: "BTC|BTC", "wx|51.0,-5e-05|uv", "soc|github|name",
    // "sys|network"; "wx|?", "soc|?", "sys|?" when the kind's part is missing.
    QString id() const;
    // How the hidden and pinned lists name the slot: `sym` for a ticker, `id` otherwise.
    QString hiddenKey() const;

    // A ticker with a doubled builder prefix in `hl` or a prefixed symbol, or a slot of
    // another kind without its part.
    bool isMalformed() const;
    // A ticker with the doubled prefixes collapsed and the symbol bare and upper-cased;
    // other kinds unchanged.
    WatchEntry normalized() const;

    friend bool operator==(const WatchEntry &, const WatchEntry &) = default;
};

size_t qHash(const WatchEntry &entry, size_t seed = 0);

template<>
struct Prefs::JsonCoding<WeatherSlot>
{
    static QJsonValue encode(const WeatherSlot &slot, JsonEncoder &encoder);
    static std::optional<WeatherSlot> decode(const QJsonValue &json);
};

template<>
struct Prefs::JsonCoding<SocialSlot>
{
    static QJsonValue encode(const SocialSlot &slot, JsonEncoder &encoder);
    static std::optional<SocialSlot> decode(const QJsonValue &json);
};

template<>
struct Prefs::JsonCoding<SystemSlot>
{
    static QJsonValue encode(const SystemSlot &slot, JsonEncoder &encoder);
    static std::optional<SystemSlot> decode(const QJsonValue &json);
};

// One JSON object per slot. "sym", "source", "isShort", "kind", "colorMode", "palette" and
// "delay_min" are always written; "hl", "yahoo", "dex", "lots" and the kind's part only
// when present. Reading is strict for the identity and position fields and lenient for
// the kind, its part, the colour mode and the palette, so that slots written by earlier
// versions still load.
template<>
struct Prefs::JsonCoding<WatchEntry>
{
    static QJsonValue encode(const WatchEntry &entry, JsonEncoder &encoder);
    static std::optional<WatchEntry> decode(const QJsonValue &json);
};
