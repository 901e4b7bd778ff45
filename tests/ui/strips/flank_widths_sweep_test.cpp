// Two ticker flanks of unequal widths over the whole space: the widths the user sets in the
// asymmetric layout (one side 5 to 100 % of its room, the other 100 %, and both alike), screens
// from 1024 × 768 to 3840 × 2160 at 100 to 200 % and 3000 × 2000 at 175 and 200 %, the strip
// heights 26 and 44 pt and the default, the first-launch list with slots of every kind, one to
// six slots a page. The row is set up through the settings, as the user sets it, so that it
// hands each flank its partner's size as the program does.
//
// On every page both flanks pass every check of a flank laid out alone: each cell keeps its
// reading, nothing leaves its flank or overlaps. A flank too narrow for any cell with its reading
// shows no cell cut at its edge. Flanks of one width share one size and one set of columns, and
// the wider of two flanks never shows fewer readings than it does alone, with news on the other
// side: no fewer cells, its price and its change where it showed them, and no smaller size. A
// flank that shows no reading holds no line, and wherever the wider flank shows readings alone,
// every line of the list comes round with its reading on one flank or the other.
#include "ui/strips/strip_row.h"

#include "core/models/notch_geometry.h"
#include "core/models/panel_frame.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/components/shader_driver.h"
#include "ui/strips/ticker_cell.h"
#include "ui/strips/ticker_strip.h"

#include "strip_sweep_support.h"
#include "strip_test_env.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using namespace StripSweep;

// The per-side width factors of the asymmetric layout, as the settings' sliders set them.
struct Widths
{
    double left;
    double right;
};

std::string nameOf(const Widths &widths)
{
    std::ostringstream name;
    name << "left " << std::lround(widths.left * 100) << " %, right " << std::lround(widths.right * 100) << " %";
    return name.str();
}

std::vector<Widths> unequalWidths()
{
    std::vector<Widths> result;
    for (const double narrow : {0.05, 0.1, 0.2, 0.3, 0.35, 0.7}) {
        result.push_back({narrow, 1});
        result.push_back({1, narrow});
    }
    return result;
}

// The strip heights swept: the default and the two ends users pick.
constexpr double stripHeights[] = {26, 32, 44};

// Whether a flank has room for one cell that shows its reading at the smallest size that counts:
// the narrowest such cell of the lines, a symbol shortened to its share and a value, between the
// flank's insets.
bool roomForAReading(const TickerStrip &strip, double flankWidth)
{
    const TickerGrid::FieldWidths narrowest = TickerGrid::cellFieldWidths(strip.lines(), TickerGrid::minimumFontSize)
                                                  .only(TickerGrid::CellParts::SymbolAndValue)
                                                  .withShortNames();
    return narrowest.cellWidth() <= flankWidth - strip.notchInset() - strip.outerInset();
}

// A flank without room for a reading: whatever it shows stands whole inside it, clear of the
// notch inset.
void checkNothingCut(const StripRow &row, StripRow::Side side, const std::string &where)
{
    const auto *strip = qobject_cast<TickerStrip *>(row.strip(side));
    ASSERT_NE(strip, nullptr) << where;
    const QRectF flank(QPointF(0, 0),
                       (side == StripRow::Side::A ? row.rowLayout().left : row.rowLayout().right).size());
    const QRectF content = side == StripRow::Side::A ? flank.adjusted(0, 0, -strip->notchInset(), 0)
                                                     : flank.adjusted(strip->notchInset(), 0, 0, 0);
    const TickerCellFonts fonts(std::max(strip->cellFontSize(), 1.0));
    const QList<QRectF> rects = strip->pageCellRects(flank);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        EXPECT_TRUE(content.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rects[i]))
            << where << ": cell " << i << " at " << rects[i].left() << "…" << rects[i].right() << " leaves "
            << content.left() << "…" << content.right();
        EXPECT_LE(TickerCell::size(strip->cellContents()[i], fonts).width(), rects[i].width() + 1e-9)
            << where << ": cell " << i;
    }
}

// Checks the ticker flank `side` as checkFlank() does where it has room for a reading, else that
// nothing of it is cut; returns what it laid out.
std::optional<Laid> checkAnyFlank(const StripRow &row, StripRow::Side side, const std::string &where)
{
    const auto *strip = qobject_cast<TickerStrip *>(row.strip(side));
    const double width = (side == StripRow::Side::A ? row.rowLayout().left : row.rowLayout().right).width();
    if (strip && roomForAReading(*strip, width))
        return checkFlank(row, side, where);
    checkNothingCut(row, side, where);
    return std::nullopt;
}

// Whether the ticker flank `side` draws cells with their readings.
bool showsReadings(const StripRow &row, StripRow::Side side)
{
    const auto *strip = qobject_cast<TickerStrip *>(row.strip(side));
    const QRectF flank(QPointF(0, 0),
                       (side == StripRow::Side::A ? row.rowLayout().left : row.rowLayout().right).size());
    return strip && strip->columnWidths().showsValue() && !strip->pageCellRects(flank).isEmpty();
}

// What the user needs of two ticker flanks together: a flank that shows no reading holds no line,
// and where the wider flank shows readings on its own, every line of `lines` comes round with its
// reading on one flank or the other.
void checkEveryLineShown(const StripRow &row, const QList<TickerLine> &lines, bool aloneShowsReadings,
                         const std::string &where)
{
    QSet<QString> shown;
    for (const StripRow::Side side : {StripRow::Side::A, StripRow::Side::B}) {
        const auto *strip = qobject_cast<TickerStrip *>(row.strip(side));
        ASSERT_NE(strip, nullptr) << where;
        const QList<TickerLine> held = strip->laneLines();
        if (!showsReadings(row, side)) {
            EXPECT_TRUE(held.isEmpty()) << where << ", " << (side == StripRow::Side::A ? "left" : "right") << ": "
                                        << held.size() << " lines on a flank that shows no reading";
            continue;
        }
        for (const TickerLine &line : held)
            shown.insert(line.id());
    }
    if (!aloneShowsReadings)
        return;
    for (const TickerLine &line : lines)
        EXPECT_TRUE(shown.contains(line.id())) << where << ": " << line.symbol().toStdString() << " is shown nowhere";
}

int fields(const Laid &laid)
{
    return laid.columns.showsSecondary() ? 3 : laid.columns.showsValue() ? 2 : 1;
}

std::string where(const Screen &screen, double height, const Widths &widths, const StripRow &row, const ListCase &list,
                  int count)
{
    std::ostringstream at;
    at << nameOf(screen) << ", " << height << " pt, " << nameOf(widths) << " (" << row.rowLayout().left.width() << " | "
       << row.rowLayout().right.width() << "), " << list.name << ", " << count << " a page";
    return at.str();
}

class FlankWidthsTest : public testing::Test
{
protected:
    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
    NotchGeometry geometry;

    static void settle() { QCoreApplication::processEvents(); }

    // A row on `info` with these sides, sized as the host panel sizes it.
    std::unique_ptr<StripRow> rowOf(const ScreenInfo &info, SideMode left, SideMode right)
    {
        Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), left);
        Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), right);
        geometry.update(info);
        const QRectF frame = PanelFrame::frame(info, false, 0);
        auto row = std::make_unique<StripRow>(env.context(), shader, geometry);
        row->resize(int(std::lround(frame.width())), std::max(1, int(std::ceil(geometry.islandHeight()))));
        row->show();
        settle();
        return row;
    }
};

class FlankWidthsSweepTest : public FlankWidthsTest, public testing::WithParamInterface<Screen>
{ };

// The row hands each ticker flank its partner's size: a flank a little narrower than the other
// takes the wider one's page where it holds it whole, though alone its cautious estimate would
// make it a size smaller.
TEST_F(FlankWidthsTest, TheRowHandsEachTickerFlankItsPartnersSize)
{
    const ScreenInfo info = TestScreens::plainMonitor(1920, 1);
    Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), true);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), 0.37);
    const std::unique_ptr<StripRow> row = rowOf(info, SideMode::Strip, SideMode::Strip);
    int larger = 0;
    for (const bool systemShown : {false, true}) {
        const ListCase list{systemShown ? "FirstLaunchWithSystem" : "FirstLaunch", systemShown, {}};
        const QList<TickerLine> lines = linesOf(list);
        row->setTickers(lines);
        for (const qint64 count : {1, 2, 3}) {
            Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), count);
            for (double factor = 0.369; factor >= 0.2; factor -= 0.001) {
                Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), factor);
                geometry.update(info);
                row->resize(int(std::lround(PanelFrame::frame(info, false, 0).width())), row->height());
                settle();
                const auto *narrower = qobject_cast<TickerStrip *>(row->strip(StripRow::Side::A));
                const auto *wider = qobject_cast<TickerStrip *>(row->strip(StripRow::Side::B));
                ASSERT_TRUE(narrower && wider);
                ASSERT_LT(narrower->layout().width, wider->layout().width);
                // The same lane on a flank of the same size, told of no partner.
                TickerStrip alone(env.context());
                alone.setLane(narrower->lane(), narrower->laneCount());
                alone.setLayout(narrower->layout());
                alone.setLines(lines);
                if (narrower->cellFontSize() == alone.cellFontSize())
                    continue;
                const std::string where = list.name + ", " + std::to_string(count) + " a page, left " +
                    std::to_string(factor) + ": " + std::to_string(narrower->layout().width);
                EXPECT_EQ(narrower->cellFontSize(), wider->cellFontSize()) << where;
                EXPECT_EQ(narrower->columnWidths(), wider->columnWidths()) << where;
                EXPECT_EQ(narrower->gridChoice(), wider->gridChoice()) << where;
                EXPECT_GT(narrower->cellFontSize(), alone.cellFontSize()) << where;
                ++larger;
            }
        }
    }
    EXPECT_GT(larger, 0) << "no narrower flank showed its partner's page";
}

// Layouts where a flank too narrow for one reading held half the first-launch list, which was
// then shown nowhere: it holds none, and the other flank shows every line with its reading, laid
// out as beside news.
struct HandOverCase
{
    const char *name;
    Screen screen;
    Widths widths;
    qint64 count; // slots a page
    bool systemShown;
};

void PrintTo(const HandOverCase &param, std::ostream *os)
{
    *os << param.name;
}

class FlankHandOverTest : public FlankWidthsTest, public testing::WithParamInterface<HandOverCase>
{ };

TEST_P(FlankHandOverTest, TheFlankWithRoomShowsEveryLine)
{
    const HandOverCase &param = GetParam();
    const ScreenInfo info = TestScreens::plainMonitor(param.screen.width / param.screen.scale, param.screen.scale);
    Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), true);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), param.widths.left);
    Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), param.widths.right);
    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), param.count);
    const QList<TickerLine> lines =
        linesOf({param.systemShown ? "FirstLaunchWithSystem" : "FirstLaunch", param.systemShown, {}});
    const StripRow::Side wide = param.widths.left > param.widths.right ? StripRow::Side::A : StripRow::Side::B;
    const StripRow::Side narrow = wide == StripRow::Side::A ? StripRow::Side::B : StripRow::Side::A;

    const std::unique_ptr<StripRow> alone = wide == StripRow::Side::A ? rowOf(info, SideMode::Strip, SideMode::News)
                                                                      : rowOf(info, SideMode::News, SideMode::Strip);
    alone->setTickers(lines);
    const Laid besideNews = checkFlank(*alone, wide, "alone");
    const std::unique_ptr<StripRow> both = rowOf(info, SideMode::Strip, SideMode::Strip);
    both->setTickers(lines);
    settle();

    const auto *narrower = qobject_cast<TickerStrip *>(both->strip(narrow));
    const auto *wider = qobject_cast<TickerStrip *>(both->strip(wide));
    ASSERT_TRUE(narrower && wider);
    EXPECT_TRUE(narrower->laneLines().isEmpty());
    EXPECT_TRUE(narrower->pageCellRects(QRectF(QPointF(), QSizeF(narrower->layout().width, 30))).isEmpty());
    EXPECT_EQ(wider->laneLines(), lines);
    const Laid laid = checkFlank(*both, wide, "beside tickers");
    EXPECT_EQ(laid.choice, besideNews.choice);
    EXPECT_EQ(laid.columns, besideNews.columns);
    EXPECT_EQ(laid.size, besideNews.size);
    checkEveryLineShown(*both, lines, true, "beside tickers");
}

INSTANTIATE_TEST_SUITE_P(Table, FlankHandOverTest,
                         testing::Values(HandOverCase{"Left5At1366", {1366, 768, 1}, {0.05, 1}, 2, false},
                                         HandOverCase{"Right5At1366", {1366, 768, 1}, {1, 0.05}, 3, true},
                                         HandOverCase{"Left5At1920", {1920, 1080, 1}, {0.05, 1}, 3, true},
                                         HandOverCase{"Right5At1920", {1920, 1080, 1}, {1, 0.05}, 2, false},
                                         HandOverCase{"Left10At1024", {1024, 768, 1}, {0.1, 1}, 2, false},
                                         HandOverCase{"Right10At1024", {1024, 768, 1}, {1, 0.1}, 3, true},
                                         HandOverCase{"Left20At1280", {1280, 800, 1}, {0.2, 1}, 2, false},
                                         HandOverCase{"Right20At1366At125", {1366, 768, 1.25}, {1, 0.2}, 3, true},
                                         HandOverCase{"Left30At1280At150", {1280, 800, 1.5}, {0.3, 1}, 2, true},
                                         HandOverCase{"Right30At1024At125", {1024, 768, 1.25}, {1, 0.3}, 3, false}),
                         [](const testing::TestParamInfo<HandOverCase> &param) {
                             return std::string(param.param.name);
                         });

// The lists of the main sweep with their weather slots all together, on the day of the widest
// readings: every metric alone, and each on a mild day, is the main sweep's part, which lays
// out one flank alone and both of one width.
QList<ListCase> flankLists()
{
    QList<ListCase> result = lists();
    result.removeIf([](const ListCase &list) {
        const bool weather = list.name.starts_with("Weather");
        return weather && (!list.name.starts_with("WeatherAll") || list.reads.day != Day::Harsh);
    });
    return result;
}

TEST_P(FlankWidthsSweepTest, TheWiderFlankKeepsWhatItShowsAlone)
{
    const Screen &screen = GetParam();
    const ScreenInfo info = TestScreens::plainMonitor(screen.width / screen.scale, screen.scale);
    const QList<ListCase> cases = flankLists();
    QList<QList<TickerLine>> lines;
    for (const ListCase &list : cases)
        lines.append(linesOf(list));
    std::vector<Widths> widths = unequalWidths();
    widths.push_back({0.35, 0.35});

    for (const double height : stripHeights) {
        Prefs::setValue(SettingsKeys::fennerwhiskSimulatedIslandHeight(), height);
        for (const Widths &w : widths) {
            Prefs::setValue(SettingsKeys::fennerwhiskWidthAsymmetric(), true);
            Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorLeft(), w.left);
            Prefs::setValue(SettingsKeys::fennerwhiskIslandFactorRight(), w.right);
            const bool equal = w.left == w.right;
            const StripRow::Side wide = w.left > w.right ? StripRow::Side::A : StripRow::Side::B;
            // What the wider flank lays out alone, with news on the other side. The rows follow
            // the side settings: one row at a time.
            std::map<std::pair<int, qsizetype>, std::optional<Laid>> single;
            {
                const std::unique_ptr<StripRow> alone = wide == StripRow::Side::A
                    ? rowOf(info, SideMode::Strip, SideMode::News)
                    : rowOf(info, SideMode::News, SideMode::Strip);
                for (int count = 1; count <= TickerGrid::maxSlots; ++count) {
                    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(count));
                    settle();
                    for (qsizetype l = 0; l < cases.size(); ++l) {
                        alone->setTickers(lines[l]);
                        single[std::pair(count, l)] =
                            checkAnyFlank(*alone, wide, where(screen, height, w, *alone, cases[l], count) + ", alone");
                    }
                }
            }

            const std::unique_ptr<StripRow> both = rowOf(info, SideMode::Strip, SideMode::Strip);
            const RowLayout layout = both->rowLayout();
            ASSERT_EQ(equal, layout.left.width() == layout.right.width()) << nameOf(w);
            for (int count = 1; count <= TickerGrid::maxSlots; ++count) {
                Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(count));
                settle();
                for (qsizetype l = 0; l < cases.size(); ++l) {
                    const std::string at = where(screen, height, w, *both, cases[l], count);
                    both->setTickers(lines[l]);
                    const std::optional<Laid> left = checkAnyFlank(*both, StripRow::Side::A, at + ", left");
                    const std::optional<Laid> right = checkAnyFlank(*both, StripRow::Side::B, at + ", right");
                    const std::optional<Laid> &alone = single[std::pair(count, l)];
                    checkEveryLineShown(*both, lines[l], alone.has_value(), at);
                    if (equal) {
                        const auto *a = qobject_cast<TickerStrip *>(both->strip(StripRow::Side::A));
                        const auto *b = qobject_cast<TickerStrip *>(both->strip(StripRow::Side::B));
                        EXPECT_EQ(left.has_value(), right.has_value()) << at;
                        EXPECT_EQ(a->cellFontSize(), b->cellFontSize()) << at;
                        EXPECT_EQ(a->columnWidths(), b->columnWidths()) << at;
                        EXPECT_EQ(a->gridChoice(), b->gridChoice()) << at;
                        continue;
                    }
                    if (!alone)
                        continue;
                    const std::optional<Laid> &shared = wide == StripRow::Side::A ? left : right;
                    ASSERT_TRUE(shared) << at << ": the wider flank has no room beside a ticker flank";
                    // A lane holds about half the lines: its page has no more slots than that.
                    const auto *strip = qobject_cast<TickerStrip *>(both->strip(wide));
                    const int laneSlots = TickerGrid::slotCount(count, int(strip->laneLines().size()));
                    const std::string wider = at + ", the wider flank beside tickers against alone";
                    EXPECT_GE(shared->choice.shown, std::min(alone->choice.shown, laneSlots)) << wider;
                    EXPECT_GE(fields(*shared), fields(*alone)) << wider;
                    EXPECT_TRUE(shared->change || !alone->change) << wider;
                    // A lane of fewer lines than the page has slots may give a point of its size
                    // for a change the flank did not show alone, as any page gives its size first.
                    if (fields(*shared) == fields(*alone)) {
                        EXPECT_GE(shared->size, alone->size) << wider;
                    }
                }
            }
        }
    }
}

std::string screenName(const testing::TestParamInfo<Screen> &param)
{
    return nameOf(param.param);
}

// One suite a scale, so that the scales run side by side.
INSTANTIATE_TEST_SUITE_P(At100, FlankWidthsSweepTest, testing::ValuesIn(screensAt(1)), screenName);
INSTANTIATE_TEST_SUITE_P(At125, FlankWidthsSweepTest, testing::ValuesIn(screensAt(1.25)), screenName);
INSTANTIATE_TEST_SUITE_P(At150, FlankWidthsSweepTest, testing::ValuesIn(screensAt(1.5)), screenName);
INSTANTIATE_TEST_SUITE_P(At175, FlankWidthsSweepTest, testing::ValuesIn(screensAt(1.75)), screenName);
INSTANTIATE_TEST_SUITE_P(At200, FlankWidthsSweepTest, testing::ValuesIn(screensAt(2)), screenName);

} // namespace
