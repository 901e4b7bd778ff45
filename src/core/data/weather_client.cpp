/*
 * Builds place-search and forecast requests, sends them, and reads the JSON replies into places or
 * a reading that cellValue turns into display text. geocode and fetch chain the steps: a request
 * builder checks the input, the matching "With" coroutine waits for the reply, and a parser
 * extracts the fields. Readings stay in Celsius, km/h and millimetres until cellValue converts
 * them, so a change of unit needs no new request. Each failure ends as an empty list or an absent
 * reading.
 */
#include "core/data/weather_client.h"

#include "core/data/blank_text.h"
#include "core/data/endpoints.h"
#include "core/data/lenient_number.h"
#include "core/data/url_query.h"
#include "core/platform/log.h"
#include "core/platform/number_format.h"
#include "core/platform/property_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace WeatherClient {

namespace {

// Forecast and search replies are a few kilobytes; anything near this is not the service.
constexpr qint64 maxReplyBytes = 1024 * 1024;

// Both requests go through here, so they share the user agent, the ten-second timeout and the body
// limit.
Http::Request getRequest(QUrl url)
{
    Http::Request request;
    request.url = std::move(url);
    request.userAgent = userAgent;
    request.timeout = std::chrono::seconds(10);
    request.maxBodyBytes = maxReplyBytes;
    return request;
}

// A missing body, malformed JSON and a top-level array or scalar all give nothing, because
// fromJson returns a null document on a parse error and isObject is then false.
std::optional<QJsonObject> jsonObject(const std::optional<QByteArray> &body)
{
    if (!body)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// The first value of a daily series ("temperature_2m_max": [24.5, …]); nothing when the key is
// missing, not an array, empty or unreadable.
std::optional<double> firstOfDay(const QJsonObject &daily, QLatin1StringView key)
{
    const QJsonValue series = daily.value(key);
    if (!series.isArray() || series.toArray().isEmpty())
        return std::nullopt;
    return LenientNumber::fromJson(series.toArray().first());
}

// Readings are Celsius, so the other unit is a plain pass-through. 20 becomes 20 * 9 / 5 + 32 =
// 68.
double fahrenheitIf(TemperatureUnit unit, double celsius)
{
    return unit == TemperatureUnit::Fahrenheit ? celsius * 9 / 5 + 32 : celsius;
}

// Nearest whole number, halves away from zero, never "-0".
QString whole(double value)
{
    // Rounding -0.4 yields negative zero, and adding 0.0 turns that into positive zero before it
    // is formatted. A value of -2.5 becomes -3.
    return NumberFormat::fixed(std::round(value) + 0.0, 0);
}

} // namespace

// Country and admin1 are left out, so two places that differ only there are unequal yet share an
// id.
QString Place::id() const
{
    return NumberFormat::describe(lat) + u',' + NumberFormat::describe(lon) + u'|' + name;
}

// Mixes the same five fields that operator== compares. Hashing anything that equality ignores
// would let equal places get different hashes and be missed in a QSet or QHash.
size_t qHash(const Place &place, size_t seed)
{
    return qHashMulti(seed, place.name, place.country, place.admin1, place.lat, place.lon);
}

std::optional<Http::Request> geocodeRequest(const QString &query)
{
    const QString name = BlankText::trimmed(query);
    // A blank query yields no request, and geocode then returns an empty list without touching the
    // network.
    if (name.isEmpty())
        return std::nullopt;
    const QUrlQuery items = UrlQuery::fromItems({{u"name"_s, name}, {u"count"_s, u"8"_s}});
    return getRequest(UrlQuery::address(Endpoints::current().geocoding, u"/v1/search"_s, items));
}

std::optional<Http::Request> forecastRequest(double lat, double lon)
{
    // Only NaN and infinities are refused; a finite value outside the usual latitude or longitude
    // range is still sent.
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return std::nullopt;
    // The names listed here must match the keys parseForecast reads: a dropped one silently turns
    // into its fallback, and without "temperature_2m" there is no reading at all. The automatic
    // time zone makes the daily series follow the place's local days, which is what lets
    // firstOfDay treat the first entry as today.
    const QUrlQuery items = UrlQuery::fromItems({
        {u"latitude"_s, NumberFormat::describe(lat)},
        {u"longitude"_s, NumberFormat::describe(lon)},
        {u"current"_s,
         u"temperature_2m,apparent_temperature,wind_speed_10m,precipitation_probability,precipitation,uv_index"_s},
        {u"daily"_s, u"temperature_2m_max,temperature_2m_min,precipitation_sum,uv_index_max"_s},
        {u"timezone"_s, u"auto"_s},
    });
    return getRequest(UrlQuery::address(Endpoints::current().weather, u"/v1/forecast"_s, items));
}

QCoro::Task<QList<Place>> geocode(QString query)
{
    auto request = geocodeRequest(query);
    if (!request)
        co_return QList<Place>{};
    co_return co_await geocodeWith(std::move(*request));
}

QCoro::Task<std::optional<Reading>> fetch(double lat, double lon)
{
    auto request = forecastRequest(lat, lon);
    if (!request)
        co_return std::nullopt;
    co_return co_await fetchWith(std::move(*request));
}

// The request is taken by value so that the coroutine owns it while it is suspended; a reference
// could outlive the caller's object.
QCoro::Task<QList<Place>> geocodeWith(Http::Request request)
{
    const auto response = co_await Http::fetch(std::move(request));
    const auto object = jsonObject(Http::bodyOf(response));
    // The caller gets the same empty list here as for a search with no hits; only the debug log
    // tells the two apart.
    if (!object) {
        qCDebug(Log::data) << "weather: place search gave no JSON object";
        co_return QList<Place>{};
    }
    co_return parseGeocode(*object);
}

QCoro::Task<std::optional<Reading>> fetchWith(Http::Request request)
{
    const auto response = co_await Http::fetch(std::move(request));
    const auto object = jsonObject(Http::bodyOf(response));
    // Empty both when the body is not a JSON object and when parseForecast finds no current
    // temperature. The response itself is kept so the log test below can tell a useless reply from
    // no reply.
    const auto reading = object ? parseForecast(*object) : std::nullopt;
    // No reply at all is logged by the HTTP layer, once while the service stays out of reach.
    if (!reading && response)
        qCDebug(Log::data) << "weather: forecast gave no reading";
    co_return reading;
}

QList<Place> parseGeocode(const QJsonObject &json)
{
    const QJsonValue results = json.value("results"_L1);
    if (!results.isArray())
        return {};
    QList<Place> places;
    for (const QJsonValue &element : results.toArray()) {
        // An element that is not an object becomes an empty one here, so it has no name and is
        // skipped below rather than needing its own test.
        const QJsonObject hit = element.toObject();
        const QJsonValue name = hit.value("name"_L1);
        const auto lat = LenientNumber::fromJson(hit.value("latitude"_L1));
        const auto lon = LenientNumber::fromJson(hit.value("longitude"_L1));
        // Only these three fields are required. Country and admin1 fall to empty strings, since
        // toString gives one for a missing or non-text value.
        if (!name.isString() || !lat || !lon)
            continue;
        // The name becomes a slot's label: without what a settings file cannot hold.
        places.append(Place{.name = PropertyList::representable(name.toString()),
                            .country = PropertyList::representable(hit.value("country"_L1).toString()),
                            .admin1 = PropertyList::representable(hit.value("admin1"_L1).toString()),
                            .lat = *lat,
                            .lon = *lon});
    }
    return places;
}

std::optional<Reading> parseForecast(const QJsonObject &json)
{
    const QJsonValue currentValue = json.value("current"_L1);
    if (!currentValue.isObject())
        return std::nullopt;
    const QJsonObject current = currentValue.toObject();
    const auto tempNow = LenientNumber::fromJson(current.value("temperature_2m"_L1));
    // The current temperature decides whether there is a reading, because feels-like, high and low
    // fall back to it.
    if (!tempNow)
        return std::nullopt;
    const QJsonObject daily = json.value("daily"_L1).toObject(); // empty when missing or not an object
    const auto now = [&](QLatin1StringView key) { return LenientNumber::fromJson(current.value(key)); };
    const auto today = [&](QLatin1StringView key) { return firstOfDay(daily, key); };
    // A reply holding only a current temperature of 18 gives 18 for feels-like, high and low, and
    // 0 for the rest. A 0 can therefore mean either a measured zero or a missing field.
    return Reading{
        .tempNow = *tempNow,
        .feelsLike = now("apparent_temperature"_L1).value_or(*tempNow),
        .windKmh = now("wind_speed_10m"_L1).value_or(0),
        .precipChance = now("precipitation_probability"_L1).value_or(0),
        .tempMax = today("temperature_2m_max"_L1).value_or(*tempNow),
        .tempMin = today("temperature_2m_min"_L1).value_or(*tempNow),
        .precipNowMm = now("precipitation"_L1).value_or(0),
        .precipTodayMm = today("precipitation_sum"_L1).value_or(0),
        .uvNow = now("uv_index"_L1).value_or(0),
        .uvTodayMax = today("uv_index_max"_L1).value_or(0),
    };
}

CellText cellValue(const Reading &reading, WeatherMetric metric, TemperatureUnit temp, WindUnit wind, PrecipUnit precip)
{
    const QString degrees = label(temp);
    // Applied before rounding, so Fahrenheit texts are rounded once from the full value and not
    // from an already rounded Celsius one.
    const auto converted = [&](double celsius) { return fahrenheitIf(temp, celsius); };
    switch (metric) {
    case WeatherMetric::TempNow:
        return {u"TEMP"_s, NumberFormat::fixed(converted(reading.tempNow), 1) + degrees};
    case WeatherMetric::TempMinMax:
        return {u"H/L"_s,
                u"↑"_s + whole(converted(reading.tempMax)) + u" ↓"_s + whole(converted(reading.tempMin)) + degrees};
    case WeatherMetric::FeelsLike:
        return {u"FEELS"_s, whole(converted(reading.feelsLike)) + degrees};
    case WeatherMetric::PrecipChance:
        return {u"RAIN"_s, whole(reading.precipChance) + u"%"_s};
    // Shows the whole day's sum, not the current precipitation. 3 mm is 3 / 25.4, about 0.118,
    // hence the two decimals for inches against one for millimetres.
    case WeatherMetric::PrecipDepth:
        if (precip == PrecipUnit::Inch)
            return {u"RAIN"_s, NumberFormat::fixed(reading.precipTodayMm / 25.4, 2) + u"in"_s};
        return {u"RAIN"_s, NumberFormat::fixed(reading.precipTodayMm, 1) + u"mm"_s};
    // The day's peak is shown; uvNow plays no part in any cell.
    case WeatherMetric::Uv:
        return {u"UV"_s, whole(reading.uvTodayMax)};
    // A mile is 1.609344 km, so 20 km/h is about 12.43 and shows as "12mph".
    case WeatherMetric::Wind:
        if (wind == WindUnit::Mph)
            return {u"WIND"_s, whole(reading.windKmh / 1.609344) + u"mph"_s};
        return {u"WIND"_s, whole(reading.windKmh) + u"km/h"_s};
    }
    return {};
}

QString defaultLabel(const QString &name)
{
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    // Upper-casing comes before the cut because it can lengthen the text: "Fußach" becomes
    // "FUSSACH" and gives "FUS", while cutting first would give "FUSS". A name made only of spaces
    // has no words and is used as it is.
    const QString upper = (words.isEmpty() ? name : words.first()).toUpper();
    // Three user-perceived characters: an accent or an emoji sequence stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, upper);
    qsizetype end = 0;
    for (int taken = 0; taken < 3; ++taken) {
        const qsizetype next = graphemes.toNextBoundary();
        // toNextBoundary returns -1 past the end, so a shorter word is kept whole: "Ur" sets end
        // to 1, then 2, and stops.
        if (next < 0)
            break;
        end = next;
    }
    return upper.left(end);
}

} // namespace WeatherClient
