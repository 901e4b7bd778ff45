/*
 * Follows weather data from the HTTP request to the text in a cell. The reply readers are tested
 * first on fixture and literal JSON, then the formatting of readings in the chosen units. The
 * remaining tests send real requests to loopback servers by changing the shared Endpoints, which a
 * guard restores after each one. They check what goes out on the wire and that bad replies, closed
 * connections and stalls end in an empty result.
 */
#include "core/data/weather_client.h"

#include "core/data/endpoints.h"
#include "fake_http_server.h"
#include "qt_printers.h"
#include "raw_tcp_server.h"
#include "task_result.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using WeatherClient::Place;
using WeatherClient::Reading;

namespace {

// Points the clients at loopback fakes for one test and puts the real hosts back after.
struct EndpointsGuard
{
    // Copied when the guard is created, so the guard has to be declared before a test changes any
    // host.
    Endpoints saved = Endpoints::current();
    // Runs on an early return from a failed ASSERT as well, so one test's loopback address cannot
    // leak into the next. The endpoints are shared by the whole process, so tests that change them
    // must not run in parallel threads.
    ~EndpointsGuard() { Endpoints::current() = saved; }
};

// Text that is not a JSON object gives an empty object and no error. A typing slip in a test's
// JSON therefore looks like an empty reply, which matters for rows that expect nothing.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonObject fixtureObject(const QString &name)
{
    return objectOf(FakeHttpServer::fixture(u"data/weather/"_s + name));
}

// What the forecast.json fixture should read as. The parser test and the loopback test share it,
// so a change to the fixture must be matched here.
const Reading athens{.tempNow = 21.46,
                     .feelsLike = 19.8,
                     .windKmh = 20.0,
                     .precipChance = 35,
                     .tempMax = 24.5,
                     .tempMin = 12.5,
                     .precipNowMm = 0.4,
                     .precipTodayMm = 3.0,
                     .uvNow = 3.15,
                     .uvTodayMax = 5.45};

} // namespace

namespace WeatherClient {
// Has to be in the namespace of Reading, where GoogleTest looks for it.
static void PrintTo(const Reading &r, std::ostream *os)
{
    *os << "Reading{now " << r.tempNow << ", feels " << r.feelsLike << ", wind " << r.windKmh << ", chance "
        << r.precipChance << ", max " << r.tempMax << ", min " << r.tempMin << ", mm " << r.precipNowMm << "/"
        << r.precipTodayMm << ", uv " << r.uvNow << "/" << r.uvTodayMax << "}";
}

// The coordinates are printed as part of the id; country and region are added because the id lacks
// them.
static void PrintTo(const Place &p, std::ostream *os)
{
    *os << p.id().toStdString() << " (" << p.country.toStdString() << ", " << p.admin1.toStdString() << ")";
}
} // namespace WeatherClient

namespace {

// --- Reply readers ---------------------------------------------------------------------------

TEST(WeatherParseGeocode, KeepsReadableHitsInOrderAndSkipsTheRest)
{
    const QList<Place> places = WeatherClient::parseGeocode(fixtureObject(u"geocode.json"_s));

    // The fields are name, country, region, latitude and longitude. Two places named Athens are
    // both kept, as hits are not merged by name.
    const QList<Place> expected{
        {u"Athens"_s, u"Greece"_s, u"Attica"_s, 37.98376, 23.72784},
        {u"Athens"_s, u"United States"_s, u"Georgia"_s, 33.96095, -83.37794},
        {u"Athens Station"_s, {}, {}, -12.5, 130.75}, // coordinates as texts; no country or region
        {u"Odd Types"_s, {}, {}, 51.0, -0.00005}, // a numeric country and a null region read as empty
    };
    EXPECT_EQ(places, expected);
}

// A name becomes a slot's label: it loses what a settings file cannot hold.
TEST(WeatherParseGeocode, NamesLoseWhatASettingsFileCannotHold)
{
    // The raw string leaves the backslashes alone, so the JSON parser decodes the escapes. They
    // stand for two noncharacters, a control character and a lone surrogate, each of which has to
    // vanish without taking its neighbours along.
    const auto document = QJsonDocument::fromJson(
        R"({"results":[{"name":"Os\uffffl\u0002o","country":"Nor\ufffeway","admin1":"\udc00Oslo",
                        "latitude":59.9,"longitude":10.7}]})");
    // Shows that the JSON parser accepts these escapes; otherwise a failure below could be blamed
    // on the clean-up.
    ASSERT_TRUE(document.isObject());
    EXPECT_EQ(WeatherClient::parseGeocode(document.object()),
              (QList<Place>{{u"Oslo"_s, u"Norway"_s, u"Oslo"_s, 59.9, 10.7}}));
}

TEST(WeatherPlace, IdUsesShortestRoundTripCoordinates)
{
    // The form is latitude, comma, longitude, bar, name. A whole number keeps its ".0", and the
    // empty country and region leave no trace.
    EXPECT_EQ((Place{u"Athens"_s, {}, {}, 37.98, 23.0}).id(), u"37.98,23.0|Athens"_s);
    // The shortest text that reads back as the same double may be in exponent form, so code that
    // splits an id must accept "-5e-05".
    EXPECT_EQ((Place{u"Greenwich"_s, {}, {}, 51.0, -0.00005}).id(), u"51.0,-5e-05|Greenwich"_s);
}

class WeatherGeocodeShapes : public testing::TestWithParam<const char *>
{ };

TEST_P(WeatherGeocodeShapes, GiveNoPlaces)
{
    // The JSON text is added to the message because these rows have no names of their own.
    EXPECT_TRUE(WeatherClient::parseGeocode(objectOf(GetParam())).isEmpty()) << GetParam();
}

// The first rows break the list itself, the later ones a single hit. A hit needs a text as its
// name and two finite coordinates: true is not taken as 1, and "1e999" is too large for a double.
// The last row is an error object, which has no results at all.
INSTANTIATE_TEST_SUITE_P(Table, WeatherGeocodeShapes,
                         testing::Values(R"({})", R"({"results":null})", R"({"results":{"name":"Athens"}})",
                                         R"({"results":"Athens"})", R"({"results":[]})",
                                         R"({"results":[1,"two",null,[3]]})",
                                         R"({"results":[{"name":null,"latitude":1,"longitude":2}]})",
                                         R"({"results":[{"name":"X","latitude":true,"longitude":2}]})",
                                         R"({"results":[{"name":"X","latitude":"nan","longitude":2}]})",
                                         R"({"results":[{"name":"X","latitude":"1e999","longitude":2}]})",
                                         R"({"results":[{"name":"X","latitude":[1],"longitude":2}]})",
                                         R"({"error":true,"reason":"Parameter count must be between 1 and 100."})"));

TEST(WeatherParseForecast, ReadsEveryFieldOfAFullReply)
{
    EXPECT_EQ(WeatherClient::parseForecast(fixtureObject(u"forecast.json"_s)), athens);
}

// A reply and the reading it should give. Only a missing or unreadable current temperature makes
// the expected value nullopt; other gaps are filled in.
struct ForecastCase
{
    const char *name;
    const char *json;
    std::optional<Reading> expected;
};

void PrintTo(const ForecastCase &c, std::ostream *os)
{
    *os << c.name;
}

class WeatherForecastShapes : public testing::TestWithParam<ForecastCase>
{ };

TEST_P(WeatherForecastShapes, FallBackFieldByField)
{
    // Compares the whole reading, so a row also fails if a fallback changes a field it does not
    // mention.
    EXPECT_EQ(WeatherClient::parseForecast(objectOf(GetParam().json)), GetParam().expected);
}

// Every optional field missing: feels-like, high and low fall back to the temperature, the
// rest to 0.
constexpr Reading bare{.tempNow = 10, .feelsLike = 10, .tempMax = 10, .tempMin = 10};

// Daily values must be arrays, and only their first entry is read. So the plain 5 given as the
// daily low is ignored and the low falls back to 10. In "OnlyTheFirstDayCounts" the high is 11,
// not 30, the depth is 0.2, not 9, and the missing low is again 10. Numbers written as texts are
// accepted, but "21 C" is not, since the whole text has to be a number.
INSTANTIATE_TEST_SUITE_P(
    Table, WeatherForecastShapes,
    testing::Values(
        ForecastCase{"NoDaily", R"({"current":{"temperature_2m":10}})", bare},
        ForecastCase{"DailyNotAnObject", R"({"current":{"temperature_2m":10},"daily":[1,2]})", bare},
        ForecastCase{"DailySeriesEmptyOrNotArrays",
                     R"({"current":{"temperature_2m":10},"daily":{"temperature_2m_max":[],"temperature_2m_min":5,
                        "precipitation_sum":{"0":1},"uv_index_max":[null]}})",
                     bare},
        ForecastCase{"NullsAndWrongTypes",
                     R"({"current":{"temperature_2m":10,"apparent_temperature":null,"wind_speed_10m":"fast",
                        "precipitation_probability":true,"precipitation":[1],"uv_index":{}}})",
                     bare},
        ForecastCase{"NonFiniteTextsAreMissing",
                     R"({"current":{"temperature_2m":10,"apparent_temperature":"nan","wind_speed_10m":"inf"},
                        "daily":{"temperature_2m_max":["-inf"]}})",
                     bare},
        ForecastCase{"NumbersAsTexts",
                     R"({"current":{"temperature_2m":"10","apparent_temperature":"8.5"},
                        "daily":{"uv_index_max":["4"]}})",
                     Reading{.tempNow = 10, .feelsLike = 8.5, .tempMax = 10, .tempMin = 10, .uvTodayMax = 4}},
        ForecastCase{
            "OnlyTheFirstDayCounts",
            R"({"current":{"temperature_2m":10},"daily":{"temperature_2m_max":[11,30],"precipitation_sum":[0.2,9]}})",
            Reading{.tempNow = 10, .feelsLike = 10, .tempMax = 11, .tempMin = 10, .precipTodayMm = 0.2}},
        ForecastCase{"NoCurrent", R"({"daily":{"temperature_2m_max":[11]}})", std::nullopt},
        ForecastCase{"CurrentNotAnObject", R"({"current":[10]})", std::nullopt},
        ForecastCase{"NoTemperature", R"({"current":{"apparent_temperature":8}})", std::nullopt},
        ForecastCase{"NullTemperature", R"({"current":{"temperature_2m":null}})", std::nullopt},
        ForecastCase{"NonFiniteTemperature", R"({"current":{"temperature_2m":"NaN"}})", std::nullopt},
        ForecastCase{"TemperatureWithUnit", R"({"current":{"temperature_2m":"21 C"}})", std::nullopt},
        ForecastCase{"ServiceError", R"({"error":true,"reason":"Latitude must be in range of -90 to 90°."})",
                     std::nullopt}),
    [](const testing::TestParamInfo<ForecastCase> &param) { return std::string(param.param.name); });

// --- Cell texts ------------------------------------------------------------------------------

struct CellCase
{
    // Used as the end of the test's name, so it must be unique and free of spaces and punctuation.
    const char *name;
    Reading reading;
    // Selects which fields of the reading are used; the three units are passed in every row,
    // though a metric uses at most one of them.
    WeatherMetric metric;
    TemperatureUnit temp;
    WindUnit wind;
    PrecipUnit precip;
    // The first text is the label and the second the figure with its unit.
    CellText expected;
};

void PrintTo(const CellCase &c, std::ostream *os)
{
    *os << c.name;
}

class WeatherCells : public testing::TestWithParam<CellCase>
{ };

TEST_P(WeatherCells, FormatTheMetricInTheChosenUnits)
{
    const CellCase &c = GetParam();
    const CellText cell = WeatherClient::cellValue(c.reading, c.metric, c.temp, c.wind, c.precip);
    // The two halves are compared apart, so a failure shows which one is wrong.
    EXPECT_EQ(cell.value, c.expected.value);
    EXPECT_EQ(cell.secondary, c.expected.secondary);
}

// Short names for the units, which keep the rows of the table below readable.
constexpr auto C = TemperatureUnit::Celsius;
constexpr auto F = TemperatureUnit::Fahrenheit;
constexpr auto Kmh = WindUnit::Kmh;
constexpr auto Mph = WindUnit::Mph;
constexpr auto Mm = PrecipUnit::Mm;
constexpr auto In = PrecipUnit::Inch;

// Rounding comes after conversion: a low of 12.5°C is 54.5°F and shows as 55, while rounding first
// would give 13°C and then 55.4. A high of -0.4 shows as 0 without a minus sign, and -2.5 goes to
// -3. Rain is 3 / 25.4 = 0.118 inches, shown with two decimals where millimetres get one. -40 is
// the same in both scales, so only the unit changes.
INSTANTIATE_TEST_SUITE_P(
    Table, WeatherCells,
    testing::Values(
        CellCase{"TempNowCelsius", {.tempNow = 21.46}, WeatherMetric::TempNow, C, Kmh, Mm, {u"TEMP"_s, u"21.5°C"_s}},
        // 21.46 × 9 / 5 + 32 = 70.628
        CellCase{"TempNowFahrenheit", {.tempNow = 21.46}, WeatherMetric::TempNow, F, Kmh, Mm, {u"TEMP"_s, u"70.6°F"_s}},
        CellCase{"TempNowBelowZero", {.tempNow = -3.04}, WeatherMetric::TempNow, C, Kmh, Mm, {u"TEMP"_s, u"-3.0°C"_s}},
        // Halves round away from zero.
        CellCase{"HighLow",
                 {.tempMax = 24.5, .tempMin = 12.5},
                 WeatherMetric::TempMinMax,
                 C,
                 Kmh,
                 Mm,
                 {u"H/L"_s, u"↑25 ↓13°C"_s}},
        CellCase{"HighLowNegativeHalves",
                 {.tempMax = -0.4, .tempMin = -2.5},
                 WeatherMetric::TempMinMax,
                 C,
                 Kmh,
                 Mm,
                 {u"H/L"_s, u"↑0 ↓-3°C"_s}},
        CellCase{"HighLowFahrenheit",
                 {.tempMax = 24.5, .tempMin = 12.5},
                 WeatherMetric::TempMinMax,
                 F,
                 Kmh,
                 Mm,
                 {u"H/L"_s, u"↑76 ↓55°F"_s}},
        CellCase{"FeelsLike", {.feelsLike = 19.8}, WeatherMetric::FeelsLike, C, Kmh, Mm, {u"FEELS"_s, u"20°C"_s}},
        CellCase{
            "FeelsLikeFahrenheit", {.feelsLike = -40}, WeatherMetric::FeelsLike, F, Kmh, Mm, {u"FEELS"_s, u"-40°F"_s}},
        CellCase{"RainChance", {.precipChance = 34.5}, WeatherMetric::PrecipChance, C, Kmh, Mm, {u"RAIN"_s, u"35%"_s}},
        CellCase{"RainDepthMm", {.precipTodayMm = 3}, WeatherMetric::PrecipDepth, C, Kmh, Mm, {u"RAIN"_s, u"3.0mm"_s}},
        CellCase{
            "RainDepthInches", {.precipTodayMm = 3}, WeatherMetric::PrecipDepth, C, Kmh, In, {u"RAIN"_s, u"0.12in"_s}},
        // Today's maximum, not the current index.
        CellCase{
            "UvIsTodaysMaximum", {.uvNow = 2, .uvTodayMax = 5.45}, WeatherMetric::Uv, C, Kmh, Mm, {u"UV"_s, u"5"_s}},
        CellCase{"WindKmh", {.windKmh = 20}, WeatherMetric::Wind, C, Kmh, Mm, {u"WIND"_s, u"20km/h"_s}},
        // 20 / 1.609344 = 12.43
        CellCase{"WindMph", {.windKmh = 20}, WeatherMetric::Wind, C, Mph, Mm, {u"WIND"_s, u"12mph"_s}}),
    [](const testing::TestParamInfo<CellCase> &param) { return std::string(param.param.name); });

TEST(WeatherDefaultLabel, FirstWordUpperCasedToThreeCharacters)
{
    EXPECT_EQ(WeatherClient::defaultLabel(u"New York"_s), u"NEW"_s);
    // Leading spaces are skipped; otherwise the first word would be empty.
    EXPECT_EQ(WeatherClient::defaultLabel(u"  rio de janeiro"_s), u"RIO"_s);
    EXPECT_EQ(WeatherClient::defaultLabel(u"Xi"_s), u"XI"_s);
    EXPECT_EQ(WeatherClient::defaultLabel(u""_s), u""_s);
    // Characters as the user sees them: a decomposed accent stays with its letter.
    EXPECT_EQ(WeatherClient::defaultLabel(u"Sa\u0301o Paulo"_s), u"SA\u0301O"_s);
    EXPECT_EQ(WeatherClient::defaultLabel(u"Zürich"_s), u"ZÜR"_s);
}

// --- Requests on the wire --------------------------------------------------------------------

TEST(WeatherRequests, NothingIsAskedForABlankQueryOrABadCoordinate)
{
    // No request object is made at all, so a caller must test the result before using it.
    EXPECT_FALSE(WeatherClient::geocodeRequest(u" \t  "_s));
    EXPECT_FALSE(WeatherClient::geocodeRequest(u""_s));
    // NaN and infinity have no meaning as coordinates, so they are stopped before a URL is built.
    EXPECT_FALSE(WeatherClient::forecastRequest(std::nan(""), 1));
    EXPECT_FALSE(WeatherClient::forecastRequest(1, INFINITY));
}

TEST(WeatherRequests, DefaultHostsAreTheRealService)
{
    // Only builds the requests and sends nothing, so the test needs no network. It sets no
    // endpoints and relies on other tests having restored the defaults.
    const auto forecast = WeatherClient::forecastRequest(1, 2);
    const auto search = WeatherClient::geocodeRequest(u"Oslo"_s);
    ASSERT_TRUE(forecast && search);
    // The query is cut off because only the host and path matter here; the loopback tests check
    // the items.
    EXPECT_EQ(forecast->url.toString(QUrl::RemoveQuery), u"https://api.open-meteo.com/v1/forecast"_s);
    EXPECT_EQ(search->url.toString(QUrl::RemoveQuery), u"https://geocoding-api.open-meteo.com/v1/search"_s);
    EXPECT_EQ(forecast->timeout, 10s);
}

TEST(WeatherLoopback, SearchSendsNameAndCountAndReadsTheHits)
{
    // Comes before the change of host below, because it saves the endpoints as they are now.
    EndpointsGuard guard;
    FakeHttpServer server;
    server.serve("/v1/search", FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/weather/geocode.json"_s)));
    // Has to be set before the call, since the request takes its host from the current endpoints.
    Endpoints::current().geocoding = server.url();

    // The tab and spaces around the name must be gone from the query that the server sees.
    const auto places = resultOf(WeatherClient::geocode(u"\t Athens "_s));

    // An empty result means that the request did not finish; an empty list would mean that it
    // finished without hits.
    ASSERT_TRUE(places);
    // As many as the reader finds in the same fixture on its own.
    EXPECT_EQ(places->size(), 4);
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/v1/search");
    // A list of pairs, so the order of the items and any extra item count too, not only the
    // values.
    const QList<std::pair<QString, QString>> items{{u"name"_s, u"Athens"_s}, {u"count"_s, u"8"_s}};
    EXPECT_EQ(request.queryItems(), items);
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/5.0 (Macintosh) Fennerwhisk/1.1");
}

// A place name is data: query syntax in it must reach the server as part of the name.
class WeatherSearchNames : public testing::TestWithParam<const char16_t *>
{ };

// Sends each name through a real request and compares what the server decodes with what was typed.
// A name that broke out of its value would show up as a changed name or an additional item.
TEST_P(WeatherSearchNames, ArriveWholeAndInjectNothing)
{
    const QString name = QString::fromUtf16(GetParam());
    EndpointsGuard guard;
    FakeHttpServer server;
    // An empty hit list is enough, as only the request is of interest.
    server.serve("/v1/search", FakeHttpServer::Reply::json(R"({"results":[]})"));
    Endpoints::current().geocoding = server.url();

    const auto places = resultOf(WeatherClient::geocode(name));

    ASSERT_TRUE(places);
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    const QList<std::pair<QString, QString>> items{{u"name"_s, name}, {u"count"_s, u"8"_s}};
    EXPECT_EQ(request.queryItems(), items) << request.query.toStdString();
    // Form decoding reads "+" as a space, so a plus sign must go out encoded.
    EXPECT_FALSE(request.query.contains('+')) << request.query.toStdString();
    // A raw "#" would start the URL's fragment, which is not sent to a server, so the rest of the
    // name would be lost.
    EXPECT_FALSE(request.query.contains('#')) << request.query.toStdString();
}

// Left as it is, "x&count=100" would add a second count, and "%41thens" would arrive as "Athens".
// The names outside ASCII check that UTF-8 survives, including a letter followed by a separate
// combining mark.
INSTANTIATE_TEST_SUITE_P(Table, WeatherSearchNames,
                         testing::Values(u"Tom & Jerry", u"x&count=100", u"a=b", u"Saint+Louis", u"C++ Town",
                                         u"100% Pure", u"%41thens", u"Oslo#fragment", u"what?where/who", u"São Paulo",
                                         u"東京", u"Lai\u0308ka"));

TEST(WeatherLoopback, BlankSearchSendsNothing)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    // Points at a live server without any route, so a request sent by mistake would be recorded
    // here and not go to the real host.
    Endpoints::current().geocoding = server.url();

    const auto places = resultOf(WeatherClient::geocode(u"   "_s));

    // The call still finishes, with an empty list, so a caller need not treat a blank search as a
    // special case.
    ASSERT_TRUE(places);
    EXPECT_TRUE(places->isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(WeatherLoopback, ForecastSendsTheFiveItemsInOrderAndReadsTheReply)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    server.serve("/v1/forecast", FakeHttpServer::Reply::json(FakeHttpServer::fixture(u"data/weather/forecast.json"_s)));
    Endpoints::current().weather = server.url();

    // 23.0 must go out as "23.0", the same form that a place's id uses.
    const auto reading = resultOf(WeatherClient::fetch(37.98, 23.0));

    ASSERT_TRUE(reading);
    // The same expected reading as in the parser test, now after a trip through HTTP.
    EXPECT_EQ(*reading, athens);
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/v1/forecast");
    // Compared in order. The names asked for under current and daily are the keys that the
    // forecast reader looks up, so the two have to be changed together.
    const QList<std::pair<QString, QString>> items{
        {u"latitude"_s, u"37.98"_s},
        {u"longitude"_s, u"23.0"_s},
        {u"current"_s,
         u"temperature_2m,apparent_temperature,wind_speed_10m,precipitation_probability,precipitation,uv_index"_s},
        {u"daily"_s, u"temperature_2m_max,temperature_2m_min,precipitation_sum,uv_index_max"_s},
        {u"timezone"_s, u"auto"_s},
    };
    EXPECT_EQ(request.queryItems(), items);
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/5.0 (Macintosh) Fennerwhisk/1.1");
}

// Whatever comes back, a bad reply gives no places and no reading, and nothing crashes.
struct BadReply
{
    const char *name;
    // Served for both the search and the forecast, so its body must be unusable for each of the
    // two readers.
    FakeHttpServer::Reply reply;
};

void PrintTo(const BadReply &c, std::ostream *os)
{
    *os << c.name;
}

class WeatherBadReplies : public testing::TestWithParam<BadReply>
{ };

TEST_P(WeatherBadReplies, GiveNoPlacesAndNoReading)
{
    EndpointsGuard guard;
    FakeHttpServer server;
    // One reply on both paths lets each row test both readers at once.
    server.serve("/v1/search", GetParam().reply);
    server.serve("/v1/forecast", GetParam().reply);
    Endpoints::current().geocoding = server.url();
    Endpoints::current().weather = server.url();

    const auto places = resultOf(WeatherClient::geocode(u"Athens"_s));
    const auto reading = resultOf(WeatherClient::fetch(37.98, 23.72));

    // Tells a request that never finished apart from one that finished with nothing; only the
    // second is right here.
    ASSERT_TRUE(places && reading) << "a request did not finish";
    EXPECT_TRUE(places->isEmpty());
    // The outer optional says that the request finished, the inner one that it brought no reading.
    EXPECT_EQ(*reading, std::nullopt);
    // Shows that both requests reached the server and that a bad reply is not asked for again.
    EXPECT_EQ(server.requests().size(), 2);
}

using Reply = FakeHttpServer::Reply;

// "TopLevelArray" holds a hit that would be good inside a results list, but the outer object is
// missing. The two non-finite rows give the overflow once as a JSON number and once as text. The
// HTML and empty error replies fail because of their bodies, as the next test shows that the
// status alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    Table, WeatherBadReplies,
    testing::Values(
        BadReply{"EmptyBody", Reply::json("")}, BadReply{"NotJson", Reply::text("temperature: 21", "text/plain")},
        BadReply{"TruncatedJson", Reply::json(R"({"current":{"temperature_2m":21.4)")},
        BadReply{"TopLevelArray", Reply::json(R"([{"name":"Athens","latitude":1,"longitude":2}])")},
        BadReply{"TopLevelNull", Reply::json("null")},
        BadReply{"WrongTypes", Reply::json(R"({"results":"Athens","current":"warm"})")},
        BadReply{"Nulls", Reply::json(R"({"results":null,"current":null,"daily":null})")},
        BadReply{"NonFiniteNumbers", Reply::json(R"({"results":[{"name":"X","latitude":1e999,"longitude":2}],
                                            "current":{"temperature_2m":1e999}})")},
        BadReply{"NonFiniteTexts", Reply::json(R"({"results":[{"name":"X","latitude":"inf","longitude":2}],
                                                              "current":{"temperature_2m":"nan"}})")},
        BadReply{"Http500Html",
                 Reply::text("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html", 500)},
        BadReply{"Http404Empty", Reply::json("", 404)}),
    [](const testing::TestParamInfo<BadReply> &param) { return std::string(param.param.name); });

TEST(WeatherLoopback, AnErrorStatusWithAGoodBodyIsStillRead)
{
    // The service's body is judged, not its status.
    EndpointsGuard guard;
    FakeHttpServer server;
    // The smallest readable body, sent with status 503.
    server.serve("/v1/forecast", Reply::json(R"({"current":{"temperature_2m":10}})", 503));
    Endpoints::current().weather = server.url();

    const auto reading = resultOf(WeatherClient::fetch(1, 2));
    ASSERT_TRUE(reading);
    // The same result as this body gives when parsed directly, with the fallbacks filled in.
    EXPECT_EQ(*reading, bare);
}

class WeatherDeadServers : public testing::TestWithParam<RawTcpServer::After>
{ };

// Uses the functions that take a finished request, because those let the test shorten the timeout
// first. Each server behaviour must end in a finished but empty result for both kinds of request.
TEST_P(WeatherDeadServers, GiveNothingOnceTheTimeoutPasses)
{
    RawTcpServer server({}, GetParam());
    EndpointsGuard guard;
    Endpoints::current().weather = server.url();
    Endpoints::current().geocoding = server.url();

    auto forecast = WeatherClient::forecastRequest(1, 2);
    auto search = WeatherClient::geocodeRequest(u"Oslo"_s);
    ASSERT_TRUE(forecast && search);
    // Shortened from the default of 10 s, so that a server which never answers holds the test up
    // only briefly.
    forecast->timeout = 300ms;
    search->timeout = 300ms;

    const auto reading = resultOf(WeatherClient::fetchWith(*forecast));
    // Fails if the wait itself gave up, which would mean that the request was still pending.
    ASSERT_TRUE(reading) << "the timeout did not end the request";
    EXPECT_EQ(*reading, std::nullopt);
    const auto places = resultOf(WeatherClient::geocodeWith(*search));
    ASSERT_TRUE(places);
    EXPECT_TRUE(places->isEmpty());
}

// Names the rows by behaviour; without it GoogleTest would number them, and a failure would not
// say which kind of server caused it. Names have to differ within the table.
std::string deadServerName(const testing::TestParamInfo<RawTcpServer::After> &param)
{
    switch (param.param) {
    case RawTcpServer::After::StayOpen:
        return "Stalled";
    case RawTcpServer::After::Close:
        return "Closed";
    case RawTcpServer::After::Reset:
        return "Reset";
    case RawTcpServer::After::Trickle:
        return "Trickling";
    }
    // Reached when the value matches no case above, so the function returns a name for it too.
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Table, WeatherDeadServers,
                         testing::Values(RawTcpServer::After::StayOpen, RawTcpServer::After::Close,
                                         RawTcpServer::After::Reset),
                         deadServerName);

} // namespace
