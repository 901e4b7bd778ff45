// The ticker flank: its two forms painted offscreen and probed pixel by pixel, the page timer
// over a fake clock, frames only while a marquee moves on screen, a planned flank and the click.
#include "ui/strips/ticker_strip.h"

#include "core/engine/engine_lists.h"
#include "core/engine/slot_values.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/components/ticker_colors.h"

#include "strip_test_env.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr double notchInset = TickerStrip::defaultNotchInset;
constexpr double outerInset = TickerStrip::defaultOuterInset;

TickerLine line(const QString &symbol, const QString &price, const QString &pct, bool up = true, bool stale = false)
{
    return TickerLine(
        TickerLine::Fields{.symbol = symbol, .priceText = price, .pctText = pct, .isUp = up, .isStale = stale});
}

QList<TickerLine> lines(int count)
{
    QList<TickerLine> result;
    for (int i = 0; i < count; ++i)
        result.append(line(u"T%1"_s.arg(i), u"%1.00"_s.arg(100 + i), u"+0.%1"_s.arg(i)));
    return result;
}

FlankLayout flank(double width, double height = 32, NotchEdge edge = NotchEdge::Trailing)
{
    return FlankLayout{width, height, edge, 12, true};
}

// What a paint left on black: where, how bright, in logical points.
struct Ink
{
    QImage image;
    double scale = 1;

    static bool lit(QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 24; }

    // Lit pixels between x0 and x1 (points), over the whole height.
    int countIn(double x0, double x1) const
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = int(x0 * scale); x < std::min(int(x1 * scale), image.width()); ++x)
                count += lit(image.pixel(x, y)) ? 1 : 0;
        }
        return count;
    }
    // The lit area's bounds in points; empty when nothing is lit.
    QRectF bounds() const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (lit(image.pixel(x, y)))
                    box |= QRect(x, y, 1, 1);
            }
        }
        return QRectF(box.x() / scale, box.y() / scale, box.width() / scale, box.height() / scale);
    }
    qint64 brightness() const
    {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                sum += qRed(pixel) + qGreen(pixel) + qBlue(pixel);
            }
        }
        return sum;
    }
    // Some pixel close to `color` in hue, strongly saturated and bright.
    bool showsHue(const QColor &color) const
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = QColor::fromRgb(image.pixel(x, y));
                if (pixel.valueF() > 0.6 && pixel.hsvSaturationF() > 0.5 &&
                    std::abs(pixel.hsvHueF() - color.hsvHueF()) < 0.03)
                    return true;
            }
        }
        return false;
    }
};

Ink render(TickerStrip &strip, double scale)
{
    const FlankLayout &size = strip.layout();
    QImage image(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    QPainter painter(&image);
    strip.paint(painter, QRectF(0, 0, size.width, size.height));
    painter.end();
    return Ink{image, scale};
}

// One cell drawn on its own, its left edge at `left`, into an image 30 points high.
Ink renderCell(const TickerCellContent &content, const TickerCellFonts &fonts, double left, int width = 400)
{
    QImage image(width, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    TickerCell::draw(painter, QPointF(left, 0), content, fonts);
    painter.end();
    return Ink{image, 1};
}

class TickerStripTest : public testing::Test
{
protected:
    StripTestEnv env;

    // Delivers settings changes, which reach the strip through the event loop.
    static void settle() { QCoreApplication::processEvents(); }
};

struct PaintCase
{
    TickerDisplayMode mode;
    NotchEdge edge;
    double scale;
};

class TickerStripPaintTest : public TickerStripTest, public testing::WithParamInterface<PaintCase>
{ };

TEST_P(TickerStripPaintTest, TextStandsOnTheOuterSideAndLeavesTheNotchInsetEmpty)
{
    const PaintCase &c = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), c.mode);
    TickerStrip strip(env.context());
    strip.setLayout(flank(420, 32, c.edge));
    strip.setLines(lines(3));
    strip.setShown(true);

    const Ink ink = render(strip, c.scale);
    const QRectF bounds = ink.bounds();
    ASSERT_FALSE(bounds.isEmpty());
    if (c.edge == NotchEdge::Trailing) {
        EXPECT_EQ(ink.countIn(420 - notchInset, 420), 0);
        EXPECT_GE(bounds.left(), outerInset - 1);
        EXPECT_LT(bounds.left(), outerInset + 30) << "the content sits against the outer edge";
    } else {
        EXPECT_EQ(ink.countIn(0, notchInset), 0);
        EXPECT_LE(bounds.right(), 420 - outerInset + 1);
        EXPECT_GT(bounds.right(), 420 - outerInset - 30) << "the content sits against the outer edge";
    }
    EXPECT_GE(bounds.top(), 0);
    EXPECT_LE(bounds.bottom(), 32);
}

INSTANTIATE_TEST_SUITE_P(Forms, TickerStripPaintTest,
                         testing::Values(PaintCase{TickerDisplayMode::Paged, NotchEdge::Trailing, 1},
                                         PaintCase{TickerDisplayMode::Paged, NotchEdge::Trailing, 2},
                                         PaintCase{TickerDisplayMode::Paged, NotchEdge::Leading, 1},
                                         PaintCase{TickerDisplayMode::Paged, NotchEdge::Leading, 2},
                                         PaintCase{TickerDisplayMode::Marquee, NotchEdge::Trailing, 1},
                                         PaintCase{TickerDisplayMode::Marquee, NotchEdge::Trailing, 2},
                                         PaintCase{TickerDisplayMode::Marquee, NotchEdge::Leading, 1},
                                         PaintCase{TickerDisplayMode::Marquee, NotchEdge::Leading, 2}));

TEST_F(TickerStripTest, PagesFitTheContentAreaAtWholePixelSizes)
{
    // Half-point sizes would be drawn a little larger than laid out; the page must still clear
    // the notch inset.
    for (const double height : {24.0, 32.0, 37.0, 44.0}) {
        for (double width = 120; width <= 640; width += 20) {
            TickerStrip strip(env.context());
            strip.setLayout(flank(width, height));
            strip.setLines(lines(5));
            const double size = strip.cellFontSize();
            EXPECT_EQ(size, std::floor(size));
            EXPECT_LE(size, strip.gridChoice().fontSize);
            const QList<QRectF> cells = strip.pageCellRects(QRectF(0, 0, width, height));
            ASSERT_FALSE(cells.isEmpty());
            const double available = TickerGrid::availableWidth(width, notchInset, outerInset);
            if (size > TickerGrid::fallbackFontFloor) {
                double right = 0;
                for (const QRectF &cell : cells)
                    right = std::max(right, cell.right());
                EXPECT_LE(right, outerInset + available + 1e-9) << width << " × " << height;
            }
        }
    }
}

class TickerStripStaleTest : public TickerStripTest, public testing::WithParamInterface<TickerDisplayMode>
{ };

TEST_P(TickerStripStaleTest, AStaleCellIsDrawnAtReducedOpacity)
{
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), GetParam());
    const auto brightness = [this](bool stale) {
        TickerStrip strip(env.context());
        strip.setLayout(flank(300));
        strip.setLines({line(u"BTC"_s, u"97,000"_s, u"+1.20"_s, true, stale)});
        return render(strip, 2).brightness();
    };
    const double fresh = double(brightness(false));
    ASSERT_GT(fresh, 0);
    EXPECT_NEAR(double(brightness(true)) / fresh, 0.45, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Forms, TickerStripStaleTest,
                         testing::Values(TickerDisplayMode::Paged, TickerDisplayMode::Marquee));

// A ticker before its first price, as the engine publishes it: a dash for the price and a
// change without a number. Drawn fresh here, so that a colour would show at full strength.
TickerLine withoutPrice(const QString &symbol)
{
    return TickerLine(TickerLine::Fields{.symbol = symbol,
                                         .priceText = u"\u2014"_s,
                                         .isUp = true,
                                         .pnlIsUp = true,
                                         .secondaryText = u"%"_s,
                                         .colorSemantic = ColorSemantic::UpGood});
}

class TickerStripOfflineTest : public TickerStripTest, public testing::WithParamInterface<TickerDisplayMode>
{ };

TEST_P(TickerStripOfflineTest, AMissingChangeShowsNoSignAndNoColour)
{
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), GetParam());
    TickerStrip strip(env.context());
    strip.setLayout(flank(300));
    strip.setLines({withoutPrice(u"GOLD"_s)});
    const Ink ink = render(strip, 2);
    EXPECT_FALSE(ink.showsHue(TickerColors::systemGreen()));
    EXPECT_FALSE(ink.showsHue(TickerColors::systemRed()));
    ASSERT_FALSE(ink.bounds().isEmpty()) << "the symbol and the dash show";

    if (GetParam() == TickerDisplayMode::Paged) {
        // The change's column stays, empty.
        const QList<QRectF> cells = strip.pageCellRects(QRectF(0, 0, 300, 32));
        ASSERT_EQ(cells.size(), 1);
        const double secondary = strip.columnWidths().secondary;
        ASSERT_GT(secondary, 0);
        EXPECT_EQ(ink.countIn(cells[0].right() - secondary, cells[0].right() + 1), 0);
    } else {
        // The cell is the symbol and the value only.
        const TickerCellFonts fonts(TickerGrid::marqueeFontSize(32));
        const double expected =
            std::ceil(fonts.name().width(u"GOLD"_s) + TickerGrid::fieldSpacing + fonts.value().width(u"$\u2014"_s));
        ASSERT_EQ(strip.marqueeRow().itemWidths().size(), 1);
        EXPECT_DOUBLE_EQ(strip.marqueeRow().itemWidths()[0], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, TickerStripOfflineTest,
                         testing::Values(TickerDisplayMode::Paged, TickerDisplayMode::Marquee),
                         [](const testing::TestParamInfo<TickerDisplayMode> &param) {
                             return std::string(param.param == TickerDisplayMode::Paged ? "Paged" : "Marquee");
                         });

TEST_F(TickerStripTest, TheDirectionShowsInTheSecondaryColour)
{
    TickerStrip up(env.context());
    up.setLayout(flank(300));
    up.setLines({line(u"BTC"_s, u"97,000"_s, u"+1.20"_s, true)});
    const Ink rising = render(up, 2);
    EXPECT_TRUE(rising.showsHue(TickerColors::systemGreen()));
    EXPECT_FALSE(rising.showsHue(TickerColors::systemRed()));

    TickerStrip down(env.context());
    down.setLayout(flank(300));
    down.setLines({line(u"BTC"_s, u"97,000"_s, u"-1.20"_s, false)});
    const Ink falling = render(down, 1);
    EXPECT_TRUE(falling.showsHue(TickerColors::systemRed()));
    EXPECT_FALSE(falling.showsHue(TickerColors::systemGreen()));
}

TEST_F(TickerStripTest, WithoutLinesADashStandsAtTheOuterEdge)
{
    for (const double scale : {1.0, 2.0}) {
        TickerStrip strip(env.context());
        strip.setLayout(flank(300));
        const Ink ink = render(strip, scale);
        const QRectF bounds = ink.bounds();
        ASSERT_FALSE(bounds.isEmpty()) << scale;
        EXPECT_GE(bounds.left(), outerInset - 1);
        EXPECT_LT(bounds.right(), outerInset + 16);
        // Grey, never brighter than #8E8E93.
        for (int y = 0; y < ink.image.height(); ++y) {
            for (int x = 0; x < ink.image.width(); ++x) {
                const QRgb pixel = ink.image.pixel(x, y);
                EXPECT_LE(qRed(pixel), 0x8E + 1);
                EXPECT_LE(qBlue(pixel), 0x93 + 1);
                EXPECT_LE(std::abs(qRed(pixel) - qGreen(pixel)), 2);
            }
        }
    }
}

// The flank beside the default island of a 1920 × 1080 monitor.
constexpr double fullHdFlank = 186.8;

// The symbols of the default watchlist, with prices of their size.
QList<TickerLine> defaultWatchlist()
{
    return {line(u"BTC"_s, u"97,123"_s, u"+1.24"_s),   line(u"SPX"_s, u"6,012.5"_s, u"-0.31"_s),
            line(u"NDX"_s, u"21,345"_s, u"+0.85"_s),   line(u"CL"_s, u"71.20"_s, u"-2.10"_s),
            line(u"NG"_s, u"3.452"_s, u"+4.02"_s),     line(u"NVDA"_s, u"135.20"_s, u"+3.33"_s),
            line(u"GOLD"_s, u"2,650.1"_s, u"+0.12"_s), line(u"VIX"_s, u"14.20"_s, u"-5.60"_s)};
}

// A weather slot as the engine publishes it: the metric's tag as value, its reading beside.
TickerLine weather(const QString &label)
{
    return TickerLine(TickerLine::Fields{
        .symbol = label, .priceText = u"TEMP"_s, .kind = SlotKind::Weather, .secondaryText = u"12.5°C"_s});
}

struct CrowdedCase
{
    const char *name;
    std::optional<TickerLine> first; // put before the default watchlist
    qint64 compactCount;
    bool elided = true; // the first line's symbol is too long for the page and is elided
};

void PrintTo(const CrowdedCase &c, std::ostream *os)
{
    *os << c.name;
}

class TickerStripCrowdedTest : public TickerStripTest, public testing::WithParamInterface<CrowdedCase>
{ };

// A long name or a larger page size never costs a cell its value, nor the change where the
// default page shows it: a name too wide for its share is elided instead.
TEST_P(TickerStripCrowdedTest, EveryCellKeepsItsValueAndTheDefaultsChange)
{
    TickerStrip standard(env.context());
    standard.setLayout(flank(fullHdFlank));
    standard.setLines(defaultWatchlist());
    const int defaultShown = standard.gridChoice().shown;
    const bool defaultChange = standard.columnWidths().showsSecondary();
    ASSERT_EQ(defaultShown, 2);
    ASSERT_TRUE(defaultChange);

    const CrowdedCase &c = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), c.compactCount);
    QList<TickerLine> crowded = defaultWatchlist();
    if (c.first)
        crowded.prepend(*c.first);
    TickerStrip strip(env.context());
    strip.setLayout(flank(fullHdFlank));
    strip.setLines(crowded);
    strip.setShown(true);

    EXPECT_GE(strip.gridChoice().shown, defaultShown);
    const TickerGrid::FieldWidths columns = strip.columnWidths();
    EXPECT_TRUE(columns.showsValue());
    EXPECT_EQ(columns.showsSecondary(), defaultChange);
    EXPECT_GE(strip.cellFontSize(), TickerGrid::minimumFontSize);

    // Every value fits its column, and the page fits the flank.
    const TickerCellFonts fonts(strip.cellFontSize());
    for (const TickerLine &each : crowded)
        EXPECT_LE(fonts.value().width(each.valueText()), columns.value + 1e-9) << each.valueText().toStdString();
    const QRectF frame(0, 0, fullHdFlank, 32);
    const QList<QRectF> cells = strip.pageCellRects(frame);
    ASSERT_FALSE(cells.isEmpty());
    for (const QRectF &cell : cells)
        EXPECT_LE(cell.right(), outerInset + TickerGrid::availableWidth(fullHdFlank, notchInset, outerInset) + 1e-9);
    if (c.first && c.elided) {
        EXPECT_LT(columns.name, fonts.name().width(c.first->symbol())) << "the long name is elided";
    } else if (c.first) {
        EXPECT_GE(columns.name, fonts.name().width(c.first->symbol())) << "the name stays whole";
    }
    // A weather cell shows its reading.
    for (const TickerCellContent &cell : strip.cellContents()) {
        if (cell.value == u"TEMP"_s) {
            EXPECT_EQ(cell.secondary, u"12.5°C"_s) << cell.symbol.toStdString();
        }
    }

    // The first cell shows its symbol's beginning and its value.
    const Ink ink = render(strip, 2);
    const QRectF first = cells.first();
    const double valueLeft = first.left() + columns.name + TickerGrid::fieldSpacing;
    EXPECT_GT(ink.countIn(first.left(), first.left() + columns.name / 2), 0);
    EXPECT_GT(ink.countIn(valueLeft, valueLeft + columns.value), 0);
    EXPECT_EQ(ink.countIn(0, first.left() - 1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FullHd, TickerStripCrowdedTest,
    testing::Values(CrowdedCase{"WeatherLabelOf36Characters", weather(u"SAINT-REMY-DE-PROVENCE TEMP AND RAIN"_s), 2},
                    // Beside the change the weather cell's value column holds only its tag: room
                    // enough for a label of ten characters.
                    CrowdedCase{"WeatherLabelOf10Characters", weather(u"PARIS TEMP"_s), 2, false},
                    CrowdedCase{"OptionContractOf19Characters", line(u"AAPL250117C00150000"_s, u"12.35"_s, u"-4.10"_s),
                                2},
                    CrowdedCase{"ThreePerPage", std::nullopt, 3}, CrowdedCase{"SixPerPage", std::nullopt, 6}),
    [](const testing::TestParamInfo<CrowdedCase> &param) { return std::string(param.param.name); });

TEST_F(TickerStripTest, ASymbolWiderThanItsColumnShowsItsBeginningElided)
{
    const TickerCellFonts fonts(14);
    const QString symbol = u"AAPL250117C00150000"_s;
    TickerGrid::FieldWidths columns{fonts.name().width(u"AAPL"_s), fonts.value().width(u"$12.35"_s), 0,
                                    TickerGrid::CellParts::SymbolAndValue};
    TickerCellContent content{symbol, u"$12.35"_s, std::nullopt, Qt::white, Qt::white, 14, AppFont::chosen(), columns};
    const Ink ink = renderCell(content, fonts, 200);
    EXPECT_EQ(ink.countIn(0, 199), 0) << "nothing of the symbol stands before its column";
    EXPECT_GT(ink.countIn(200, 200 + columns.name), 0);
    EXPECT_GT(ink.countIn(200 + columns.name + TickerGrid::fieldSpacing, 400), 0);
}

struct ReadingCase
{
    const char *name;
    TickerLine line;
    std::optional<TickerGrid::CellParts> parts; // none: the marquee, each cell its own widths
    QString value;
    std::optional<QString> secondary;
    bool readingColour = false; // the value is drawn in the reading's colour
};

void PrintTo(const ReadingCase &c, std::ostream *os)
{
    *os << c.name;
}

class TickerCellReadingTest : public TickerStripTest, public testing::WithParamInterface<ReadingCase>
{ };

// Without its secondary column a weather cell would show only the tag of its metric: its
// reading stands in the value's place. Every other cell keeps its value.
TEST_P(TickerCellReadingTest, ACellWithoutItsSecondaryColumnKeepsItsReading)
{
    const ReadingCase &c = GetParam();
    std::optional<TickerGrid::FieldWidths> columns;
    if (c.parts)
        columns = TickerGrid::FieldWidths{30, 45, 25, *c.parts};
    const TickerCellContent content = TickerCellContent::of(c.line, 14, columns);
    EXPECT_EQ(content.value, c.value);
    EXPECT_EQ(content.secondary, c.secondary);
    EXPECT_EQ(content.valueColor,
              c.readingColour ? TickerColors::secondaryColor(c.line) : TickerColors::valueColor(c.line));
}

TickerLine slotLine(SlotKind kind, const QString &value, std::optional<QString> secondary,
                    SlotTintLevel secondaryLevel = SlotTintLevel::Normal)
{
    return TickerLine(TickerLine::Fields{.symbol = u"SLOT"_s,
                                         .priceText = value,
                                         .kind = kind,
                                         .secondaryText = secondary,
                                         .secondaryLevel = secondaryLevel});
}

// A social slot's line as the engine makes it from a count and the server's noun for it.
TickerLine social(const QString &noun)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return *EngineLists::nonTickerRow(WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, u"GH"_s}),
                                      SlotValues::social({48'213, noun}, now), now);
}

using Parts = TickerGrid::CellParts;

// Whatever the count server calls what it counts, the noun stays in its column: a noun wider than
// the column shows its beginning, elided, and the count beside it.
TEST_F(TickerStripTest, ANounWiderThanItsColumnShowsItsBeginningElided)
{
    const TickerCellFonts fonts(14);
    const TickerLine line = social(u"people who starred my repo"_s);
    const TickerGrid::FieldWidths columns = TickerGrid::cellFieldWidths({line}, 14);
    ASSERT_LT(columns.valueColumn(), fonts.value().width(line.valueText()));
    const TickerCellContent content = TickerCellContent::of(line, 14, columns);
    ASSERT_EQ(content.value, line.valueText());
    const Ink ink = renderCell(content, fonts, 100);
    const double valueLeft = 100 + columns.name + TickerGrid::fieldSpacing;
    EXPECT_EQ(ink.countIn(0, 99), 0);
    EXPECT_EQ(ink.countIn(100 + columns.name + 1, valueLeft - 1), 0) << "the noun leaves its column";
    EXPECT_GT(ink.countIn(valueLeft, valueLeft + columns.valueColumn()), 0);
    EXPECT_GT(ink.countIn(valueLeft + columns.valueColumn() + TickerGrid::fieldSpacing, 400), 0) << "the count";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TickerCellReadingTest,
    testing::Values(
        ReadingCase{"WeatherWithItsSecondary", weather(u"PAR"_s), Parts::All, u"TEMP"_s, u"12.5°C"_s},
        ReadingCase{"WeatherWithoutItsSecondary", weather(u"PAR"_s), Parts::SymbolAndValue, u"12.5°C"_s, std::nullopt,
                    true},
        // A hot reading keeps its tint where it stands.
        ReadingCase{"HotWeatherWithoutItsSecondary",
                    slotLine(SlotKind::Weather, u"TEMP"_s, u"38.0°C"_s, SlotTintLevel::High), Parts::SymbolAndValue,
                    u"38.0°C"_s, std::nullopt, true},
        ReadingCase{"WeatherBeforeItsReading", slotLine(SlotKind::Weather, u"—"_s, std::nullopt), Parts::SymbolAndValue,
                    u"—"_s, std::nullopt},
        ReadingCase{"WeatherInTheMarquee", weather(u"PAR"_s), std::nullopt, u"TEMP"_s, u"12.5°C"_s},
        ReadingCase{"SystemKeepsItsFirstReading", slotLine(SlotKind::System, u"CPU 12%"_s, u"RAM 40%"_s),
                    Parts::SymbolAndValue, u"CPU 12%"_s, u"RAM 40%"_s},
        ReadingCase{"NetworkKeepsItsFirstReading", slotLine(SlotKind::System, u"↓1.2M"_s, u"↑80K"_s),
                    Parts::SymbolAndValue, u"↓1.2M"_s, u"↑80K"_s},
        // A social slot names what it counts, its count beside: the count takes the
        // noun's place, as a weather reading does. A count without a noun stays.
        ReadingCase{"SocialWithItsSecondary", social(u"stars"_s), Parts::All, u"STARS"_s, u"48.2K"_s},
        ReadingCase{"SocialKeepsItsCount", social(u"stars"_s), Parts::SymbolAndValue, u"48.2K"_s, std::nullopt, true},
        ReadingCase{"SocialCountAloneKeepsIt", social(QString()), Parts::SymbolAndValue, u"48.2K"_s, std::nullopt},
        ReadingCase{"TickerKeepsItsPrice", line(u"BTC"_s, u"97,123"_s, u"+1.24"_s), Parts::SymbolAndValue, u"$97,123"_s,
                    u"+1.24%"_s}),
    [](const testing::TestParamInfo<ReadingCase> &param) { return std::string(param.param.name); });

// The widths at which the toolkit's own elision ends `text` in a space and an ellipsis.
QList<double> widthsCutAtASpace(const StripFont &font, const QString &text)
{
    QList<double> widths;
    for (double width = 1; width < font.width(text); width += 0.25) {
        const QString cut = font.metrics().elidedText(text, Qt::ElideRight, width);
        if (cut.size() > 1 && cut.endsWith(QChar(0x2026)) && cut.at(cut.size() - 2).isSpace())
            widths.append(width);
    }
    return widths;
}

class TickerCellElideTest : public TickerStripTest, public testing::WithParamInterface<const char *>
{ };

// At every width a shortened symbol is its beginning, ends with the ellipsis right after its last
// letter kept, and fits; a symbol that fits stays whole.
TEST_P(TickerCellElideTest, LeavesNoSpaceBeforeTheEllipsis)
{
    const QString symbol = QString::fromUtf8(GetParam());
    const TickerCellFonts fonts(14);
    const StripFont &font = fonts.name();
    ASSERT_FALSE(widthsCutAtASpace(font, symbol).isEmpty()) << "no width cuts the symbol at a space";
    for (double width = 1; width < font.width(symbol) + 2; width += 0.25) {
        const QString shown = TickerCell::elided(font, symbol, width);
        if (width >= font.width(symbol)) {
            EXPECT_EQ(shown, symbol) << width;
            continue;
        }
        if (shown.isEmpty())
            continue; // narrower than the ellipsis itself
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << width;
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(symbol.startsWith(kept)) << width;
        EXPECT_FALSE(!kept.isEmpty() && kept.back().isSpace()) << width << ": " << shown.toStdString();
        // Within the toolkit's rounding of text widths.
        EXPECT_LE(font.width(shown), width + 0.25) << width;
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, TickerCellElideTest,
                         testing::Values("PARIS TEMP", "PARIS  TEMP", "SAINT-REMY-DE-PROVENCE TEMP AND RAIN",
                                         "A B C D E F"));

// The cell draws the shortened symbol: cut where the toolkit would leave "PARIS …", it shows the
// same pixels as "PARIS…".
TEST_F(TickerStripTest, ACellCutAtASpaceDrawsTheEllipsisAfterTheLastLetter)
{
    const TickerCellFonts fonts(14);
    const QList<double> widths = widthsCutAtASpace(fonts.name(), u"PARIS TEMP"_s);
    ASSERT_FALSE(widths.isEmpty());
    const TickerGrid::FieldWidths columns{widths.first(), fonts.value().width(u"12.5°C"_s), 0,
                                          TickerGrid::CellParts::SymbolAndValue};
    ASSERT_EQ(fonts.name().metrics().elidedText(u"PARIS TEMP"_s, Qt::ElideRight, columns.name), u"PARIS …"_s);
    const auto draw = [&](const QString &symbol) {
        const TickerCellContent content{symbol,    u"12.5°C"_s, std::nullopt,      Qt::white,
                                        Qt::white, 14,          AppFont::chosen(), columns};
        return renderCell(content, fonts, 10, 300).image;
    };
    EXPECT_EQ(draw(u"PARIS TEMP"_s), draw(u"PARIS…"_s));
    EXPECT_NE(draw(u"PARIS TEMP"_s), draw(u"PARIS …"_s));
}

TEST_F(TickerStripTest, SevenLinesTwoPerPageTurnThroughFourBalancedPages)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(600));
    strip.setLines(lines(7));
    strip.setShown(true);
    ASSERT_EQ(strip.gridChoice().shown, 2);
    EXPECT_EQ(strip.pageSize(), 2);
    EXPECT_EQ(strip.pagePool(), 7);
    EXPECT_TRUE(strip.isPageTimerRunning());

    QSignalSpy repaints(&strip, &TickerStrip::updateRequested);
    const QRectF frame(0, 0, 600, 32);
    QList<int> pageLengths;
    QList<int> pages;
    for (int turn = 0; turn < 5; ++turn) {
        pages.append(strip.currentPage());
        pageLengths.append(int(strip.pageCellRects(frame).size()));
        env.wall.advance(10s);
    }
    EXPECT_EQ(pages, QList<int>({0, 1, 2, 3, 0}));
    EXPECT_EQ(pageLengths, QList<int>({2, 2, 2, 1, 2}));
    EXPECT_EQ(repaints.size(), 5);
}

TEST_F(TickerStripTest, APageIntervalBelowOneSecondTurnsEverySecond)
{
    Prefs::setValue(SettingsKeys::fennerwhiskPageInterval(), 0.2);
    TickerStrip strip(env.context());
    strip.setLayout(flank(600));
    strip.setLines(lines(4));
    strip.setShown(true);
    env.wall.advance(999ms);
    EXPECT_EQ(strip.currentPage(), 0);
    env.wall.advance(1ms);
    EXPECT_EQ(strip.currentPage(), 1);
}

TEST_F(TickerStripTest, AnIntervalThatIsNotANumberTurnsEverySecond)
{
    Prefs::setValue(SettingsKeys::fennerwhiskPageInterval(), std::numeric_limits<double>::quiet_NaN());
    TickerStrip strip(env.context());
    strip.setLayout(flank(600));
    strip.setLines(lines(4));
    strip.setShown(true);
    env.wall.advance(1s);
    EXPECT_EQ(strip.currentPage(), 1);

    // Reading it again after another setting changed is no change of interval.
    Prefs::setValue(SettingsKeys::fennerwhiskMarqueeSpeed(), 25.0);
    settle();
    EXPECT_EQ(strip.currentPage(), 1);
}

TEST_F(TickerStripTest, TheSameLinesAgainChangeNothing)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(600));
    strip.setLines(lines(7));
    strip.setShown(true);
    env.wall.advance(10s);
    QSignalSpy repaints(&strip, &TickerStrip::updateRequested);
    strip.setLines(lines(7));
    EXPECT_EQ(repaints.size(), 0);
    EXPECT_EQ(strip.currentPage(), 1);
}

TEST_F(TickerStripTest, RepaintsOnlyWhenWhatItDrawsChanged)
{
    for (const TickerDisplayMode mode : {TickerDisplayMode::Paged, TickerDisplayMode::Marquee}) {
        Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), mode);
        TickerStrip strip(env.context());
        strip.setLayout(flank(300));
        const auto withSpark = [](QList<double> spark, const QString &price) {
            return QList<TickerLine>{TickerLine(TickerLine::Fields{
                .symbol = u"BTC"_s, .priceText = price, .pctText = u"+1.00%"_s, .isUp = true, .spark = spark})};
        };
        strip.setLines(withSpark({1, 2}, u"43,000"_s));
        strip.setShown(true);
        QSignalSpy repaints(&strip, &TickerStrip::updateRequested);
        // The engine's second grows the sparkline, which the strip doesn't draw.
        strip.setLines(withSpark({1, 2, 3}, u"43,000"_s));
        EXPECT_EQ(repaints.size(), 0);
        EXPECT_EQ(strip.lines().constFirst().spark().size(), 3);
        strip.setLines(withSpark({1, 2, 3, 4}, u"43,001"_s));
        EXPECT_EQ(repaints.size(), 1);
    }
}

TEST_F(TickerStripTest, AChangeOfLineCountStartsAgainAtTheFirstPage)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(600));
    strip.setLines(lines(7));
    strip.setShown(true);
    env.wall.advance(20s);
    ASSERT_EQ(strip.currentPage(), 2);

    // New values on as many lines keep the page.
    QList<TickerLine> moved = lines(7);
    moved[0] = line(u"T0"_s, u"101.50"_s, u"+1.5"_s);
    strip.setLines(moved);
    EXPECT_EQ(strip.currentPage(), 2);

    strip.setLines(lines(6));
    EXPECT_EQ(strip.currentPage(), 0);
    EXPECT_EQ(strip.pagePool(), 6);
    // The timer starts over too: a whole interval to the next page.
    env.wall.advance(9999ms);
    EXPECT_EQ(strip.currentPage(), 0);
    env.wall.advance(1ms);
    EXPECT_EQ(strip.currentPage(), 1);
}

TEST_F(TickerStripTest, AHiddenStripRunsNoTimerAndAsksForNoFrames)
{
    TickerStrip paged(env.context());
    paged.setLayout(flank(600));
    paged.setLines(lines(7));
    EXPECT_FALSE(paged.isPageTimerRunning());
    env.wall.advance(60s);
    EXPECT_EQ(paged.currentPage(), 0);

    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), TickerDisplayMode::Marquee);
    TickerStrip marquee(env.context());
    marquee.setLayout(flank(200));
    marquee.setLines(lines(7));
    ASSERT_TRUE(marquee.marqueeRow().scrolls(false));
    EXPECT_FALSE(marquee.wantsFrames());
    EXPECT_FALSE(env.frames.isRunning());
}

TEST_F(TickerStripTest, HidingStopsTheTimerAndKeepsThePage)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(600));
    strip.setLines(lines(7));
    strip.setShown(true);
    env.wall.advance(20s);
    strip.setShown(false);
    EXPECT_FALSE(strip.isPageTimerRunning());
    env.wall.advance(60s);
    EXPECT_EQ(strip.currentPage(), 2);

    strip.setShown(true);
    EXPECT_TRUE(strip.isPageTimerRunning());
    EXPECT_EQ(strip.currentPage(), 0);
}

TEST_F(TickerStripTest, AMarqueeAsksForFramesOnlyWhileShownAndScrolling)
{
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), TickerDisplayMode::Marquee);
    TickerStrip strip(env.context());
    strip.setLayout(flank(200));
    strip.setLines(lines(7));
    strip.setShown(true);
    EXPECT_TRUE(strip.wantsFrames());
    EXPECT_TRUE(env.frames.isRunning());
    EXPECT_FALSE(strip.isPageTimerRunning());

    QSignalSpy repaints(&strip, &TickerStrip::updateRequested);
    Q_EMIT env.frames.frame();
    EXPECT_EQ(repaints.size(), 1);

    strip.setShown(false);
    EXPECT_FALSE(strip.wantsFrames());
    EXPECT_FALSE(env.frames.isRunning());
    Q_EMIT env.frames.frame();
    EXPECT_EQ(repaints.size(), 1) << "a hidden strip ignores frames";

    // One short line fits: it stands still.
    strip.setShown(true);
    strip.setLines({line(u"A"_s, u"1"_s, u"+1"_s)});
    EXPECT_FALSE(strip.marqueeRow().scrolls(false));
    EXPECT_FALSE(strip.wantsFrames());

    // Less motion stops a row that would scroll.
    strip.setLines(lines(7));
    ASSERT_TRUE(strip.wantsFrames());
    env.reduceMotion = true;
    strip.reduceMotionChanged();
    EXPECT_FALSE(strip.wantsFrames());
}

TEST_F(TickerStripTest, APagedStripAsksForNoFrames)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(200));
    strip.setLines(lines(7));
    strip.setShown(true);
    EXPECT_FALSE(strip.wantsFrames());
    EXPECT_FALSE(env.frames.isRunning());
}

TEST_F(TickerStripTest, SwitchingFormsStopsAndRestartsThePageTimer)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(200));
    strip.setLines(lines(7));
    strip.setShown(true);
    env.wall.advance(10s);
    ASSERT_EQ(strip.currentPage(), 1);

    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), TickerDisplayMode::Marquee);
    settle();
    EXPECT_EQ(strip.displayMode(), TickerDisplayMode::Marquee);
    EXPECT_FALSE(strip.isPageTimerRunning());
    EXPECT_EQ(strip.currentPage(), 0);
    EXPECT_TRUE(strip.wantsFrames());

    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), TickerDisplayMode::Paged);
    settle();
    EXPECT_TRUE(strip.isPageTimerRunning());
    EXPECT_FALSE(strip.wantsFrames());
    env.wall.advance(10s);
    EXPECT_EQ(strip.currentPage(), 1);
}

TEST_F(TickerStripTest, SettingsChangesLayOutAgainAndRestartThePages)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(900, 60));
    strip.setLines(lines(7));
    strip.setShown(true);
    env.wall.advance(10s);
    ASSERT_EQ(strip.currentPage(), 1);

    QSignalSpy repaints(&strip, &TickerStrip::updateRequested);
    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(3));
    EXPECT_EQ(strip.pageSize(), 2) << "settings arrive through the event loop";
    settle();
    EXPECT_EQ(strip.pageSize(), 3);
    EXPECT_EQ(strip.currentPage(), 0);
    EXPECT_GE(repaints.size(), 1);

    Prefs::setValue(SettingsKeys::fennerwhiskPageInterval(), 3.0);
    settle();
    env.wall.advance(3s);
    EXPECT_EQ(strip.currentPage(), 1);

    // A new typeface repaints without touching the pages.
    repaints.clear();
    Prefs::setValue(SettingsKeys::fennerwhiskFontFamily(), qint64(5));
    settle();
    EXPECT_EQ(repaints.size(), 1);
    EXPECT_EQ(strip.currentPage(), 1);
}

TEST_F(TickerStripTest, MarqueeFramesReuseTheCellPictures)
{
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), TickerDisplayMode::Marquee);
    TickerStrip strip(env.context());
    strip.setLayout(flank(200));
    strip.setLines(lines(7));
    strip.setShown(true);

    const Ink first = render(strip, 2);
    const qsizetype drawn = strip.cellRenderCount();
    ASSERT_GT(drawn, 0);
    env.wall.advance(1500ms); // 15 points further at the default speed
    const Ink later = render(strip, 2);
    EXPECT_NE(first.image, later.image) << "the row moved";
    // Cells that were on screen before are not drawn again; at most the ones newly in view.
    EXPECT_LE(strip.cellRenderCount() - drawn, 1);
    const qsizetype afterMove = strip.cellRenderCount();
    render(strip, 2);
    EXPECT_EQ(strip.cellRenderCount(), afterMove);
    // A different display scale draws them again.
    render(strip, 1);
    EXPECT_GT(strip.cellRenderCount(), afterMove);
}

class TickerStripFrameTest : public TickerStripTest, public testing::WithParamInterface<double>
{ };

TEST_P(TickerStripFrameTest, AsksForARepaintOnlyWhenAFrameMovesTheRow)
{
    const double scale = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), TickerDisplayMode::Marquee);
    TickerStrip strip(env.context());
    strip.setLayout(flank(200));
    strip.setLines(lines(7));
    strip.setShown(true);
    render(strip, scale);
    // Frames are asked for when the row next moves by a device pixel, never sooner than the rate.
    EXPECT_GE(env.frames.nextFrameDelay(), env.frames.interval());
    EXPECT_LE(env.frames.nextFrameDelay(), std::chrono::milliseconds(int(100 / scale) + 1));

    const int asked = env.repaintingFrames(strip, [&] { return render(strip, scale).image; });
    // Ten points a second for 0.96 s: a repaint for each device pixel, not for each frame.
    EXPECT_NEAR(asked, 9.6 * scale, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Scales, TickerStripFrameTest, testing::Values(1.0, 2.0));

// A flank planned with its partner draws the lines its row hands it, laid out as handed, and
// nothing where it holds none; other lines on it start again at the first page.
TEST_F(TickerStripTest, APlannedFlankDrawsWhatItIsHanded)
{
    const QList<TickerLine> market = defaultWatchlist();
    TickerPlan::Measures measures;
    const QList<TickerPlan::Flank> plan =
        TickerPlan::plan(market, {{300, 32}, {300, 32}}, TickerPlan::Settings::read(), measures);
    TickerStrip strip(env.context());
    strip.setLayout(flank(300, 32, NotchEdge::Leading));
    strip.setShown(true);
    strip.setPlan(market, plan[1]);
    EXPECT_EQ(strip.laneLines(), market.mid(plan[1].share.start, plan[1].share.size()));
    EXPECT_EQ(strip.plan(), plan[1]);
    EXPECT_EQ(strip.cellContents().size(), plan[1].share.size());
    EXPECT_FALSE(render(strip, 1).bounds().isEmpty());

    env.wall.advance(std::chrono::seconds(11));
    ASSERT_EQ(strip.currentPage(), 1);
    TickerPlan::Flank none = plan[1];
    none.share = {};
    QSignalSpy repaints(&strip, &StripComponent::updateRequested);
    strip.setPlan(market, none);
    EXPECT_GT(repaints.count(), 0);
    EXPECT_TRUE(strip.laneLines().isEmpty());
    EXPECT_TRUE(strip.cellContents().isEmpty());
    EXPECT_TRUE(strip.pageCellRects(QRectF(0, 0, 300, 32)).isEmpty());
    EXPECT_TRUE(render(strip, 1).bounds().isEmpty()) << "a flank holding no line draws nothing, not even the dash";
    EXPECT_EQ(strip.currentPage(), 0);

    // Laid out again for the same size, a planned flank keeps what it was handed.
    strip.setLayout(flank(120, 32, NotchEdge::Leading));
    EXPECT_EQ(strip.plan(), none);
}

// A flank narrower than its insets, or with room for little more: no cell is drawn cut at its
// edge or into the notch inset. Where not even one cell fits between the insets, none is drawn.
TEST_F(TickerStripTest, ANarrowFlankDrawsNoCellCutAtItsEdge)
{
    for (const NotchEdge edge : {NotchEdge::Trailing, NotchEdge::Leading}) {
        for (const double width : {20.0, 36.0, 50.0, 64.0, 80.0, 100.0}) {
            TickerStrip strip(env.context());
            strip.setLayout(flank(width, 32, edge));
            strip.setLines(defaultWatchlist());
            strip.setShown(true);
            const std::string where = std::to_string(width) + (edge == NotchEdge::Trailing ? " left" : " right");
            const Ink ink = render(strip, 2);
            if (edge == NotchEdge::Trailing)
                EXPECT_EQ(ink.countIn(std::max(width - notchInset, 0.0), width), 0) << where;
            else
                EXPECT_EQ(ink.countIn(0, notchInset), 0) << where;
            const QList<QRectF> cells = strip.pageCellRects(QRectF(0, 0, width, 32));
            for (const QRectF &cell : cells) {
                EXPECT_GE(cell.left(), edge == NotchEdge::Trailing ? 0 : notchInset) << where;
                EXPECT_LE(cell.right(), edge == NotchEdge::Trailing ? width - notchInset : width) << where;
            }
            if (width <= notchInset + outerInset) {
                EXPECT_TRUE(cells.isEmpty()) << where;
                EXPECT_TRUE(ink.bounds().isEmpty()) << where;
            }
        }
    }
}

TEST_F(TickerStripTest, AClickTogglesTheDropDownPanel)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(300));
    strip.setLines(lines(2));
    strip.click(QPointF(5, 5));
    EXPECT_TRUE(env.expansion.expanded());
    strip.click(QPointF(250, 20));
    EXPECT_FALSE(env.expansion.expanded());
}

TEST_F(TickerStripTest, ACellKeepsItsSecondaryColumnWhenItsTextIsMissing)
{
    TickerStrip strip(env.context());
    strip.setLayout(flank(600));
    strip.setLines(
        {line(u"BTC"_s, u"97,000"_s, u"+1.20"_s),
         TickerLine(TickerLine::Fields{.symbol = u"NET"_s, .priceText = u"1.2M"_s, .kind = SlotKind::System})});
    strip.setShown(true);
    const QList<QRectF> cells = strip.pageCellRects(QRectF(0, 0, 600, 32));
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0].width(), cells[1].width());
    EXPECT_GT(strip.columnWidths().secondary, 0);
}

} // namespace
