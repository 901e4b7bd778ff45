// The paged ticker flanks over the whole space: screens from 1024 × 768 to 3840 × 2160 at
// 100 to 200 %, strips 26, 32 and 44 points high, the first-launch list with its system slots
// shown and hidden and with slots of every kind added (weather in both unit systems, social
// nouns of every length), one to six slots a page, one ticker flank or two. The lines are made by the
// engine's own line building from the values its refreshers store, never written here.
//
// On every page each cell keeps its one reading (a price, a weather reading, a system slot's
// first reading, a social count) in a column that holds it; nothing leaves its flank or
// overlaps; a page of one slot is no smaller than a page of two; two ticker flanks share one size
// and one set of columns; and a slot added to a list costs no other cell its place, its size or
// its change unless it shows a text wider than theirs.
#include "ui/strips/strip_row.h"

#include "core/models/notch_geometry.h"
#include "core/models/panel_frame.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/components/shader_driver.h"

#include "strip_sweep_support.h"
#include "strip_test_env.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using namespace StripSweep;

class StripSweepTest : public testing::TestWithParam<Space>
{
protected:
    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
    NotchGeometry geometry;

    static void settle() { QCoreApplication::processEvents(); }
};

// The widest texts the cells of `lines` draw in each column in the columns `columns` at `size`,
// measured at the size of `measure`.
ShownWidths widestShown(const QList<TickerLine> &lines, double size, const TickerGrid::FieldWidths &columns,
                        const TickerCellFonts &measure)
{
    const TickerCellFonts fonts(size);
    ShownWidths widest;
    for (const TickerLine &line : lines) {
        const TickerCellContent content = TickerCellContent::of(line, size, columns);
        const ShownWidths shown = shownWidths(content, fonts);
        // The texts as drawn: elided where their columns cut them.
        const auto drawn = [&](const StripFont &font, const QString &text, double width) {
            return font.width(text) > width ? TickerCell::elided(font, text, width) : text;
        };
        const QString symbol = drawn(fonts.name(), content.symbol, shown.name);
        const QString value = drawn(fonts.value(), content.value, shown.value);
        const QString secondary = shown.secondary > 0 ? *content.secondary : QString();
        widest = {std::max(widest.name, double(measure.name().width(symbol))),
                  std::max(widest.value, shown.value > 0 ? double(measure.value().width(value)) : 0.0),
                  std::max(widest.secondary, double(measure.secondary().width(secondary)))};
    }
    return widest;
}

// Whether `added` show a text wider than any of `others` shows in the same column: the others as
// the page `without` draws them, the added slots as the page `with` draws them in the same form.
bool showsWider(const QList<TickerLine> &added, const QList<TickerLine> &others, const Laid &without, const Laid &with)
{
    const TickerCellFonts measure(without.size);
    const ShownWidths mine = widestShown(added, with.size, with.columns.only(without.columns.parts), measure);
    const ShownWidths theirs = widestShown(others, without.size, without.columns, measure);
    constexpr double slack = 1e-9;
    return mine.name > theirs.name + slack || mine.value > theirs.value + slack ||
        mine.secondary > theirs.secondary + slack;
}

TEST_P(StripSweepTest, EveryCellOfEveryPageKeepsItsReading)
{
    const Screen &screen = GetParam().screen;
    Prefs::setValue(SettingsKeys::fennerwhiskSimulatedIslandHeight(), GetParam().stripHeight);
    const ScreenInfo info = TestScreens::plainMonitor(screen.width / screen.scale, screen.scale);
    const QRectF frame = PanelFrame::frame(info, false, 0);
    geometry.update(info);
    const QList<ListCase> cases = lists();
    QList<QList<TickerLine>> lines;
    for (const ListCase &list : cases)
        lines.append(linesOf(list));

    for (const bool bothTickers : {false, true}) {
        Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), bothTickers ? SideMode::Strip : SideMode::News);
        Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), SideMode::Strip);
        Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(1));
        StripRow row(env.context(), shader, geometry);
        row.resize(int(std::lround(frame.width())), int(std::ceil(geometry.islandHeight())));
        row.show();
        settle();
        // What each list laid out at each page size, on the flank checked alone.
        std::map<std::pair<qsizetype, int>, Laid> laid;
        for (int count = 1; count <= TickerGrid::maxSlots; ++count) {
            Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(count));
            settle();
            for (qsizetype l = 0; l < cases.size(); ++l) {
                const std::string where = cases[l].name + (bothTickers ? ", both flanks" : ", one flank") + ", " +
                    std::to_string(count) + " a page";
                row.setTickers(lines[l]);
                const Laid right = checkFlank(row, StripRow::Side::B, where + ", right");
                laid[std::pair(l, count)] = right;
                if (bothTickers) {
                    const Laid left = checkFlank(row, StripRow::Side::A, where + ", left");
                    EXPECT_EQ(left.size, right.size) << where;
                    EXPECT_EQ(left.columns, right.columns) << where;
                    EXPECT_EQ(left.choice, right.choice) << where;
                }
            }
        }
        for (qsizetype l = 0; l < cases.size(); ++l) {
            const std::string where = cases[l].name + (bothTickers ? ", both flanks" : ", one flank");
            EXPECT_GE(laid[std::pair(l, 1)].size, laid[std::pair(l, 2)].size)
                << where << ": one slot a page is drawn smaller than two";
            if (cases[l].reads.noun) {
                // Whatever the server calls what it counts, the page is laid out as for the count
                // alone: a noun is elided where it is shown and sizes nothing else.
                const auto alone = std::find_if(cases.begin(), cases.end(), [&](const ListCase &list) {
                    return list.added == cases[l].added && !list.reads.noun && list.systemShown == cases[l].systemShown;
                });
                ASSERT_NE(alone, cases.end()) << where;
                for (int count = 1; count <= TickerGrid::maxSlots; ++count) {
                    const Laid &counted = laid[std::pair(alone - cases.begin(), count)];
                    const Laid &named = laid[std::pair(l, count)];
                    const std::string at = where + ", " + std::to_string(count) + " a page: ";
                    EXPECT_EQ(named.choice, counted.choice) << at << "the noun changes the page";
                    EXPECT_EQ(named.size, counted.size) << at << "the noun changes the size";
                    EXPECT_EQ(named.change, counted.change) << at << "the noun costs the tickers their change";
                }
            }
            if (cases[l].added.isEmpty())
                continue;
            // The same list without the added slots.
            const auto base = std::find_if(cases.begin(), cases.end(), [&](const ListCase &list) {
                return list.added.isEmpty() && list.systemShown == cases[l].systemShown;
            });
            ASSERT_NE(base, cases.end());
            const QList<TickerLine> &others = lines[base - cases.begin()];
            const QList<TickerLine> added = lines[l].mid(others.size());
            // Beside the change a weather cell's value column holds its tag, a social cell's its
            // noun, which take no more room than a price: such slots widen no value column.
            const bool tagged = std::all_of(added.begin(), added.end(), [](const TickerLine &line) {
                return line.kind() == SlotKind::Weather ||
                    (line.kind() == SlotKind::Social && line.secondaryText().has_value());
            });
            if (tagged) {
                EXPECT_LE(TickerGrid::cellFieldWidths(lines[l], 14).valueColumn(),
                          TickerGrid::cellFieldWidths(others, 14).valueColumn() + 1e-9)
                    << where;
            }
            // The added slots cost no other cell its place on the page, its size or its change,
            // unless one of them shows a text wider than any the others show in its column.
            for (int count = 1; count <= TickerGrid::maxSlots; ++count) {
                const Laid &without = laid[std::pair(base - cases.begin(), count)];
                const Laid &with = laid[std::pair(l, count)];
                if (showsWider(added, others, without, with))
                    continue;
                const std::string at = where + ", " + std::to_string(count) + " a page: the added slot costs ";
                EXPECT_GE(with.choice.shown, without.choice.shown) << at << "the page a cell";
                // More lines may give a lane more cells a page, which may be smaller.
                if (with.choice.shown != without.choice.shown)
                    continue;
                EXPECT_GE(with.size, without.size) << at << "the cells their size";
                EXPECT_TRUE(with.change || !without.change) << at << "the tickers their change";
            }
        }
    }
}

STRIP_SWEEP_SPACES(StripSweepTest);

} // namespace
