// Settings → Layout as a user sets it: tickers on both sides, then the left side at its
// narrowest. That flank has no room for a reading: it holds no slot, and the right one pages
// every slot of the list with its price.
#include "journey.h"

#include "core/models/settings_keys.h"
#include "core/models/ticker_line.h"
#include "ui/settings/kit/segmented_control.h"
#include "ui/strips/strip_row.h"
#include "ui/strips/ticker_strip.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSet>
#include <QSlider>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Picks `mode` in a side picker with the keyboard.
void pickSide(QComboBox *picker, SideMode mode)
{
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Home);
    for (int i = 0; i < picker->count() && picker->currentData().value<SideMode>() != mode; ++i)
        QTest::keyClick(picker, Qt::Key_Down);
}

} // namespace

TEST_F(Journey, ANarrowTickerFlankHandsItsSlotsToTheOther)
{
    seedReturningUser();
    seed(SettingsKeys::fennerwhiskPageInterval(), 1.0);
    seed(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(2));
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));

    ASSERT_TRUE(openSettings(SettingsTab::Notch));
    auto *leftSide = visible<QComboBox>(u"leftSidePicker"_s);
    ASSERT_TRUE(leftSide);
    pickSide(leftSide, SideMode::Strip);
    ASSERT_EQ(Prefs::value(SettingsKeys::fennerwhiskSideAMode()), SideMode::Strip);
    auto *widths = visible<SegmentedControl>(u"widthLayout"_s);
    ASSERT_TRUE(widths);
    click(widths->button(widths->findData(true)));
    QSlider *leftWidth = nullptr;
    ASSERT_TRUE(waitFor([&] { return (leftWidth = visible<QSlider>(u"leftWidthSlider"_s)) != nullptr; }, 2s));
    leftWidth->setFocus();
    QTest::keyClick(leftWidth, Qt::Key_Home);
    ASSERT_EQ(Prefs::value(SettingsKeys::fennerwhiskIslandFactorLeft()), 0.05);

    StripRow *row = stripRow();
    ASSERT_TRUE(row);
    const auto flank = [row](StripRow::Side side) { return qobject_cast<TickerStrip *>(row->strip(side)); };
    ASSERT_TRUE(waitFor(
        [&] {
            return flank(StripRow::Side::A) && flank(StripRow::Side::B) &&
                row->rowLayout().left.width() < row->rowLayout().right.width();
        },
        5s))
        << "the flanks are " << row->rowLayout().left.width() << " and " << row->rowLayout().right.width() << " wide";
    TickerStrip *narrow = flank(StripRow::Side::A);
    TickerStrip *wide = flank(StripRow::Side::B);
    EXPECT_TRUE(waitFor([&] { return narrow->laneLines().isEmpty(); }, 5s))
        << narrow->laneLines().size() << " slots on the narrow flank";
    ASSERT_GT(wide->lines().size(), 2);
    EXPECT_EQ(wide->laneLines().size(), wide->lines().size());

    // Every slot comes round on the wide flank, with its price, as the pages turn.
    QSet<QString> seen;
    const QRectF frame(QPointF(), row->rowLayout().right.size());
    const bool allSeen = waitFor(
        [&] {
            const QList<TickerLine> lines = wide->laneLines();
            const QList<TickerCellContent> &cells = wide->cellContents();
            const int shown = int(wide->pageCellRects(frame).size());
            const int start =
                TickerGrid::pageRange(int(cells.size()), wide->gridChoice().shown, wide->currentPage()).start;
            for (int i = start; i < start + shown && i < cells.size() && i < lines.size(); ++i) {
                if (wide->columnWidths().showsValue() && !cells[i].value.isEmpty())
                    seen.insert(lines[i].id());
            }
            return seen.size() == wide->lines().size();
        },
        30s);
    screenshot(u"strips"_s);
    EXPECT_TRUE(allSeen) << seen.size() << " of " << wide->lines().size() << " slots came round";
}
