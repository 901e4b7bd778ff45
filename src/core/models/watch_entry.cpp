/*
 * Implements the watchlist slot: building one for each special kind, deriving its identity,
 * checking and repairing it, hashing it and converting it to and from JSON. The kind decides which
 * optional payload matters: weather, social or system, while a ticker uses its symbol and source
 * names. The factories set kind and payload together, but decoding can yield a kind without its
 * payload, so identity and validation both handle that case. Decoding neither checks for malformed
 * slots nor normalises them; those are separate calls for the caller.
 */
#include "core/models/watch_entry.h"

#include "core/platform/log.h"
#include "core/platform/number_format.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Removing this many characters from the doubled form leaves exactly one prefix, which
// normalized() relies on.
constexpr QStringView builderPrefix = u"xyz:";
constexpr QStringView doubledBuilderPrefix = u"xyz:xyz:";

// The presence flag goes into the hash before the value, so an absent field and a present empty
// one feed it different input.
template<class T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

// A coordinate that somehow is not finite is written as 0 rather than failing the slot.
QJsonValue finiteOrZero(double value)
{
    if (std::isfinite(value))
        return value;
    qCWarning(Log::prefs, "Weather slot coordinate is not a finite number; stored as 0");
    return 0;
}

// Reads an optional field into `out`: absent or null leaves it alone, a value that does not
// decode as T fails.
template<class T, class Out>
bool readOptional(const QJsonObject &object, const QString &key, Out &out)
{
    // A missing key yields an undefined value, not a null one, so both are tested.
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined())
        return true;
    auto decoded = Prefs::JsonCoding<T>::decode(value);
    if (!decoded)
        return false;
    // Written only after a successful decode, so a failed or absent field leaves the default in
    // place. The target may be a plain T or an optional of T.
    out = std::move(*decoded);
    return true;
}

} // namespace

// Gives nothing when either coordinate is NaN or infinite, so a slot made here never needs the
// encoder's fallback to 0.
std::optional<WeatherSlot> WeatherSlot::make(double lat, double lon, const QString &label, WeatherMetric metric)
{
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return std::nullopt;
    return WeatherSlot{lat, lon, label, metric};
}

size_t qHash(const WeatherSlot &slot, size_t seed)
{
    return qHashMulti(seed, slot.lat, slot.lon, slot.label, int(slot.metric));
}

size_t qHash(const SocialSlot &slot, size_t seed)
{
    return qHashMulti(seed, int(slot.platform), slot.handle, slot.label);
}

size_t qHash(const SystemSlot &slot, size_t seed)
{
    return qHash(int(slot.metric), seed);
}

// The label doubles as the entry's symbol. Kind and payload must be set together, because id() and
// isMalformed() look only at the payload that belongs to the kind.
WatchEntry WatchEntry::weatherSlot(const WeatherSlot &weather)
{
    return WatchEntry{.sym = weather.label, .source = u"weather"_s, .kind = SlotKind::Weather, .weather = weather};
}

WatchEntry WatchEntry::socialSlot(const SocialSlot &social)
{
    return WatchEntry{.sym = social.label, .source = u"social"_s, .kind = SlotKind::Social, .social = social};
}

// There is no user label here, so the symbol is the metric's short code, such as "SYS".
WatchEntry WatchEntry::systemSlot(SystemMetric metric)
{
    return WatchEntry{
        .sym = shortCode(metric), .source = u"system"_s, .kind = SlotKind::System, .system = SystemSlot{metric}};
}

// Builds a text key from what the slot shows, with a different lead for each special kind so that
// they cannot collide with one another. Labels of weather and social slots are left out, so
// renaming one keeps its id.
QString WatchEntry::id() const
{
    switch (kind) {
    case SlotKind::Ticker:
        // The hl name wins over the yahoo name. Symbol "GOLD" with hl "xyz:GOLD" gives
        // "GOLD|xyz:GOLD"; with neither name it gives "GOLD|".
        return sym + u'|' + hl.value_or(yahoo.value_or(QString()));
    case SlotKind::Weather:
        // A missing payload gets a fixed placeholder, since dereferencing the empty optional would
        // be undefined. All such slots of one kind share that id.
        if (!weather)
            return u"wx|?"_s;
        // The metric is part of the key, so one place can appear once for temperature and again
        // for wind.
        return u"wx|"_s + NumberFormat::describe(weather->lat) + u',' + NumberFormat::describe(weather->lon) + u'|' +
            Prefs::rawValue(weather->metric);
    case SlotKind::Social:
        if (!social)
            return u"soc|?"_s;
        return u"soc|"_s + Prefs::rawValue(social->platform) + u'|' + social->handle;
    case SlotKind::System:
        if (!system)
            return u"sys|?"_s;
        return u"sys|"_s + Prefs::rawValue(system->metric);
    }
    return sym;
}

QString WatchEntry::hiddenKey() const
{
    // Tickers are keyed by symbol alone, so two entries with the same symbol and different sources
    // share one key. Other kinds use their full id.
    return kind == SlotKind::Ticker ? sym : id();
}

bool WatchEntry::isMalformed() const
{
    switch (kind) {
    case SlotKind::Ticker:
        // A single prefix is normal in hl but not in the symbol: hl "xyz:GOLD" passes, while hl
        // "xyz:xyz:GOLD" or symbol "xyz:GOLD" is malformed.
        return hl.value_or(QString()).contains(doubledBuilderPrefix, Qt::CaseInsensitive) ||
            sym.startsWith(builderPrefix, Qt::CaseInsensitive);
    case SlotKind::Weather:
        // For the special kinds, only the absence of their own payload counts; a leftover payload
        // of another kind is ignored.
        return !weather;
    case SlotKind::Social:
        return !social;
    case SlotKind::System:
        return !system;
    }
    return false;
}

WatchEntry WatchEntry::normalized() const
{
    // Special slots return unchanged, which also keeps their labels from being turned into
    // capitals.
    if (kind != SlotKind::Ticker)
        return *this;
    WatchEntry entry = *this;
    // The name is optional and must be present before it is edited. Each pass drops one prefix, so
    // "xyz:xyz:xyz:GOLD" takes two passes and keeps the last one.
    if (entry.hl) {
        // "XYZ:xyz:GOLD" becomes "xyz:GOLD": the surviving prefix and the name keep their case.
        while (entry.hl->startsWith(doubledBuilderPrefix, Qt::CaseInsensitive))
            entry.hl->remove(0, builderPrefix.size());
    }
    // Unlike hl, the symbol loses every leading prefix: "xyz:xyz:gold" becomes "gold", then "GOLD"
    // below.
    while (entry.sym.startsWith(builderPrefix, Qt::CaseInsensitive))
        entry.sym.remove(0, builderPrefix.size());
    // The symbol is part of a ticker's id and is its hidden key, so both can change here. Compare
    // or store keys taken from the same form of the entry.
    entry.sym = entry.sym.toUpper();
    return entry;
}

size_t qHash(const WatchEntry &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.sym, entry.source);
    seed = hashOptional(entry.hl, seed);
    seed = hashOptional(entry.yahoo, seed);
    seed = hashOptional(entry.dex, seed);
    seed = qHashMulti(seed, entry.delayMin, int(entry.kind));
    seed = hashOptional(entry.weather, seed);
    seed = hashOptional(entry.social, seed);
    seed = hashOptional(entry.system, seed);
    // The list has its own form of the presence flag, so an absent list and an empty one hash from
    // different input.
    seed = entry.lots ? qHashRange(entry.lots->cbegin(), entry.lots->cend(), qHash(true, seed)) : qHash(false, seed);
    return qHashMulti(seed, entry.isShort, int(entry.colorMode), entry.palette);
}

namespace Prefs {

QJsonValue JsonCoding<WeatherSlot>::encode(const WeatherSlot &slot, JsonEncoder &)
{
    return QJsonObject{{u"lat"_s, finiteOrZero(slot.lat)},
                       {u"lon"_s, finiteOrZero(slot.lon)},
                       {u"label"_s, slot.label},
                       {u"metric"_s, rawValue(slot.metric)}};
}

// Strict: one missing or mistyped member fails the whole payload. A value that is not an object
// reads as an empty object here, so the lookups are harmless and the test below rejects it.
std::optional<WeatherSlot> JsonCoding<WeatherSlot>::decode(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    const auto lat = JsonCoding<double>::decode(object.value(u"lat"_s));
    const auto lon = JsonCoding<double>::decode(object.value(u"lon"_s));
    const auto label = JsonCoding<QString>::decode(object.value(u"label"_s));
    const auto metric = JsonCoding<WeatherMetric>::decode(object.value(u"metric"_s));
    if (!json.isObject() || !lat || !lon || !label || !metric)
        return std::nullopt;
    return WeatherSlot{*lat, *lon, *label, *metric};
}

QJsonValue JsonCoding<SocialSlot>::encode(const SocialSlot &slot, JsonEncoder &)
{
    return QJsonObject{{u"platform"_s, rawValue(slot.platform)}, {u"handle"_s, slot.handle}, {u"label"_s, slot.label}};
}

std::optional<SocialSlot> JsonCoding<SocialSlot>::decode(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    const auto platform = JsonCoding<SocialPlatform>::decode(object.value(u"platform"_s));
    const auto handle = JsonCoding<QString>::decode(object.value(u"handle"_s));
    const auto label = JsonCoding<QString>::decode(object.value(u"label"_s));
    if (!json.isObject() || !platform || !handle || !label)
        return std::nullopt;
    return SocialSlot{*platform, *handle, *label};
}

QJsonValue JsonCoding<SystemSlot>::encode(const SystemSlot &slot, JsonEncoder &)
{
    return QJsonObject{{u"metric"_s, rawValue(slot.metric)}};
}

std::optional<SystemSlot> JsonCoding<SystemSlot>::decode(const QJsonValue &json)
{
    const auto metric = JsonCoding<SystemMetric>::decode(json.toObject().value(u"metric"_s));
    if (!json.isObject() || !metric)
        return std::nullopt;
    return SystemSlot{*metric};
}

// The first seven members are always written; the optional ones appear only when set, and decoding
// reads a missing key as absent. Payloads are written whatever the kind, so one that does not
// match the kind is kept too.
QJsonValue JsonCoding<WatchEntry>::encode(const WatchEntry &entry, JsonEncoder &encoder)
{
    QJsonObject object{{u"sym"_s, entry.sym},
                       {u"source"_s, entry.source},
                       {u"isShort"_s, entry.isShort},
                       {u"kind"_s, rawValue(entry.kind)},
                       {u"colorMode"_s, rawValue(entry.colorMode)},
                       {u"palette"_s, encoder.encode(entry.palette)},
                       {u"delay_min"_s, encoder.number(entry.delayMin)}};
    if (entry.hl)
        object.insert(u"hl"_s, *entry.hl);
    if (entry.yahoo)
        object.insert(u"yahoo"_s, *entry.yahoo);
    if (entry.dex)
        object.insert(u"dex"_s, *entry.dex);
    if (entry.lots)
        object.insert(u"lots"_s, encoder.encode(*entry.lots));
    if (entry.weather)
        object.insert(u"weather"_s, encoder.encode(*entry.weather));
    if (entry.social)
        object.insert(u"social"_s, encoder.encode(*entry.social));
    if (entry.system)
        object.insert(u"system"_s, encoder.encode(*entry.system));
    return object;
}

// Reads in two stages: strict fields can reject the slot, then lenient ones can only fall back. A
// slot with just "sym" and "source" is enough and becomes a ticker with colouring on.
std::optional<WatchEntry> JsonCoding<WatchEntry>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();

    // Strict fields: a wrong type fails the whole slot.
    const auto sym = JsonCoding<QString>::decode(object.value(u"sym"_s));
    const auto source = JsonCoding<QString>::decode(object.value(u"source"_s));
    if (!sym || !source)
        return std::nullopt;
    WatchEntry entry{.sym = *sym, .source = *source};
    // Each call leaves the entry's default when its key is absent or null. The first field of a
    // wrong type ends the chain, and the partly filled entry is dropped.
    if (!readOptional<QString>(object, u"hl"_s, entry.hl) || !readOptional<QString>(object, u"yahoo"_s, entry.yahoo) ||
        !readOptional<QString>(object, u"dex"_s, entry.dex) ||
        !readOptional<QList<Lot>>(object, u"lots"_s, entry.lots) ||
        !readOptional<bool>(object, u"isShort"_s, entry.isShort) ||
        !readOptional<qint64>(object, u"delay_min"_s, entry.delayMin))
        return std::nullopt;

    // Lenient fields: anything unreadable takes the value a slot of an earlier version had.
    entry.kind = JsonCoding<SlotKind>::decode(object.value(u"kind"_s)).value_or(SlotKind::Ticker);
    // An unreadable payload becomes absent instead of failing the slot. If the kind needs it, the
    // entry still loads, but isMalformed() reports it and id() gives its placeholder.
    entry.weather = JsonCoding<WeatherSlot>::decode(object.value(u"weather"_s));
    entry.social = JsonCoding<SocialSlot>::decode(object.value(u"social"_s));
    entry.system = JsonCoding<SystemSlot>::decode(object.value(u"system"_s));
    const QJsonValue storedMode = object.value(u"colorMode"_s);
    // Held in a named variable because the view passed on the next line does not own its
    // characters; a view of a temporary string could outlive it.
    const QString modeText = storedMode.toString();
    // A mode that is not text, such as true or a number, is passed as absent and so gives On.
    entry.colorMode = decodedSlotColorMode(storedMode.isString() ? std::optional<QStringView>(modeText) : std::nullopt);
    // This fallback serves only a palette that is missing or not an object; single bad colours are
    // replaced inside the palette's own decoder.
    entry.palette = JsonCoding<SlotColorPalette>::decode(object.value(u"palette"_s)).value_or(SlotColorPalette());
    return entry;
}

} // namespace Prefs
