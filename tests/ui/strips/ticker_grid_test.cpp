// The layout rules of the ticker strip: lane shares, the page chooser, balanced pages, column
// widths and where cells stand on a flank.
#include "ui/strips/ticker_grid.h"

#include "core/engine/engine_lists.h"
#include "core/engine/slot_values.h"
#include "ui/components/strip_fonts.h"

#include "strip_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

using namespace Qt::StringLiterals;

namespace TickerPaging {
inline void PrintTo(const Range &range, std::ostream *os)
{
    *os << range.start << "..<" << range.end;
}
} // namespace TickerPaging

namespace TickerGrid {
void PrintTo(const GridChoice &choice, std::ostream *os)
{
    *os << choice.columns << " columns × " << choice.rows << " rows, " << choice.shown << " shown at "
        << choice.fontSize << " pt";
}
} // namespace TickerGrid

namespace {

using TickerGrid::FieldWidths;
using TickerGrid::GridChoice;
using TickerGrid::GridRequest;
using TickerPaging::Range;

constexpr double ampleWidth = 2000;
// Reference columns 100 pt wide in all, split as a cell would be.
constexpr FieldWidths hundred{30, 45, 25};
// The same, with a symbol no wider than its share: the layout never shortens it.
constexpr FieldWidths common{25, 50, 25};
// A symbol twelve times as wide as its change.
constexpr FieldWidths longName{300, 45, 25};

// A flank whose usable width (after the insets of 22 and 14 and the 3 pt margin) is `usable`.
constexpr double flankForUsable(double usable)
{
    return usable + 3 + 22 + 14;
}

struct ChooserCase
{
    const char *name;
    double height;
    double width;
    qint64 compactCount;
    int lineCount;
    FieldWidths reference;
    GridChoice expected;
};

void PrintTo(const ChooserCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChooseGridTest : public testing::TestWithParam<ChooserCase>
{ };

TEST_P(ChooseGridTest, ChoosesTheLayoutThatShowsMostAtTheLargestSize)
{
    const ChooserCase &c = GetParam();
    const GridRequest request{c.height, c.width, 22, 14, c.compactCount, c.lineCount, c.reference};
    EXPECT_EQ(TickerGrid::chooseGrid(request), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChooseGridTest,
    testing::Values(
        // Three rows in one column would need 7.5 pt text; one row of three fits at R = 16.
        ChooserCase{"OneRowOfThree", 32, ampleWidth, 3, 3, hundred, {3, 1, 3, 16}},
        // Three columns would need 7 pt text; two columns round up to two rows, one position empty.
        ChooserCase{"ThreeInTwoColumns", 32, flankForUsable(200), 3, 3, hundred, {2, 2, 3, 12.5}},
        // Five cells in two columns take three rows and beat three cells in one column.
        ChooserCase{"FiveInTwoColumns", 60, flankForUsable(150), 5, 5, hundred, {2, 3, 5, 12.5}},
        // As many cells at the same size: more rows win.
        ChooserCase{"SameSizeMoreRows", 80, ampleWidth, 2, 2, hundred, {1, 2, 2, 24}},
        // The compact count of 2 over seven lines.
        ChooserCase{"TwoOfSeven", 32, ampleWidth, 2, 7, hundred, {2, 1, 2, 16}},
        // Never more than six cells a page.
        ChooserCase{"AtMostSix", 60, ampleWidth, 10, 9, hundred, {3, 2, 6, 24}},
        // A compact count below one counts as one.
        ChooserCase{"CountZero", 32, ampleWidth, 0, 4, hundred, {1, 1, 1, 16}},
        ChooserCase{"NoLines", 32, ampleWidth, 2, 0, FieldWidths{}, {1, 1, 1, 16}},
        // Too low for 8 pt text: one cell at what fits, rounded down to half points.
        ChooserCase{"FallbackByHeight", 8, ampleWidth, 2, 1, hundred, {1, 1, 1, 6.5}},
        // Never below 6 pt, however small.
        ChooserCase{"FallbackFloorByHeight", 5, ampleWidth, 2, 3, hundred, {1, 1, 1, 6}},
        ChooserCase{"FallbackFloorByWidth", 32, 0, 2, 3, FieldWidths{100, 100, 100}, {1, 1, 1, 6}},
        ChooserCase{
            "HeightNotANumber", std::numeric_limits<double>::quiet_NaN(), ampleWidth, 2, 3, hundred, {1, 1, 1, 6}},
        ChooserCase{"WidthsNotANumber",
                    32,
                    ampleWidth,
                    3,
                    3,
                    FieldWidths{std::numeric_limits<double>::quiet_NaN(), 0, 0},
                    {3, 1, 3, 16}}),
    [](const testing::TestParamInfo<ChooserCase> &param) { return std::string(param.param.name); });

TEST(TickerGridCellParts, DroppedFieldsTakeTheirGapsWithThem)
{
    EXPECT_DOUBLE_EQ(hundred.cellWidth(), 116);
    EXPECT_DOUBLE_EQ(hundred.only(TickerGrid::CellParts::SymbolAndValue).cellWidth(), 83);
    EXPECT_DOUBLE_EQ(hundred.only(TickerGrid::CellParts::Symbol).cellWidth(), 30);
}

TEST(TickerGridCellParts, AShortNameTakesNoMoreThanTheNarrowerColumn)
{
    EXPECT_EQ(FieldWidths({300, 45, 25}).withShortNames(), FieldWidths({25, 45, 25}));
    EXPECT_EQ(FieldWidths({300, 20, 25}).withShortNames(), FieldWidths({20, 20, 25}));
    EXPECT_EQ(common.withShortNames(), common);
    // The change's width counts where the change is not shown.
    const TickerGrid::GridFit fit{{}, TickerGrid::CellParts::SymbolAndValue, true};
    EXPECT_EQ(fit.columns({300, 45, 25}), FieldWidths({25, 45, 25, TickerGrid::CellParts::SymbolAndValue}));
    // Measured, a short name is as wide as the widest symbol within that share.
    EXPECT_EQ(FieldWidths({300, 45, 80, TickerGrid::CellParts::All, 0, 30}).withShortNames().name, 30);
    EXPECT_EQ(FieldWidths({40, 45, 80, TickerGrid::CellParts::All, 0, 30}).withShortNames().name, 30);
    EXPECT_EQ(FieldWidths({20, 45, 80, TickerGrid::CellParts::All, 0, 30}).withShortNames().name, 20);
}

TEST(TickerGridCellParts, WithoutTheSecondaryTheValueColumnHoldsTheReadingsInItsPlace)
{
    const FieldWidths weather{30, 45, 25, TickerGrid::CellParts::All, 60};
    EXPECT_DOUBLE_EQ(weather.cellWidth(), 30 + 45 + 25 + 16);
    EXPECT_DOUBLE_EQ(weather.only(TickerGrid::CellParts::SymbolAndValue).valueColumn(), 60);
    EXPECT_DOUBLE_EQ(weather.only(TickerGrid::CellParts::SymbolAndValue).cellWidth(), 30 + 60 + 8);
    EXPECT_DOUBLE_EQ(weather.only(TickerGrid::CellParts::Symbol).cellWidth(), 30);
    // A reading narrower than the values takes no room of its own.
    EXPECT_DOUBLE_EQ(FieldWidths({30, 45, 25, TickerGrid::CellParts::SymbolAndValue, 20}).cellWidth(), 83);
}

struct FitCase
{
    const char *name;
    double height;
    double usable;
    qint64 compactCount;
    int lineCount;
    FieldWidths reference;
    GridChoice expected;
    TickerGrid::CellParts parts;
    bool shortNames = false; // symbols are elided to the value's column
    bool fits = true; // the page fits the flank whole
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class FitGridTest : public testing::TestWithParam<FitCase>
{ };

TEST_P(FitGridTest, ShortensNamesThenDropsTheChangeThenCellsAndNeverTheSymbol)
{
    const FitCase &c = GetParam();
    const GridRequest request{c.height, flankForUsable(c.usable), 22, 14, c.compactCount, c.lineCount, c.reference};
    const TickerGrid::GridFit fit = TickerGrid::fitGrid(request);
    EXPECT_EQ(fit.choice, c.expected);
    EXPECT_EQ(fit.parts, c.parts);
    EXPECT_EQ(fit.shortNames, c.shortNames);
    GridRequest shown = request;
    shown.reference = fit.columns(c.reference);
    EXPECT_EQ(TickerGrid::pageFits(shown, fit.choice), c.fits);
}

using Parts = TickerGrid::CellParts;

INSTANTIATE_TEST_SUITE_P(
    NarrowFlanks, FitGridTest,
    testing::Values(
        // Wide enough: the chooser's page, whole cells.
        FitCase{"WholeCellsWhereTheyFit", 32, 2000, 3, 3, common, {3, 1, 3, 16}, Parts::All},
        // One whole cell would need 7 pt: below 8 pt the change goes before the size does.
        FitCase{"OneCellDropsTheChangeBeforeGoingBelowEightPoints",
                32,
                60,
                1,
                1,
                common,
                {1, 1, 1, 11},
                Parts::SymbolAndValue},
        // The one-cell fallback below 8 pt is for a flank where no form of any page reaches it.
        FitCase{"OneCellBelowEightPointsOnlyWhereNothingReadsAtEight",
                32,
                45,
                1,
                1,
                common,
                {1, 1, 1, 7.5},
                Parts::SymbolAndValue},
        // Whole cells would be cut even at 6 pt; without the change both cells fit at 9.5 pt.
        FitCase{"DropsTheChangeFirst", 60, 38, 2, 2, common, {1, 2, 2, 9.5}, Parts::SymbolAndValue},
        // Two whole cells would need 7 pt, which the chooser gives one cell alone: the change
        // goes before a cell does, and both cells stay, from 50 to 70 points.
        FitCase{"KeepsCellsWithoutTheChangeAt50", 32, 50, 2, 2, common, {1, 2, 2, 8.5}, Parts::SymbolAndValue},
        FitCase{"KeepsCellsWithoutTheChangeAt60", 32, 60, 2, 2, common, {1, 2, 2, 11}, Parts::SymbolAndValue},
        FitCase{"KeepsCellsWithoutTheChangeAt65", 32, 65, 2, 2, common, {1, 2, 2, 12}, Parts::SymbolAndValue},
        FitCase{"WholeCellsAgainAt70", 32, 70, 2, 2, common, {1, 2, 2, 8.5}, Parts::All},
        // Three cells do not fit even without the change; two fit with it, as a page of two
        // does on this flank.
        FitCase{"ASmallerPageKeepsTheChange", 32, 90, 3, 3, common, {1, 2, 2, 11.5}, Parts::All},
        // Three cells of symbol and value do not fit either: two do, before one.
        FitCase{"DropsOneCellAtATime", 32, 65, 3, 3, common, {1, 2, 2, 12}, Parts::SymbolAndValue},
        // A symbol far wider than its share is elided to it before anything else goes.
        FitCase{"ALongNameIsShortenedFirst", 32, 148, 2, 2, longName, {1, 2, 2, 12.5}, Parts::All, true},
        // Shortened names keep every cell and their change.
        FitCase{"ALongNameIsShortenedBeforeACellGoes", 32, 148, 3, 3, longName, {2, 2, 3, 8.5}, Parts::All, true},
        // A name that fits whole at a readable size stays whole, at a smaller size.
        FitCase{"ANameThatFitsStaysWhole", 32, 148, 2, 2, FieldWidths{120, 45, 25}, {1, 2, 2, 11}, Parts::All},
        // Shortened and without the change, on a flank that fits no more.
        FitCase{"ShortenedWithoutTheChange", 32, 60, 2, 2, longName, {1, 2, 2, 11.5}, Parts::SymbolAndValue, true},
        // Without the change two cells still do not fit: one cell of symbol and value.
        FitCase{"ThenDropsCells", 20, 50, 2, 2, common, {1, 1, 1, 7}, Parts::SymbolAndValue},
        // Not even one symbol and value: one symbol alone, as large as the flank allows.
        FitCase{"ThenTheValue", 20, 38, 2, 2, common, {1, 1, 1, 13}, Parts::Symbol},
        // Three symbols would fit in three rows; a symbol alone is one cell.
        FitCase{"SymbolAloneIsOneCell", 60, 37, 6, 6, FieldWidths{25, 95, 25}, {1, 1, 1, 24}, Parts::Symbol},
        // A symbol wider than the flank stays, at the smallest size.
        FitCase{"SymbolWiderThanTheFlank", 20, 38, 2, 2, longName, {1, 1, 1, 6}, Parts::Symbol, false, false}),
    [](const testing::TestParamInfo<FitCase> &param) { return std::string(param.param.name); });

TEST(TickerGridSizes, ReferenceMarqueeAndSecondarySizes)
{
    EXPECT_EQ(TickerGrid::referenceFontSize(32), 16);
    EXPECT_EQ(TickerGrid::referenceFontSize(20), 13);
    EXPECT_EQ(TickerGrid::referenceFontSize(100), 24);
    EXPECT_EQ(TickerGrid::marqueeFontSize(32), 12);
    EXPECT_EQ(TickerGrid::marqueeFontSize(10), 11);
    EXPECT_EQ(TickerGrid::marqueeFontSize(80), 20);
    EXPECT_EQ(TickerGrid::secondaryFontSize(12), 11);
    EXPECT_EQ(TickerGrid::secondaryFontSize(7.5), 7);
    EXPECT_EQ(TickerGrid::availableWidth(300, 22, 14), 264);
    EXPECT_EQ(TickerGrid::availableWidth(50, 22, 14), 40);
}

struct SlotCase
{
    qint64 compactCount;
    int lineCount;
    int expected;
};

class SlotCountTest : public testing::TestWithParam<SlotCase>
{ };

TEST_P(SlotCountTest, LimitsCellsPerPage)
{
    EXPECT_EQ(TickerGrid::slotCount(GetParam().compactCount, GetParam().lineCount), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Slots, SlotCountTest,
                         testing::Values(SlotCase{2, 7, 2}, SlotCase{4, 3, 3}, SlotCase{9, 9, 6}, SlotCase{0, 5, 1},
                                         SlotCase{-3, 5, 1}, SlotCase{2, 0, 1},
                                         SlotCase{std::numeric_limits<qint64>::max(), 4, 4}));

struct PageCase
{
    int lineCount;
    int shown;
    int page;
    Range expected;
};

class PageRangeTest : public testing::TestWithParam<PageCase>
{ };

TEST_P(PageRangeTest, BalancesPagesAndHoldsTheLastBeyondIt)
{
    const PageCase &c = GetParam();
    EXPECT_EQ(TickerGrid::pageRange(c.lineCount, c.shown, c.page), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageRangeTest,
                         testing::Values(PageCase{7, 2, 0, {0, 2}}, PageCase{7, 2, 1, {2, 4}},
                                         PageCase{7, 2, 2, {4, 6}}, PageCase{7, 2, 3, {6, 7}},
                                         PageCase{7, 2, 4, {6, 7}}, // beyond the last page
                                         PageCase{5, 4, 0, {0, 3}}, PageCase{5, 4, 1, {3, 5}}, // balanced
                                         PageCase{5, 4, -1, {0, 3}}, PageCase{1, 6, 0, {0, 1}},
                                         PageCase{0, 3, 0, {0, 0}}, PageCase{3, 0, 1, {1, 2}}));

TEST(TickerGridPages, PageCountIsAtLeastOne)
{
    EXPECT_EQ(TickerGrid::pageCount(7, 2), 4);
    EXPECT_EQ(TickerGrid::pageCount(0, 2), 1);
    EXPECT_EQ(TickerGrid::pageCount(4, 0), 4);
}

TickerLine ticker(const QString &symbol, const QString &price, const QString &pct,
                  std::optional<QString> pnl = std::nullopt)
{
    return TickerLine(TickerLine::Fields{.symbol = symbol, .priceText = price, .pctText = pct, .pnlText = pnl});
}

TickerLine slot(SlotKind kind, const QString &symbol, const QString &value, std::optional<QString> secondary)
{
    return TickerLine(
        TickerLine::Fields{.symbol = symbol, .priceText = value, .kind = kind, .secondaryText = secondary});
}

// What the engine publishes for a weather slot: the metric's tag as value, its reading beside.
TickerLine weather(const QString &label, std::optional<QString> reading = u"12.5°C"_s)
{
    return slot(SlotKind::Weather, label, u"TEMP"_s, reading);
}

// A weather slot of `metric` as the engine publishes it in those units, after a mild day's
// reading or, without one, before its first.
TickerLine weatherIn(WeatherMetric metric, TemperatureUnit temp, WindUnit wind = WindUnit::Kmh,
                     PrecipUnit precip = PrecipUnit::Mm, bool read = true)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const WeatherClient::Reading reading{.tempNow = 12.5,
                                         .feelsLike = 10.2,
                                         .windKmh = 14,
                                         .precipChance = 40,
                                         .tempMax = 15.1,
                                         .tempMin = 4.2,
                                         .precipTodayMm = 2.4,
                                         .uvTodayMax = 3};
    const WatchEntry entry = WatchEntry::weatherSlot({48.86, 2.35, u"PAR"_s, metric});
    return *EngineLists::nonTickerRow(
        entry, read ? std::optional(SlotValues::weather(reading, metric, temp, wind, precip, now)) : std::nullopt, now);
}

// A social slot as the engine publishes it: the server's noun for the count as value, the count
// beside; or the count alone where the server names nothing.
TickerLine social(const QString &noun)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return *EngineLists::nonTickerRow(WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, u"GH"_s}),
                                      SlotValues::social({1'234, noun}, now), now);
}

TEST(TickerGridReading, OnlyATagValuedCellShowsItsReadingInItsValuesPlace)
{
    EXPECT_EQ(TickerGrid::readingForValue(weather(u"PAR"_s)), u"12.5°C"_s);
    EXPECT_EQ(TickerGrid::readingForValue(social(u"stars"_s)), u"1.23K"_s);
    // Before its first reading it keeps its placeholder.
    EXPECT_EQ(TickerGrid::readingForValue(weather(u"PAR"_s, std::nullopt)), std::nullopt);
    // A system cell keeps its first reading, a count without a noun itself, a ticker its price.
    EXPECT_EQ(TickerGrid::readingForValue(slot(SlotKind::System, u"SYS"_s, u"CPU 12%"_s, u"RAM 40%"_s)), std::nullopt);
    EXPECT_EQ(TickerGrid::readingForValue(social(QString())), std::nullopt);
    EXPECT_EQ(TickerGrid::readingForValue(ticker(u"BTC"_s, u"97,000"_s, u"+1.2"_s)), std::nullopt);
}

TEST(TickerGridCandidates, TemplatesBySlotKindThenTheShownText)
{
    EXPECT_EQ(TickerGrid::valueCandidates(ticker(u"BTC"_s, u"97,000"_s, u"+1.2"_s)),
              QStringList({u"$9999999"_s, u"$97,000"_s}));
    EXPECT_EQ(TickerGrid::secondaryCandidates(ticker(u"BTC"_s, u"97,000"_s, u"+1.2"_s)),
              QStringList({u"+100.0%"_s, u"-100.0%"_s, u"+1.2%"_s}));
    EXPECT_EQ(TickerGrid::secondaryCandidates(ticker(u"BTC"_s, u"97,000"_s, u"+1.2"_s, u"+$12.50"_s)),
              QStringList({u"+$1.00M"_s, u"-$1.00M"_s, u"+$12.50"_s}));
    // Beside the secondary column a tag-valued cell's value column holds its own tag: a weather
    // slot's metric, a social slot's noun.
    EXPECT_EQ(TickerGrid::valueCandidates(weatherIn(WeatherMetric::TempNow, TemperatureUnit::Celsius)),
              QStringList({u"TEMP"_s}));
    EXPECT_EQ(TickerGrid::valueCandidates(social(u"stars"_s)), QStringList({u"STARS"_s}));
    EXPECT_EQ(TickerGrid::secondaryCandidates(social(u"stars"_s)), QStringList({u"888.8K"_s, u"1.23K"_s}));
    // Before its first reading a weather slot knows neither its metric nor its units.
    EXPECT_EQ(TickerGrid::valueCandidates(
                  weatherIn(WeatherMetric::TempNow, TemperatureUnit::Celsius, WindUnit::Kmh, PrecipUnit::Mm, false)),
              QStringList({u"—"_s}));
    EXPECT_EQ(TickerGrid::secondaryCandidates(
                  weatherIn(WeatherMetric::TempNow, TemperatureUnit::Celsius, WindUnit::Kmh, PrecipUnit::Mm, false)),
              QStringList({QString()}));
    EXPECT_EQ(TickerGrid::valueCandidates(social(QString())), QStringList({u"888.8M"_s, u"1.23K"_s}));
    EXPECT_EQ(TickerGrid::secondaryCandidates(social(QString())), QStringList({u"888.8K"_s, QString()}));
    EXPECT_EQ(TickerGrid::valueCandidates(slot(SlotKind::System, u"SYS"_s, u"CPU 12%"_s, u"RAM 40%"_s)),
              QStringList({u"CPU 100%"_s, u"↓888.8M"_s, u"CPU 12%"_s}));
    EXPECT_EQ(TickerGrid::secondaryCandidates(slot(SlotKind::System, u"SYS"_s, u"CPU 12%"_s, u"RAM 40%"_s)),
              QStringList({u"RAM 100%"_s, u"↑888.8M"_s, u"RAM 40%"_s}));
}

class CellFieldWidthsTest : public testing::Test
{
protected:
    StripTestEnv env; // settings at their defaults: the default typeface
};

TEST_F(CellFieldWidthsTest, NoLinesGiveNoWidth)
{
    EXPECT_EQ(TickerGrid::cellFieldWidths({}, 14), FieldWidths{});
}

TEST_F(CellFieldWidthsTest, ColumnsAreTheWidestTextsInTheFontsTheCellsDraw)
{
    const QList<TickerLine> lines{ticker(u"BTC"_s, u"97,000"_s, u"+1.2"_s),
                                  ticker(u"WIDESYMBOL"_s, u"123456789012"_s, u"+0.5"_s, u"+$123,456.78"_s)};
    const FieldWidths widths = TickerGrid::cellFieldWidths(lines, 14);
    EXPECT_DOUBLE_EQ(widths.name, AppFont::textWidth(u"WIDESYMBOL", 14, QFont::DemiBold, false));
    // A value wider than the template takes the column.
    EXPECT_DOUBLE_EQ(widths.value, AppFont::textWidth(u"$123456789012", 14, QFont::Medium, true));
    // The secondary column is measured one point smaller.
    EXPECT_DOUBLE_EQ(widths.secondary, AppFont::textWidth(u"+$123,456.78", 13, QFont::DemiBold, true));
}

TEST_F(CellFieldWidthsTest, TemplatesReserveRoomForTheWidestValues)
{
    // A small value and no secondary text still keep the room the kind can need.
    const FieldWidths widths = TickerGrid::cellFieldWidths({slot(SlotKind::Social, u"GH"_s, u"1"_s, std::nullopt)}, 14);
    EXPECT_DOUBLE_EQ(widths.value, AppFont::textWidth(u"888.8M", 14, QFont::Medium, true));
    EXPECT_DOUBLE_EQ(widths.secondary, AppFont::textWidth(u"888.8K", 13, QFont::DemiBold, true));
    EXPECT_GT(widths.secondary, 0);
}

// Lines of many kinds measured together give what each gives alone, at its widest.
TEST_F(CellFieldWidthsTest, AListIsItsWidestLine)
{
    const QList<TickerLine> lines{ticker(u"BTC"_s, u"97,000"_s, u"+1.2"_s),
                                  ticker(u"ETH"_s, u"3,000"_s, u"-0.4"_s, u"+$12.50"_s),
                                  weather(u"Oslo"_s, u"↑3 ↓-1°C"_s),
                                  social(u"stars"_s),
                                  social(QString()),
                                  slot(SlotKind::System, u"SYS"_s, u"CPU 12%"_s, u"RAM 40%"_s),
                                  ticker(u"LONGERNAME"_s, u"0.000012"_s, u"+250.0"_s)};
    FieldWidths alone;
    for (const TickerLine &line : lines) {
        const FieldWidths one = TickerGrid::cellFieldWidths({line}, 12);
        alone = {std::max(alone.name, one.name),
                 std::max(alone.value, one.value),
                 std::max(alone.secondary, one.secondary),
                 TickerGrid::CellParts::All,
                 std::max(alone.readingAsValue, one.readingAsValue),
                 std::nullopt,
                 std::max(alone.tag, one.tag)};
    }
    // Only the short name depends on the whole list.
    FieldWidths together = TickerGrid::cellFieldWidths(lines, 12);
    together.shortName.reset();
    EXPECT_EQ(together, alone);
}

TEST_F(CellFieldWidthsTest, AReadingIsMeasuredInTheValuesFontOnlyForItsPlace)
{
    const auto valueWidth = [](const QString &text) { return AppFont::textWidth(text, 14, QFont::Medium, true); };
    const TickerLine temperature = weatherIn(WeatherMetric::TempNow, TemperatureUnit::Celsius);
    // Room for the widest reading the slot's metric can show in its units.
    EXPECT_DOUBLE_EQ(TickerGrid::cellFieldWidths({temperature}, 14).readingAsValue,
                     std::max(valueWidth(u"-89.2°C"_s), valueWidth(u"56.7°C"_s)));
    // Before its first reading the placeholder stands in the value column, whatever the form.
    const FieldWidths unread = TickerGrid::cellFieldWidths(
        {weatherIn(WeatherMetric::TempNow, TemperatureUnit::Celsius, WindUnit::Kmh, PrecipUnit::Mm, false)}, 14);
    EXPECT_DOUBLE_EQ(unread.readingAsValue, valueWidth(u"—"_s));
    EXPECT_DOUBLE_EQ(unread.tag, valueWidth(u"—"_s));
    // A reading wider than the templates takes the room it needs.
    const QString wide = u"-188.8°C"_s;
    EXPECT_DOUBLE_EQ(TickerGrid::cellFieldWidths({weather(u"PAR"_s, wide)}, 14).readingAsValue, valueWidth(wide));
    // A social count takes its noun's place the same way.
    EXPECT_DOUBLE_EQ(TickerGrid::cellFieldWidths({social(u"stars"_s)}, 14).readingAsValue,
                     std::max(valueWidth(u"888.8K"_s), valueWidth(u"1.23K"_s)));
    // Beside the secondary column the value column holds the tag alone: the readings take no
    // room there, and the tag none without it.
    const FieldWidths tagged = TickerGrid::cellFieldWidths({temperature, social(u"stars"_s)}, 14);
    EXPECT_EQ(tagged.value, 0);
    EXPECT_DOUBLE_EQ(tagged.tag, std::max(valueWidth(u"TEMP"_s), valueWidth(u"STARS"_s)));
    EXPECT_DOUBLE_EQ(tagged.valueColumn(), tagged.tag);
    EXPECT_DOUBLE_EQ(tagged.only(TickerGrid::CellParts::SymbolAndValue).valueColumn(), tagged.readingAsValue);
    // Other kinds keep their value in its place.
    const FieldWidths others = TickerGrid::cellFieldWidths(
        {ticker(u"BTC"_s, u"97,000"_s, u"+1.2"_s), slot(SlotKind::System, u"SYS"_s, u"CPU 12%"_s, u"RAM 40%"_s)}, 14);
    EXPECT_EQ(others.readingAsValue, 0);
    EXPECT_EQ(others.tag, 0);
}

struct WeatherTemplateCase
{
    const char *name;
    WeatherMetric metric;
    TemperatureUnit temp;
    WindUnit wind;
    PrecipUnit precip;
    QStringList widest; // what the metric can show at its widest in those units
};

void PrintTo(const WeatherTemplateCase &c, std::ostream *os)
{
    *os << c.name;
}

class WeatherTemplateTest : public CellFieldWidthsTest, public testing::WithParamInterface<WeatherTemplateCase>
{ };

// A weather slot reserves what its own metric can show in the units in force, and no more: a
// chance of rain never more than "100%", a UV index two digits, air no colder than measured.
TEST_P(WeatherTemplateTest, ReservesOnlyWhatItsMetricCanShow)
{
    const WeatherTemplateCase &c = GetParam();
    const TickerLine line = weatherIn(c.metric, c.temp, c.wind, c.precip);
    EXPECT_EQ(TickerGrid::secondaryCandidates(line), c.widest + QStringList{*line.secondaryText()});
    const auto widest = [&](QFont::Weight weight, double size) {
        double width = 0;
        for (const QString &text : c.widest + QStringList{*line.secondaryText()})
            width = std::max(width, AppFont::textWidth(text, size, weight, true));
        return width;
    };
    const FieldWidths widths = TickerGrid::cellFieldWidths({line}, 14);
    EXPECT_DOUBLE_EQ(widths.secondary, widest(QFont::DemiBold, 13));
    EXPECT_DOUBLE_EQ(widths.readingAsValue, widest(QFont::Medium, 14));
    EXPECT_DOUBLE_EQ(widths.tag, AppFont::textWidth(line.valueText(), 14, QFont::Medium, true));
}

INSTANTIATE_TEST_SUITE_P(
    Metrics, WeatherTemplateTest,
    testing::Values(
        WeatherTemplateCase{"TempCelsius",
                            WeatherMetric::TempNow,
                            TemperatureUnit::Celsius,
                            WindUnit::Kmh,
                            PrecipUnit::Mm,
                            {u"-89.2°C"_s, u"56.7°C"_s}},
        WeatherTemplateCase{"TempFahrenheit",
                            WeatherMetric::TempNow,
                            TemperatureUnit::Fahrenheit,
                            WindUnit::Kmh,
                            PrecipUnit::Mm,
                            {u"-128.6°F"_s, u"134.1°F"_s}},
        WeatherTemplateCase{"HighLowCelsius",
                            WeatherMetric::TempMinMax,
                            TemperatureUnit::Celsius,
                            WindUnit::Kmh,
                            PrecipUnit::Mm,
                            {u"↑-89 ↓-89°C"_s, u"↑57 ↓-89°C"_s}},
        WeatherTemplateCase{"HighLowFahrenheit",
                            WeatherMetric::TempMinMax,
                            TemperatureUnit::Fahrenheit,
                            WindUnit::Mph,
                            PrecipUnit::Inch,
                            {u"↑-129 ↓-129°F"_s, u"↑134 ↓-129°F"_s}},
        WeatherTemplateCase{"FeelsFahrenheit",
                            WeatherMetric::FeelsLike,
                            TemperatureUnit::Fahrenheit,
                            WindUnit::Kmh,
                            PrecipUnit::Mm,
                            {u"-129°F"_s, u"134°F"_s}},
        // Two metrics share the tag "RAIN"; their units tell them apart.
        WeatherTemplateCase{"RainChance",
                            WeatherMetric::PrecipChance,
                            TemperatureUnit::Fahrenheit,
                            WindUnit::Mph,
                            PrecipUnit::Inch,
                            {u"0%"_s, u"100%"_s}},
        WeatherTemplateCase{"RainMillimetres",
                            WeatherMetric::PrecipDepth,
                            TemperatureUnit::Celsius,
                            WindUnit::Kmh,
                            PrecipUnit::Mm,
                            {u"0.0mm"_s, u"99.9mm"_s}},
        WeatherTemplateCase{"RainInches",
                            WeatherMetric::PrecipDepth,
                            TemperatureUnit::Celsius,
                            WindUnit::Kmh,
                            PrecipUnit::Inch,
                            {u"0.00in"_s, u"3.93in"_s}},
        WeatherTemplateCase{
            "Uv", WeatherMetric::Uv, TemperatureUnit::Fahrenheit, WindUnit::Mph, PrecipUnit::Inch, {u"0"_s, u"43"_s}},
        WeatherTemplateCase{"WindKmh",
                            WeatherMetric::Wind,
                            TemperatureUnit::Celsius,
                            WindUnit::Kmh,
                            PrecipUnit::Mm,
                            {u"0km/h"_s, u"408km/h"_s}},
        WeatherTemplateCase{"WindMph",
                            WeatherMetric::Wind,
                            TemperatureUnit::Celsius,
                            WindUnit::Mph,
                            PrecipUnit::Mm,
                            {u"0mph"_s, u"254mph"_s}}),
    [](const testing::TestParamInfo<WeatherTemplateCase> &param) { return std::string(param.param.name); });

// A social slot's noun is whatever the server calls what it counts: it takes the room of a
// ticker's price at most, and is elided beyond it.
TEST_F(CellFieldWidthsTest, ANounTakesNoMoreRoomThanAPrice)
{
    const auto valueWidth = [](const QString &text) { return AppFont::textWidth(text, 14, QFont::Medium, true); };
    EXPECT_DOUBLE_EQ(TickerGrid::cellFieldWidths({social(u"stars"_s)}, 14).tag, valueWidth(u"STARS"_s));
    const FieldWidths widths = TickerGrid::cellFieldWidths({social(u"abcdefghijklmnopqrstuvwxyz"_s)}, 14);
    EXPECT_DOUBLE_EQ(widths.tag, valueWidth(u"$9999999"_s));
    EXPECT_EQ(widths.value, 0);
    // Where the count takes the noun's place the noun takes no room at all.
    EXPECT_DOUBLE_EQ(widths.only(TickerGrid::CellParts::SymbolAndValue).valueColumn(),
                     std::max(valueWidth(u"888.8K"_s), valueWidth(u"1.23K"_s)));
}

struct ShortNameCase
{
    const char *name;
    QList<TickerLine> lines;
    QStringList expected; // the symbols whose widest the short name is; none: the narrower share
};

void PrintTo(const ShortNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShortNameTest : public CellFieldWidthsTest, public testing::WithParamInterface<ShortNameCase>
{ };

// A long name is shortened to the widest symbol of the list within the share of the value and
// secondary columns, however wide that share: one long name costs only its own length.
TEST_P(ShortNameTest, IsTheWidestSymbolWithinTheShare)
{
    const ShortNameCase &c = GetParam();
    const FieldWidths widths = TickerGrid::cellFieldWidths(c.lines, 16);
    const double share = std::min(std::max(widths.value, widths.tag), widths.secondary);
    ASSERT_TRUE(widths.shortName.has_value());
    double expected = c.expected.isEmpty() ? share : 0;
    for (const QString &symbol : c.expected)
        expected = std::max(expected, AppFont::textWidth(symbol, 16, QFont::DemiBold, false));
    EXPECT_DOUBLE_EQ(*widths.shortName, expected);
    EXPECT_DOUBLE_EQ(widths.withShortNames().name, std::min(widths.name, expected));
}

QList<TickerLine> firstLaunchTickers()
{
    return {ticker(u"BTC"_s, u"97,123"_s, u"+1.24"_s),   ticker(u"SPX"_s, u"6,012.5"_s, u"-0.31"_s),
            ticker(u"NDX"_s, u"21,345"_s, u"+0.85"_s),   ticker(u"CL"_s, u"71.20"_s, u"-2.10"_s),
            ticker(u"NG"_s, u"3.452"_s, u"+4.02"_s),     ticker(u"NVDA"_s, u"135.20"_s, u"+3.33"_s),
            ticker(u"GOLD"_s, u"2,650.1"_s, u"+0.12"_s), ticker(u"VIX"_s, u"14.20"_s, u"-5.60"_s)};
}

QList<TickerLine> operator+(QList<TickerLine> lines, const TickerLine &more)
{
    lines.append(more);
    return lines;
}

TickerLine cpuRam()
{
    return slot(SlotKind::System, u"SYS"_s, u"CPU 12%"_s, u"RAM 40%"_s);
}

QStringList firstLaunchSymbols()
{
    return {u"BTC"_s, u"SPX"_s, u"NDX"_s, u"CL"_s, u"NG"_s, u"NVDA"_s, u"GOLD"_s, u"VIX"_s};
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ShortNameTest,
    testing::Values(
        // The CPU/RAM slot's "RAM 100%" makes the share far wider than any common symbol.
        ShortNameCase{"WeatherLabelBesideCpuRam", firstLaunchTickers() + cpuRam() + weather(u"PARIS TEMP"_s),
                      firstLaunchSymbols() + QStringList{u"SYS"_s}},
        ShortNameCase{"OptionBesideCpuRam",
                      firstLaunchTickers() + cpuRam() + ticker(u"AAPL261218C00150000"_s, u"12.35"_s, u"-4.10"_s),
                      firstLaunchSymbols() + QStringList{u"SYS"_s}},
        ShortNameCase{"WeatherLabelAmongTickers", firstLaunchTickers() + weather(u"PARIS TEMP"_s),
                      firstLaunchSymbols()},
        // A list of common symbols: nothing to shorten.
        ShortNameCase{"CommonSymbolsOnly", firstLaunchTickers(), firstLaunchSymbols()},
        // No symbol within the share: the share itself.
        ShortNameCase{"OnlyLongNames", {weather(u"SAINT-REMY-DE-PROVENCE TEMP AND RAIN"_s)}, {}}),
    [](const testing::TestParamInfo<ShortNameCase> &param) { return std::string(param.param.name); });

TEST_F(CellFieldWidthsTest, SecondaryTextIsNeverMeasuredBelowSevenPoints)
{
    const FieldWidths widths = TickerGrid::cellFieldWidths({ticker(u"BTC"_s, u"1"_s, u"+1.2"_s)}, 7);
    EXPECT_DOUBLE_EQ(widths.secondary,
                     std::max(AppFont::textWidth(u"+100.0%", 7, QFont::DemiBold, true),
                              AppFont::textWidth(u"-100.0%", 7, QFont::DemiBold, true)));
}

TEST(TickerGridPlacement, GridsStandAgainstTheOuterEdge)
{
    EXPECT_EQ(TickerGrid::gridSize(QSizeF(100, 20), 3, 2), QSizeF(320, 42));
    EXPECT_EQ(TickerGrid::gridSize(QSizeF(100, 20), 1, 1), QSizeF(100, 20));

    const QRectF flank(0, 0, 300, 40);
    // The left flank meets the notch with its trailing edge: content starts at the left.
    EXPECT_EQ(TickerGrid::outerAligned(flank, QSizeF(100, 20), NotchEdge::Trailing, 14), QRectF(14, 10, 100, 20));
    EXPECT_EQ(TickerGrid::outerAligned(flank, QSizeF(100, 20), NotchEdge::Leading, 14), QRectF(186, 10, 100, 20));

    const QList<QRectF> cells = TickerGrid::cellRects(QRectF(14, 10, 210, 42), QSizeF(100, 20), 2, 3);
    EXPECT_EQ(cells, QList<QRectF>({QRectF(14, 10, 100, 20), QRectF(124, 10, 100, 20), QRectF(14, 32, 100, 20)}));
    EXPECT_TRUE(TickerGrid::cellRects(QRectF(0, 0, 10, 10), QSizeF(10, 10), 1, 0).isEmpty());
}

} // namespace
