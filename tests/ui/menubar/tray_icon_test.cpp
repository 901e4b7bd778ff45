// The pins' tray icons: which text each slot shows, how large, the fallback and the dimming.
// FENNERWHISK_TRAY_ICONS_PICTURE=<file.png> also saves the reviewed sheet of icons.
#include "ui/menubar/tray_icon.h"

#include "ui/components/ticker_colors.h"
#include "ui/menubar/pin_title.h"
#include "ui/menubar/symbol_icon.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>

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
    {"Weather, wind (too long)", {u"London"_s, u"12km/h"_s, std::nullopt, false, true, false}, u"wind"_s},
    {"Waiting for data", {u"SOL"_s, u"—"_s, std::nullopt, false, true, true}, std::nullopt},
};

// Each sample fresh and stale, at 16, 22 and 32 points: as drawn, then enlarged with sharp
// pixels, on a dark tray.
QImage sheet()
{
    constexpr int zoom = 4;
    constexpr int sizes[] = {16, 22, 32};
    constexpr int labelWidth = 300;
    constexpr int rowHeight = 32 * zoom + 24;
    constexpr int gap = 12;
    int groupWidth = 0;
    for (const int size : sizes)
        groupWidth += size + gap + size * zoom + 2 * gap;
    const int headerHeight = 40;
    QImage picture(labelWidth + 2 * groupWidth + gap, headerHeight + rowHeight * int(samples.size()),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x26, 0x28, 0x2c));
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(0xdd, 0xdd, 0xdd));
    for (int group = 0; group < 2; ++group) {
        int x = labelWidth + group * groupWidth;
        painter.drawText(QRect(x, 8, groupWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         group == 0 ? u"fresh: 16, 22, 32 px (1:1 and ×4)"_s : u"stale"_s);
    }
    for (int row = 0; row < samples.size(); ++row) {
        const Sample &sample = samples.at(row);
        const int top = headerHeight + row * rowHeight;
        painter.setPen(QColor(0xdd, 0xdd, 0xdd));
        painter.drawText(QRect(gap, top, labelWidth - gap, rowHeight / 2), Qt::AlignLeft | Qt::AlignBottom,
                         QString::fromUtf8(sample.what));
        painter.setPen(QColor(0x99, 0x99, 0x99));
        painter.drawText(QRect(gap, top + rowHeight / 2, labelWidth - gap, rowHeight / 2), Qt::AlignLeft | Qt::AlignTop,
                         u"tooltip: "_s + PinTitle::text(sample.parts));
        for (int group = 0; group < 2; ++group) {
            PinDecision::TitleParts parts = sample.parts;
            parts.stale = parts.stale || group == 1;
            const TrayIcon::Face face = TrayIcon::face(parts, sample.glyph, label);
            int x = labelWidth + group * groupWidth;
            for (const int size : sizes) {
                const QImage icon = TrayIcon::image(face, size);
                const int middle = top + (rowHeight - 32 * zoom) / 2 + 16 * zoom;
                painter.drawImage(x, middle - size / 2, icon);
                x += size + gap;
                painter.drawImage(QRect(x, middle - size * zoom / 2, size * zoom, size * zoom), icon);
                x += size * zoom + 2 * gap;
            }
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

// The colour of the most opaque pixel, unpremultiplied.
QColor inkColor(const QImage &image)
{
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    QRgb best = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (qAlpha(plain.pixel(x, y)) > qAlpha(best))
                best = plain.pixel(x, y);
    return QColor(qRed(best), qGreen(best), qBlue(best));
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
    testing::Values(CandidatesCase{"Change", u"+1.23%"_s, {u"+1.23%"_s, u"+1.2%"_s, u"+1%"_s}},
                    CandidatesCase{"HalfRoundsUp", u"-0.45%"_s, {u"-0.45%"_s, u"-0.5%"_s, u"-1%"_s}},
                    CandidatesCase{"CarryAddsADigit", u"9.96"_s, {u"9.96"_s, u"10.0"_s, u"10"_s}},
                    CandidatesCase{"Temperature", u"7.3°C"_s, {u"7.3°C"_s, u"7.3°"_s, u"7°"_s}},
                    CandidatesCase{"Count", u"1.23K"_s, {u"1.23K"_s, u"1.2K"_s, u"1K"_s}},
                    CandidatesCase{"Whole", u"42%"_s, {u"42%"_s}},
                    CandidatesCase{"LastNumberFirst",
                                   u"↑12.5 ↓4.2°C"_s,
                                   {u"↑12.5 ↓4.2°C"_s, u"↑12.5 ↓4.2°"_s, u"↑12.5 ↓4°"_s, u"↑13 ↓4°"_s}},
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
                    // Too long to read at a glance in a square: the glyph shows.
                    ShownCase{"Wind", u"12km/h"_s, std::nullopt}, ShownCase{"HighLow", u"↑12 ↓4°C"_s, std::nullopt},
                    ShownCase{"Price", u"$97012"_s, std::nullopt}, ShownCase{"Waiting", u"—"_s, std::nullopt}),
    [](const testing::TestParamInfo<ShownCase> &tested) { return std::string(tested.param.name); });

TEST(TrayIcon, ReadingInItsColourAndDimmedWhenStale)
{
    TrayIcon::Face face = TrayIcon::face({u"BTC"_s, u"$97,012"_s, u"+2.34%"_s, true, true, false}, std::nullopt, label);
    const QImage fresh = TrayIcon::image(face, 22);
    EXPECT_EQ(maxAlpha(fresh), 255);
    EXPECT_EQ(inkColor(fresh), TickerColors::systemGreen());

    face.stale = true;
    const QImage stale = TrayIcon::image(face, 22);
    EXPECT_NEAR(maxAlpha(stale), 0.45 * 255, 2);
    EXPECT_EQ(inkedRows(stale, int(96 * 0.45)), inkedRows(fresh));
}

TEST(TrayIcon, TooLongShowsTheGlyphOrATickersSymbol)
{
    const TrayIcon::Face wind =
        TrayIcon::face({u"London"_s, u"12km/h"_s, std::nullopt, false, true, false}, u"wind"_s, label);
    EXPECT_EQ(TrayIcon::image(wind, 22), TrayIcon::image({.glyph = u"wind"_s, .label = label}, 22));
    EXPECT_GT(maxAlpha(TrayIcon::image(wind, 16)), 200);

    // A ticker has no glyph: before its first line it shows its symbol, dimmed.
    const TrayIcon::Face waiting =
        TrayIcon::face({u"SOL"_s, u"—"_s, std::nullopt, false, true, true}, std::nullopt, label);
    const QImage image = TrayIcon::image(waiting, 22);
    EXPECT_GT(maxAlpha(image), 0);
    EXPECT_LT(maxAlpha(image), 0.46 * 255);
    EXPECT_NE(image, TrayIcon::image({.symbol = u"ETH"_s, .label = label, .stale = true}, 22));
}

TEST(TrayIcon, IconHoldsEveryTraySizeSquare)
{
    const QIcon icon =
        TrayIcon::icon(TrayIcon::face({u"SYS"_s, u"CPU 42%"_s, u"RAM 61%"_s, false, true, false}, u"cpu"_s, label));
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {44, 44}, {48, 48}, {64, 64}}));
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
