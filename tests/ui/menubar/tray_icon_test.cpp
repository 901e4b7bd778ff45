// The pins' tray icons: which text each slot shows, how large, the fallback and the dimming.
// FENNERWHISK_TRAY_ICONS_PICTURE=<file.png> also saves the reviewed sheet of icons.
#include "ui/menubar/tray_icon.h"

#include "core/data/system_client.h"
#include "core/data/weather_client.h"
#include "core/engine/engine_lists.h"
#include "core/menubar/pin_glyph.h"
#include "ui/components/ticker_colors.h"
#include "ui/menubar/pin_title.h"
#include "ui/menubar/symbol_icon.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QColor label = Qt::white;

struct Sample
{
    const char *what;
    PinDecision::TitleParts parts;
    std::optional<QString> glyph;
};

const QList<Sample> samples{
    {"Ticker, rising", {u"BTC"_s, u"$97,012"_s, u"+2.34%"_s, true, true, false}, std::nullopt},
    {"Ticker, falling", {u"ETH"_s, u"$3,604.2"_s, u"-0.42%"_s, true, false, false}, std::nullopt},
    {"Weather, temperature", {u"London"_s, u"7.3°C"_s, std::nullopt, false, true, false}, u"thermometer.medium"_s},
    {"Social, followers", {u"@fw"_s, u"1.23K"_s, std::nullopt, false, true, false}, u"person.2"_s},
    {"Social, coloured in the Strip tab",
     {u"@fw"_s, u"1.23K"_s, std::nullopt, false, true, false, 0xff64d2ffu},
     u"person.2"_s},
    {"System, CPU and memory", {u"SYS"_s, u"CPU 42%"_s, u"RAM 61%"_s, false, true, false}, u"cpu"_s},
    {"System, network", {u"NET"_s, u"↓1.2M"_s, u"↑300K"_s, false, true, false}, u"network"_s},
    {"Weather, wind", {u"London"_s, u"12km/h"_s, std::nullopt, false, true, false}, u"wind"_s},
    {"Weather, high and low", {u"London"_s, u"↑25 ↓13°C"_s, std::nullopt, false, true, false}, u"thermometer.medium"_s},
    {"Weather, waiting for data", {u"London"_s, u"—"_s, std::nullopt, false, true, true}, u"thermometer.medium"_s},
    {"Waiting for data", {u"SOL"_s, u"—"_s, std::nullopt, false, true, true}, std::nullopt},
};

// Every sample on a dark and on a light tray: fresh at 16, 22 and 32 points, then 22 enlarged
// with sharp pixels; dimmed as stale at 22, and enlarged.
QImage sheet()
{
    struct Tray
    {
        QString name;
        QColor panel;
    };
    const Tray trays[] = {{u"dark tray"_s, QColor(0x2b, 0x2d, 0x31)}, {u"light tray"_s, QColor(0xe8, 0xe8, 0xe7)}};
    constexpr int zoom = 4;
    constexpr int gap = 12;
    constexpr int labelWidth = 300;
    constexpr int rowHeight = 22 * zoom + 20;
    constexpr int groupWidth = (16 + 22 + 32 + 22 * zoom + 22 + 22 * zoom) + 7 * gap;
    constexpr int headerHeight = 40;
    QImage picture(labelWidth + 2 * groupWidth + gap, headerHeight + rowHeight * int(samples.size()),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x1b, 0x1c, 0x1f));
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    for (int group = 0; group < 2; ++group) {
        const int left = labelWidth + group * groupWidth;
        painter.fillRect(QRect(left, headerHeight, groupWidth - gap, rowHeight * int(samples.size())),
                         trays[group].panel);
        painter.setPen(QColor(0xdd, 0xdd, 0xdd));
        painter.drawText(QRect(left, 8, groupWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         trays[group].name + u": 16, 22, 32 px, 22 ×4; stale 22, ×4"_s);
    }
    for (int row = 0; row < samples.size(); ++row) {
        const Sample &sample = samples.at(row);
        const int top = headerHeight + row * rowHeight;
        const int middle = top + rowHeight / 2;
        painter.setPen(QColor(0xdd, 0xdd, 0xdd));
        painter.drawText(QRect(gap, top, labelWidth - gap, rowHeight / 2), Qt::AlignLeft | Qt::AlignBottom,
                         QString::fromUtf8(sample.what));
        painter.setPen(QColor(0x99, 0x99, 0x99));
        painter.drawText(QRect(gap, middle, labelWidth - gap, rowHeight / 2), Qt::AlignLeft | Qt::AlignTop,
                         u"tooltip: "_s + PinTitle::text(sample.parts));
        PinDecision::TitleParts staleParts = sample.parts;
        staleParts.stale = true;
        const TrayIcon::Face fresh = TrayIcon::face(sample.parts, sample.glyph, label);
        const TrayIcon::Face stale = TrayIcon::face(staleParts, sample.glyph, label);
        for (int group = 0; group < 2; ++group) {
            int x = labelWidth + group * groupWidth + gap;
            const auto place = [&](const TrayIcon::Face &face, int size, int scale) {
                const QImage icon = TrayIcon::image(face, size);
                const int side = size * scale;
                painter.drawImage(QRect(x, middle - side / 2, side, side), icon);
                x += side + gap;
            };
            for (const int size : {16, 22, 32})
                place(fresh, size, 1);
            place(fresh, 22, zoom);
            place(stale, 22, 1);
            place(stale, 22, zoom);
        }
    }
    return picture;
}

// The span of rows holding ink, in device pixels.
int inkedRows(const QImage &image, int minimumAlpha = 96)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > minimumAlpha) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

int maxAlpha(const QImage &image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qAlpha(image.pixel(x, y)));
    return most;
}

// How many pixels are `color`, its alpha included, give or take `tolerance` per channel.
int pixelsOf(const QImage &image, const QColor &color, int tolerance)
{
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb want = color.rgba();
    int count = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb have = plain.pixel(x, y);
            count += std::abs(qRed(have) - qRed(want)) <= tolerance &&
                    std::abs(qGreen(have) - qGreen(want)) <= tolerance &&
                    std::abs(qBlue(have) - qBlue(want)) <= tolerance &&
                    std::abs(qAlpha(have) - qAlpha(want)) <= tolerance
                ? 1
                : 0;
        }
    }
    return count;
}

// How many pixels are exactly `color`, fully opaque.
int opaquePixels(const QImage &image, const QColor &color)
{
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            count += plain.pixel(x, y) == color.rgb() ? 1 : 0;
    return count;
}

struct FaceCase
{
    const char *name;
    PinDecision::TitleParts parts;
    std::optional<QString> glyph;
    QString reading;
    QColor color;
};

class TrayIconFaceTest : public testing::TestWithParam<FaceCase>
{ };

TEST_P(TrayIconFaceTest, ShowsTheSlotsReading)
{
    const TrayIcon::Face face = TrayIcon::face(GetParam().parts, GetParam().glyph, label);
    EXPECT_EQ(face.reading, GetParam().reading);
    EXPECT_EQ(face.color, GetParam().color);
    EXPECT_EQ(face.stale, GetParam().parts.stale);
    EXPECT_EQ(face.symbol, GetParam().parts.symbol);
}

INSTANTIATE_TEST_SUITE_P(
    TrayIcon, TrayIconFaceTest,
    testing::Values(
        // A ticker shows its change, or its position's profit, in the title's colours.
        FaceCase{"TickerChange",
                 {u"BTC"_s, u"$97,012"_s, u"+2.34%"_s, true, true, false},
                 std::nullopt,
                 u"+2.34%"_s,
                 TickerColors::systemGreen()},
        FaceCase{"TickerFall",
                 {u"ETH"_s, u"$3,604.2"_s, u"-0.42%"_s, true, false, false},
                 std::nullopt,
                 u"-0.42%"_s,
                 TickerColors::systemRed()},
        FaceCase{"TickerProfit",
                 {u"AAPL"_s, u"$231.50"_s, u"+$1.23k"_s, true, true, false},
                 std::nullopt,
                 u"+$1.23k"_s,
                 TickerColors::systemGreen()},
        FaceCase{"TickerUncoloured",
                 {u"VIX"_s, u"$17.20"_s, u"+3.10%"_s, false, true, false},
                 std::nullopt,
                 u"+3.10%"_s,
                 label},
        FaceCase{"TickerWithoutChange",
                 {u"BTC"_s, u"$97,012"_s, std::nullopt, false, true, false},
                 std::nullopt,
                 u"$97,012"_s,
                 label},
        FaceCase{"TickerWaiting", {u"SOL"_s, u"—"_s, std::nullopt, false, true, true}, std::nullopt, u"—"_s, label},
        FaceCase{"Weather",
                 {u"London"_s, u"7.3°C"_s, std::nullopt, false, true, false},
                 u"thermometer.medium"_s,
                 u"7.3°C"_s,
                 label},
        FaceCase{"Social", {u"@fw"_s, u"1.23K"_s, std::nullopt, false, true, false}, u"person.2"_s, u"1.23K"_s, label},
        // A slot coloured in the Strip tab: its reading in that colour.
        FaceCase{"WeatherColoured",
                 {u"London"_s, u"7.3°C"_s, std::nullopt, false, true, false, 0xff64d2ffu},
                 u"thermometer.medium"_s,
                 u"7.3°C"_s,
                 QColor::fromRgba(0xff64d2ffu)},
        // A system slot's first reading, without its word; the second stays in the tooltip.
        FaceCase{"SystemLoad", {u"SYS"_s, u"CPU 42%"_s, u"RAM 61%"_s, false, true, false}, u"cpu"_s, u"42%"_s, label},
        FaceCase{
            "SystemLoadUnknown", {u"SYS"_s, u"CPU –"_s, u"RAM 61%"_s, false, true, false}, u"cpu"_s, u"CPU –"_s, label},
        FaceCase{"Network", {u"NET"_s, u"↓1.2M"_s, u"↑300K"_s, false, true, false}, u"network"_s, u"↓1.2M"_s, label},
        FaceCase{"Stale", {u"@fw"_s, u"1.23K"_s, std::nullopt, false, true, true}, u"person.2"_s, u"1.23K"_s, label}),
    [](const testing::TestParamInfo<FaceCase> &tested) { return std::string(tested.param.name); });

struct CandidatesCase
{
    const char *name;
    QString reading;
    QStringList candidates;
};

class TrayIconCandidatesTest : public testing::TestWithParam<CandidatesCase>
{ };

TEST_P(TrayIconCandidatesTest, ShortenLongestFirst)
{
    EXPECT_EQ(TrayIcon::candidates(GetParam().reading), GetParam().candidates);
}

INSTANTIATE_TEST_SUITE_P(
    TrayIcon, TrayIconCandidatesTest,
    testing::Values(
        CandidatesCase{"Change", u"+1.23%"_s, {u"+1.23%"_s, u"+1.2%"_s, u"+1%"_s}},
        CandidatesCase{"HalfRoundsUp", u"-0.45%"_s, {u"-0.45%"_s, u"-0.5%"_s, u"-1%"_s}},
        CandidatesCase{"CarryAddsADigit", u"9.96"_s, {u"9.96"_s, u"10.0"_s, u"10"_s}},
        CandidatesCase{"Temperature", u"7.3°C"_s, {u"7.3°C"_s, u"7.3°"_s, u"7°"_s}},
        CandidatesCase{"Count", u"1.23K"_s, {u"1.23K"_s, u"1.2K"_s, u"1K"_s}},
        CandidatesCase{"Whole", u"42%"_s, {u"42%"_s}},
        CandidatesCase{"LastNumberFirstThenTheHigh",
                       u"↑12.5 ↓4.2°C"_s,
                       {u"↑12.5 ↓4.2°C"_s, u"↑12.5 ↓4.2°"_s, u"↑12.5 ↓4°"_s, u"↑13 ↓4°"_s, u"↑13°"_s, u"13°"_s}},
        CandidatesCase{"HighBelowZero", u"↑-3 ↓-12°F"_s, {u"↑-3 ↓-12°F"_s, u"↑-3 ↓-12°"_s, u"↑-3°"_s, u"-3°"_s}},
        CandidatesCase{"SpeedWithoutItsUnit", u"20km/h"_s, {u"20km/h"_s, u"20"_s}},
        CandidatesCase{"RateWithoutItsArrowThenItsLetter", u"↓512K"_s, {u"↓512K"_s, u"512K"_s, u"512"_s}},
        CandidatesCase{"RateRounded", u"↓12.5M"_s, {u"↓12.5M"_s, u"↓13M"_s, u"12.5M"_s, u"13M"_s, u"12.5"_s, u"13"_s}},
        CandidatesCase{
            "DepthWithoutItsUnit", u"0.12in"_s, {u"0.12in"_s, u"0.1in"_s, u"0in"_s, u"0.12"_s, u"0.1"_s, u"0"_s}},
        // A count's letter is part of its number, and a load keeps its word's place.
        CandidatesCase{"CountKeepsItsLetter", u"48.2K"_s, {u"48.2K"_s, u"48K"_s}},
        CandidatesCase{"NoDigits", u"—"_s, {}}, CandidatesCase{"Empty", u""_s, {}}),
    [](const testing::TestParamInfo<CandidatesCase> &tested) { return std::string(tested.param.name); });

struct ShownCase
{
    const char *name;
    QString reading;
    std::optional<QString> shown; // at every tray size
};

class TrayIconShownTest : public testing::TestWithParam<ShownCase>
{ };

// What fits is the first text whose digits reach half the icon, at every size alike; the
// digits drawn then do reach it.
TEST_P(TrayIconShownTest, FitsLargeOrFallsBack)
{
    for (const int size : TrayIcon::traySizes) {
        SCOPED_TRACE(size);
        EXPECT_EQ(TrayIcon::fittedText(GetParam().reading, size), GetParam().shown);
        const TrayIcon::Face face{.reading = GetParam().reading, .color = label, .label = label};
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage image = TrayIcon::image(face, size, ratio);
            EXPECT_EQ(image.size(), QSize(size, size) * ratio);
            if (GetParam().shown)
                EXPECT_GE(inkedRows(image), size * ratio / 2 - 1);
            else
                EXPECT_EQ(maxAlpha(image), 0); // no glyph and no symbol given
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TrayIcon, TrayIconShownTest,
    testing::Values(ShownCase{"TickerChange", u"+2.34%"_s, u"+2.3%"_s},
                    ShownCase{"TickerFall", u"-0.42%"_s, u"-0.4%"_s}, ShownCase{"LargeChange", u"-12.3%"_s, u"-12%"_s},
                    ShownCase{"Profit", u"+$1.23k"_s, u"+$1k"_s}, ShownCase{"Temperature", u"7.3°C"_s, u"7.3°C"_s},
                    ShownCase{"ColdFahrenheit", u"-12.4°F"_s, u"-12°"_s}, ShownCase{"Followers", u"1.23K"_s, u"1.2K"_s},
                    ShownCase{"SmallCount", u"999"_s, u"999"_s}, ShownCase{"Load", u"42%"_s, u"42%"_s},
                    ShownCase{"FullLoad", u"100%"_s, u"100%"_s}, ShownCase{"Uv", u"5"_s, u"5"_s},
                    // A reading too long for the square keeps its first number.
                    ShownCase{"Wind", u"12km/h"_s, u"12"_s}, ShownCase{"FastWind", u"126km/h"_s, u"126"_s},
                    ShownCase{"HighLow", u"↑12 ↓4°C"_s, u"↑12°"_s}, ShownCase{"NetworkRate", u"↓512K"_s, u"512K"_s},
                    // Too long to read at a glance in a square: the glyph shows.
                    ShownCase{"Price", u"$97012"_s, std::nullopt}, ShownCase{"Waiting", u"—"_s, std::nullopt}),
    [](const testing::TestParamInfo<ShownCase> &tested) { return std::string(tested.param.name); });

// A slot as the engine stores its value and builds the line a pin is fed: the weather cell's tag
// as value and its reading beside, a system cell's two readings.
struct EngineSlot
{
    QString what;
    WatchEntry entry;
    SlotValue value;
};

QList<EngineSlot> engineSlots(const QDateTime &now)
{
    const WeatherClient::Reading mild{.tempNow = 21.5,
                                      .feelsLike = 20.0,
                                      .windKmh = 14,
                                      .precipChance = 30,
                                      .tempMax = 25,
                                      .tempMin = 13,
                                      .precipNowMm = 0,
                                      .precipTodayMm = 1.2,
                                      .uvNow = 6,
                                      .uvTodayMax = 8};
    const WeatherClient::Reading harsh{.tempNow = -38.4,
                                       .feelsLike = -47.2,
                                       .windKmh = 188,
                                       .precipChance = 100,
                                       .tempMax = -31.6,
                                       .tempMin = -44.5,
                                       .precipNowMm = 9,
                                       .precipTodayMm = 188.8,
                                       .uvNow = 0,
                                       .uvTodayMax = 11};
    struct Units
    {
        const char *name;
        TemperatureUnit temp;
        WindUnit wind;
        PrecipUnit precip;
    };
    const Units unitSystems[] = {{"metric", TemperatureUnit::Celsius, WindUnit::Kmh, PrecipUnit::Mm},
                                 {"US", TemperatureUnit::Fahrenheit, WindUnit::Mph, PrecipUnit::Inch}};
    QList<EngineSlot> result;
    for (const WeatherMetric metric :
         {WeatherMetric::TempNow, WeatherMetric::TempMinMax, WeatherMetric::FeelsLike, WeatherMetric::PrecipChance,
          WeatherMetric::PrecipDepth, WeatherMetric::Uv, WeatherMetric::Wind}) {
        const WatchEntry entry = WatchEntry::weatherSlot(*WeatherSlot::make(38.7, -9.1, u"LIS"_s, metric));
        for (const Units &units : unitSystems) {
            for (const WeatherClient::Reading &reading : {mild, harsh}) {
                const CellText cell = WeatherClient::cellValue(reading, metric, units.temp, units.wind, units.precip);
                result.append(
                    {u"weather "_s + cell.value + u", "_s + QString::fromUtf8(units.name) + u": "_s + cell.secondary,
                     entry,
                     {cell.value, QString(), now, cell.secondary}});
            }
        }
    }
    const SystemClient::Reading busy{
        .cpuPercent = 100, .ramPercent = 100, .netDownBytesPerSec = 42.5e6, .netUpBytesPerSec = 12e3};
    const SystemClient::Reading calm{.cpuPercent = 3, .ramPercent = 41, .netDownBytesPerSec = 0, .netUpBytesPerSec = 0};
    QList<SystemClient::Reading> readings{busy, calm};
    // Rates of every width, such as an idle desktop's from one second to the next.
    for (const double down : {512.0, 119e3, 999e3, 120e6, 10e3, 1.2e6, 999.9e6})
        readings.append({.cpuPercent = 12, .ramPercent = 50, .netDownBytesPerSec = down, .netUpBytesPerSec = 80e3});
    for (const SystemMetric metric : {SystemMetric::CpuRam, SystemMetric::Network}) {
        for (const SystemClient::Reading &reading : readings) {
            const std::optional<CellText> cell = SystemClient::cellValue(metric, reading);
            if (!cell)
                continue;
            result.append({u"system: "_s + cell->value + u" "_s + cell->secondary,
                           WatchEntry::systemSlot(metric),
                           {cell->value, QString(), now, cell->secondary}});
        }
    }
    return result;
}

// Every pin of a weather or system slot shows a number on the tray, at every size a tray asks
// for, whatever the metric, units and weather: the first reading of its title, or the start of it.
TEST(TrayIconFromTheEngine, EveryNonTickerPinShowsANumber)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const EngineSlot &slot : engineSlots(now)) {
        SCOPED_TRACE(slot.what.toStdString());
        const std::optional<TickerLine> line = EngineLists::nonTickerRow(slot.entry, slot.value, now);
        ASSERT_TRUE(line);
        const PinDecision::TitleParts parts = PinDecision::titleParts(*line);
        const TrayIcon::Face face = TrayIcon::face(parts, PinGlyph::name(slot.entry), label);
        for (const int size : TrayIcon::traySizes) {
            SCOPED_TRACE(size);
            const std::optional<QString> shown = TrayIcon::fittedText(face.reading, size);
            ASSERT_TRUE(shown) << "the glyph shows in place of " << PinTitle::text(parts).toStdString();
            // What shows starts as the title's first reading does: its number, not another's.
            const QString digitsShown = QString(*shown).remove(QRegularExpression(u"[^0-9]"_s));
            const QString digitsOfReading = QString(face.reading).remove(QRegularExpression(u"[^0-9]"_s));
            EXPECT_FALSE(digitsShown.isEmpty());
            if (!shown->contains(u'.') && !face.reading.contains(u'.')) {
                EXPECT_TRUE(digitsOfReading.startsWith(digitsShown)) << shown->toStdString();
            }
        }
    }
}

// The high and low and the wind, as the engine publishes them: the day's high and the speed.
TEST(TrayIconFromTheEngine, HighLowShowsTheHighAndWindItsSpeed)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const WeatherClient::Reading reading{.tempNow = 21.5, .windKmh = 20, .tempMax = 25, .tempMin = 13};
    const auto shown = [&](WeatherMetric metric) {
        const WatchEntry entry = WatchEntry::weatherSlot(*WeatherSlot::make(48.9, 2.4, u"PAR"_s, metric));
        const CellText cell =
            WeatherClient::cellValue(reading, metric, TemperatureUnit::Celsius, WindUnit::Kmh, PrecipUnit::Mm);
        const std::optional<TickerLine> line =
            EngineLists::nonTickerRow(entry, SlotValue{cell.value, QString(), now, cell.secondary}, now);
        const TrayIcon::Face face = TrayIcon::face(PinDecision::titleParts(*line), PinGlyph::name(entry), label);
        return TrayIcon::fittedText(face.reading, 22).value_or(u"(glyph)"_s);
    };
    EXPECT_EQ(shown(WeatherMetric::TempMinMax), u"↑25°"_s);
    EXPECT_EQ(shown(WeatherMetric::Wind), u"20"_s);
}

// The network pin, its rate as the engine publishes it: a number at every tray size, the rate's
// own digits, never the bare glyph, for every rate from nothing to 999.9M. (Three whole digits
// and an arrow once showed the glyph, so that an idle desktop's pin flipped between the two.)
TEST(TrayIconFromTheEngine, EveryNetworkRateShowsANumber)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const WatchEntry entry = WatchEntry::systemSlot(SystemMetric::Network);
    QList<double> rates;
    for (int bytes = 0; bytes < 1'000; ++bytes)
        rates.append(bytes);
    for (int kilobytes = 1; kilobytes < 1'000; ++kilobytes)
        rates.append(kilobytes * 1e3);
    for (int tenths = 10; tenths < 10'000; ++tenths)
        rates.append(tenths * 1e5);
    QSet<QString> seen;
    for (const double rate : rates) {
        const std::optional<CellText> cell = SystemClient::cellValue(
            SystemMetric::Network, {.cpuPercent = 5, .netDownBytesPerSec = rate, .netUpBytesPerSec = 80e3});
        ASSERT_TRUE(cell);
        if (seen.contains(cell->value))
            continue;
        seen.insert(cell->value);
        const std::optional<TickerLine> line =
            EngineLists::nonTickerRow(entry, SlotValue{cell->value, QString(), now, cell->secondary}, now);
        ASSERT_TRUE(line);
        const TrayIcon::Face face = TrayIcon::face(PinDecision::titleParts(*line), PinGlyph::name(entry), label);
        const QString digitsOfRate = QString(face.reading).remove(QRegularExpression(u"[^0-9]"_s));
        for (const int size : TrayIcon::traySizes) {
            const std::optional<QString> shown = TrayIcon::fittedText(face.reading, size);
            ASSERT_TRUE(shown) << "the glyph shows in place of " << face.reading.toStdString() << " at " << size;
            // The rate's own number, rounded at most: "↓999.9M" may read "1000M", never another rate.
            const QString digitsShown = QString(*shown).remove(QRegularExpression(u"[^0-9]"_s));
            ASSERT_FALSE(digitsShown.isEmpty());
            if (!face.reading.contains(u'.')) {
                ASSERT_EQ(digitsShown, digitsOfRate) << face.reading.toStdString() << " at " << size;
            }
        }
    }
    EXPECT_EQ(seen.size(), 1'000 + 999 + 9'990);
}

// The rates an idle desktop flips between, as the engine publishes them, each a number at every
// tray size and scale: what the tray draws holds digits as tall as half the icon.
TEST(TrayIconFromTheEngine, NetworkRatesOfThreeDigitsShowTheirNumber)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const WatchEntry entry = WatchEntry::systemSlot(SystemMetric::Network);
    for (const double rate : {512.0, 119e3, 999e3, 120e6, 10e3, 1.2e6}) {
        const std::optional<CellText> cell = SystemClient::cellValue(
            SystemMetric::Network, {.cpuPercent = 5, .netDownBytesPerSec = rate, .netUpBytesPerSec = 80e3});
        ASSERT_TRUE(cell);
        SCOPED_TRACE(cell->value.toStdString());
        const std::optional<TickerLine> line =
            EngineLists::nonTickerRow(entry, SlotValue{cell->value, QString(), now, cell->secondary}, now);
        ASSERT_TRUE(line);
        const TrayIcon::Face face = TrayIcon::face(PinDecision::titleParts(*line), PinGlyph::name(entry), label);
        const TrayIcon::Face glyphOnly{.glyph = face.glyph, .label = label};
        for (const int size : TrayIcon::traySizes) {
            for (const qreal ratio : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << size << " px at " << ratio);
                const QImage icon = TrayIcon::image(face, size, ratio);
                EXPECT_NE(icon, TrayIcon::image(glyphOnly, size, ratio)) << "the bare glyph";
                EXPECT_GE(inkedRows(icon), size * ratio / 2 - 1);
            }
        }
    }
}

// WCAG's contrast ratio of two opaque colours, from 1 (alike) to 21 (black on white).
double contrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb rgb) {
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TrayCase
{
    const char *name;
    QColor panel;
};

class TrayIconLegibilityTest : public testing::TestWithParam<TrayCase>
{ };

// Every kind of reading on light and dark trays: 15 % or more of what the icon covers
// stands out from the panel by 3:1 or more, whether the reading's own colour does (a white
// reading on a dark tray) or its outline does (on a white tray, where a white reading drawn
// alone has nothing that stands out). A stale reading is dimmed on purpose; it must still be
// seen, at 1.4:1.
TEST_P(TrayIconLegibilityTest, EveryReadingStandsOutFromThePanel)
{
    const QRgb panel = GetParam().panel.rgb();
    for (const Sample &sample : samples) {
        for (const bool stale : {false, true}) {
            PinDecision::TitleParts parts = sample.parts;
            parts.stale = parts.stale || stale;
            const double needed = parts.stale ? 1.4 : 3.0;
            for (const int size : {16, 22, 32}) {
                SCOPED_TRACE(testing::Message() << sample.what << (stale ? ", stale, " : ", ") << size << " px");
                const QImage icon = TrayIcon::image(TrayIcon::face(parts, sample.glyph, label), size);
                QImage shown(icon.size(), QImage::Format_RGB32);
                shown.fill(panel);
                QPainter painter(&shown);
                painter.drawImage(0, 0, icon);
                painter.end();
                int covered = 0;
                int standingOut = 0;
                for (int y = 0; y < icon.height(); ++y) {
                    for (int x = 0; x < icon.width(); ++x) {
                        covered += qAlpha(icon.pixel(x, y)) >= (parts.stale ? 48 : 128) ? 1 : 0;
                        standingOut += contrast(shown.pixel(x, y), panel) >= needed ? 1 : 0;
                    }
                }
                EXPECT_GT(covered, 0);
                EXPECT_GE(standingOut, 0.15 * covered) << standingOut << " of " << covered;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TrayIcon, TrayIconLegibilityTest,
                         testing::Values(TrayCase{"White", QColor(0xff, 0xff, 0xff)},
                                         TrayCase{"LightGrey", QColor(0xdc, 0xdc, 0xdc)},
                                         TrayCase{"DarkGrey", QColor(0x24, 0x24, 0x24)},
                                         TrayCase{"Black", QColor(0x00, 0x00, 0x00)}),
                         [](const testing::TestParamInfo<TrayCase> &tested) { return std::string(tested.param.name); });

TEST(TrayIcon, ReadingInItsColourOutlinedAndDimmedWhenStale)
{
    TrayIcon::Face face = TrayIcon::face({u"BTC"_s, u"$97,012"_s, u"+2.34%"_s, true, true, false}, std::nullopt, label);
    const QImage fresh = TrayIcon::image(face, 22);
    EXPECT_EQ(maxAlpha(fresh), 255);
    EXPECT_GT(opaquePixels(fresh, TickerColors::systemGreen()), 0);
    // A light reading has a dark edge; a dark one a light edge.
    EXPECT_GT(opaquePixels(fresh, Qt::black), 0);
    face.color = QColor(0x20, 0x30, 0x80);
    EXPECT_GT(opaquePixels(TrayIcon::image(face, 22), Qt::white), 0);
    EXPECT_EQ(opaquePixels(TrayIcon::image(face, 22), Qt::black), 0);

    // Stale: the reading at 0.45, its outline a little stronger so that it still reads on a
    // light tray.
    face.color = TickerColors::systemGreen();
    face.stale = true;
    const QImage stale = TrayIcon::image(face, 22);
    EXPECT_NEAR(maxAlpha(stale), 0.6 * 255, 2);
    EXPECT_GT(pixelsOf(stale, QColor::fromRgbF(0.19f, 0.82f, 0.35f, 0.45f), 3), 0);
    EXPECT_EQ(inkedRows(stale, int(96 * 0.45)), inkedRows(fresh));
}

TEST(TrayIcon, WithoutAReadingToShowTheGlyphOrATickersSymbol)
{
    const TrayIcon::Face wind =
        TrayIcon::face({u"London"_s, u"—"_s, std::nullopt, false, true, false}, u"wind"_s, label);
    EXPECT_EQ(TrayIcon::image(wind, 22), TrayIcon::image({.glyph = u"wind"_s, .label = label}, 22));
    EXPECT_GT(maxAlpha(TrayIcon::image(wind, 16)), 200);

    // A ticker has no glyph: before its first line it shows its symbol, dimmed.
    const TrayIcon::Face waiting =
        TrayIcon::face({u"SOL"_s, u"—"_s, std::nullopt, false, true, true}, std::nullopt, label);
    const QImage image = TrayIcon::image(waiting, 22);
    EXPECT_GT(maxAlpha(image), 0);
    EXPECT_LT(maxAlpha(image), 0.61 * 255);
    EXPECT_NE(image, TrayIcon::image({.symbol = u"ETH"_s, .label = label, .stale = true}, 22));
}

// A tray shows one size; the icon draws that one when asked, once, and nothing else.
TEST(TrayIcon, IconDrawsOnlyTheSizesAskedForAndEachOnce)
{
    QList<std::pair<int, qreal>> drawn;
    const auto counting = [&drawn](const TrayIcon::Face &face, int size, qreal ratio) {
        drawn.append({size, ratio});
        return TrayIcon::image(face, size, ratio);
    };
    const QIcon icon = TrayIcon::icon(
        TrayIcon::face({u"SYS"_s, u"CPU 42%"_s, u"RAM 61%"_s, false, true, false}, u"cpu"_s, label), counting);
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(drawn.isEmpty());

    const QPixmap small = icon.pixmap(QSize(22, 22), 1.0);
    EXPECT_EQ(small.size(), QSize(22, 22));
    EXPECT_EQ(
        small.toImage(),
        TrayIcon::image(TrayIcon::face({u"SYS"_s, u"CPU 42%"_s, u"RAM 61%"_s, false, true, false}, u"cpu"_s, label), 22)
            .convertToFormat(small.toImage().format()));
    EXPECT_EQ(drawn, (QList<std::pair<int, qreal>>{{22, 1.0}}));

    // Asked again, directly or by a tray painting its 22 pixels: nothing new is drawn.
    icon.pixmap(QSize(22, 22), 1.0);
    QImage tray(22, 22, QImage::Format_ARGB32_Premultiplied);
    tray.fill(Qt::transparent);
    QPainter painter(&tray);
    icon.paint(&painter, tray.rect());
    painter.end();
    EXPECT_GT(maxAlpha(tray), 200);
    EXPECT_EQ(drawn.size(), 1);

    // A tray at 2× asks for 44 pixels of a 22-point icon: drawn sharp at that ratio.
    const QPixmap sharp = icon.pixmap(QSize(22, 22), 2.0);
    EXPECT_EQ(sharp.size(), QSize(44, 44));
    EXPECT_EQ(drawn, (QList<std::pair<int, qreal>>{{22, 1.0}, {22, 2.0}}));
    EXPECT_EQ(icon.availableSizes().size(), 2);
}

TEST(TrayIcon, Sheet)
{
    const QImage picture = sheet();
    EXPECT_FALSE(picture.isNull());
    const QString path = qEnvironmentVariable("FENNERWHISK_TRAY_ICONS_PICTURE");
    if (!path.isEmpty()) {
        EXPECT_TRUE(picture.save(path));
    }
}

} // namespace
