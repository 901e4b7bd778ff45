// The paged ticker flanks over the whole space: screens from 1024 × 768 to 3840 × 2160 at
// 100 to 200 %, the first-launch list with its system slots shown and hidden and with slots of
// every kind added, one to six slots a page, one ticker flank or two. The lines are made by the
// engine's own line building from the values its refreshers store, never written here.
//
// On every page each cell keeps its one reading (a price, a weather reading, a system slot's
// first reading, a social count) in a column that holds it; nothing leaves its flank or
// overlaps; a page of one slot is no smaller than a page of two; two ticker flanks share one size
// and one set of columns; and a weather slot costs no ticker its change.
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

#include <cmath>
#include <map>

namespace {

using namespace StripSweep;

class StripSweepTest : public testing::TestWithParam<Screen>
{
protected:
    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
    NotchGeometry geometry;

    static void settle() { QCoreApplication::processEvents(); }
};

TEST_P(StripSweepTest, EveryCellOfEveryPageKeepsItsReading)
{
    const Screen &screen = GetParam();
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
        row.resize(int(std::lround(frame.width())), std::max(32, int(std::ceil(geometry.islandHeight()))));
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
            if (!cases[l].shortWeather)
                continue;
            // The list without the weather slot. Beside the change the weather cell's value
            // column holds its tag, which takes no more room than a price: the slot widens no
            // value column, and where its reading and symbol need no wider columns than the
            // list's own, it costs no ticker its change and the page no cell.
            const qsizetype base = cases[l].systemShown ? cases.size() / 2 : 0;
            const TickerGrid::FieldWidths withWeather = TickerGrid::cellFieldWidths(lines[l], 14);
            const TickerGrid::FieldWidths withoutWeather = TickerGrid::cellFieldWidths(lines[base], 14);
            EXPECT_LE(withWeather.value, withoutWeather.value + 1e-9) << where;
            if (withWeather.secondary > withoutWeather.secondary + 1e-9 ||
                withWeather.name > withoutWeather.name + 1e-9)
                continue;
            for (int count = 1; count <= TickerGrid::maxSlots; ++count) {
                const Laid &without = laid[std::pair(base, count)];
                const Laid &with = laid[std::pair(l, count)];
                if (without.change && without.choice.shown == count) {
                    EXPECT_TRUE(with.change && with.choice.shown == count)
                        << where << ", " << count << " a page: the weather slot costs the tickers their change"
                        << " or a cell (" << with.choice.shown << " shown)";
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
INSTANTIATE_TEST_SUITE_P(At100, StripSweepTest, testing::ValuesIn(screensAt(1)), screenName);
INSTANTIATE_TEST_SUITE_P(At125, StripSweepTest, testing::ValuesIn(screensAt(1.25)), screenName);
INSTANTIATE_TEST_SUITE_P(At150, StripSweepTest, testing::ValuesIn(screensAt(1.5)), screenName);
INSTANTIATE_TEST_SUITE_P(At175, StripSweepTest, testing::ValuesIn(screensAt(1.75)), screenName);
INSTANTIATE_TEST_SUITE_P(At200, StripSweepTest, testing::ValuesIn(screensAt(2)), screenName);

} // namespace
