#pragma once

#include "core/data/cell_text.h"
#include "core/data/http.h"
#include "core/models/slot_options.h"
#include "core/models/weather_units.h"

#include <QCoro/QCoroTask>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Open-Meteo forecast and place search, and the texts of a weather cell. Stateless: a failed
// request or an unreadable reply gives an empty list or no reading, never an error; callers
// keep what they had.
namespace WeatherClient {

// One place-search hit.
struct Place
{
    QString name{};
    QString country{}; // empty when the service gives none
    QString admin1{}; // state or province; empty when the service gives none
    double lat = 0;
    double lon = 0;

    // "37.98,23.0|Athens": both coordinates in their shortest round-trip form.
    QString id() const;

    friend bool operator==(const Place &, const Place &) = default;
};

size_t qHash(const Place &place, size_t seed = 0);

// The current weather of one place, in the service's default units.
struct Reading
{
    double tempNow = 0; // °C
    double feelsLike = 0; // °C
    double windKmh = 0;
    double precipChance = 0; // %
    double tempMax = 0; // today, °C
    double tempMin = 0; // today, °C
    double precipNowMm = 0;
    double precipTodayMm = 0;
    double uvNow = 0;
    double uvTodayMax = 0;

    friend bool operator==(const Reading &, const Reading &) = default;
};

inline constexpr char userAgent[] = "Mozilla/5.0 (Macintosh) Fennerwhisk/1.1";

// The requests against Endpoints::current(). Nothing when there is nothing to ask: a query
// that is empty once spaces and tabs are trimmed, or a coordinate that is not finite.
std::optional<Http::Request> geocodeRequest(const QString &query);
std::optional<Http::Request> forecastRequest(double lat, double lon);

// Up to the service's 8 hits for a place name, in its order.
QCoro::Task<QList<Place>> geocode(QString query);
// The current reading of a place, or nothing.
QCoro::Task<std::optional<Reading>> fetch(double lat, double lon);

// The same for a prepared request.
QCoro::Task<QList<Place>> geocodeWith(Http::Request request);
QCoro::Task<std::optional<Reading>> fetchWith(Http::Request request);

// Reply readers. A hit without a text "name" or a readable coordinate is skipped; a forecast
// without a readable current "temperature_2m" gives nothing, and other missing fields fall
// back (feels-like, high and low to the current temperature, the rest to 0).
QList<Place> parseGeocode(const QJsonObject &json);
std::optional<Reading> parseForecast(const QJsonObject &json);

// The cell of one metric: `value` is its tag ("TEMP", "H/L", "FEELS", "RAIN", "UV", "WIND"),
// `secondary` the reading in the chosen units ("21.5°C", "↑25 ↓13°C", "12mph", "0.12in").
CellText cellValue(const Reading &reading, WeatherMetric metric, TemperatureUnit temp, WindUnit wind,
                   PrecipUnit precip);

// The strip label proposed for a place: the first word, upper-cased, at most three
// characters ("New York" gives "NEW").
QString defaultLabel(const QString &name);

} // namespace WeatherClient
