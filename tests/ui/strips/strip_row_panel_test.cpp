// The drop-down panel in its strip row: when it is there, where it goes, how it comes and goes,
// what it is fed, and what outlives it.
#include "ui/strips/strip_row.h"

#include "core/models/notch_geometry.h"
#include "core/models/panel_frame.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/components/shader_driver.h"
#include "ui/panel/expanded_panel.h"
#include "ui/panel/panel_slide_effect.h"
#include "ui/panel/panel_transition.h"

#include "golden_image.h"
#include "qt_printers.h"
#include "strip_test_env.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Opens and closes the drop-down panel through the shared expansion state and checks the row's
// geometry, input shape, menus and rendered pictures. The slide runs on a simulated wall clock
// that the tests advance themselves, so it can be held at its start or half way. finishSlide()
// comes before checks of the settled state, except where the panel must be in place at once. The
// row makes the panel on expansion and deletes it after its way out, so a pointer to it does not
// stay good across a collapse.
constexpr QSize rowSize(634, 400);

TickerLine ticker(const QString &symbol)
{
    TickerLine::Fields fields;
    fields.symbol = symbol;
    fields.priceText = u"1.00"_s;
    return TickerLine(fields);
}

class StripRowPanelTest : public testing::Test
{
protected:
    std::unique_ptr<StripRow> makeRow(QSize size = rowSize)
    {
        geometry.update(TestScreens::plainMonitor());
        auto row = std::make_unique<StripRow>(env.context(), shader, geometry);
        row->resize(size);
        row->show();
        return row;
    }

    // Where the open panel stands in a row of `size`.
    QRect placed(QSize size = rowSize) const
    {
        // The height is rounded down to a whole point. With an island height of 32 the default row
        // leaves QRect(0, 32, 634, 368) for the panel.
        const int top = int(std::floor(geometry.islandHeight()));
        return QRect(0, top, size.width(), size.height() - top);
    }

    static double opacity(const ExpandedPanel &panel)
    {
        // No slide effect means nothing is faded, so a settled panel counts as fully opaque.
        const auto *effect = qobject_cast<PanelSlideEffect *>(panel.graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }

    // Long enough for any slide to end.
    void finishSlide() { env.wall.advance(1s); }

    // Sends the panel a context menu event and returns the texts of the menu it opens, leaving out
    // the first entry. The list is empty when no menu appears.
    static QStringList menuSymbols(ExpandedPanel &panel)
    {
        const QPoint pos(10, panel.height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, panel.mapToGlobal(pos));
        QCoreApplication::sendEvent(&panel, &event);
        QStringList symbols;
        if (QMenu *menu = panel.findChild<QMenu *>()) {
            for (QAction *action : menu->actions().mid(1))
                symbols.append(action->text());
            // The menu is a child of the panel; if it stayed, the next call could find this old
            // one instead of a new one.
            delete menu;
        }
        return symbols;
    }

    StripTestEnv env;
    // Takes the wall clock from env, so env has to be declared above it: members are built in
    // order of declaration and destroyed in reverse.
    ShaderDriver shader{{}, env.wall};
    NotchGeometry geometry;
};

struct PresenceCase
{
    const char *name;
    bool expanded;
    bool dataPresent;
    bool panel;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failure
// messages instead of raw bytes.
void PrintTo(const PresenceCase &c, std::ostream *os)
{
    *os << c.name;
}

// The base is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StripRowPresenceTest : public StripRowPanelTest, public testing::WithParamInterface<PresenceCase>
{ };

TEST_P(StripRowPresenceTest, PanelIsThereOnlyWhileExpandedWithData)
{
    const PresenceCase c = GetParam();
    const auto row = makeRow();
    row->setDataPresent(c.dataPresent);
    env.expansion.setExpanded(c.expanded);
    finishSlide();
    EXPECT_EQ(row->expandedPanel() != nullptr, c.panel);
    // (317, 200) is the middle of the 634 × 400 row and well below the strips, which end at 32, so
    // only the panel can put it in the region.
    EXPECT_EQ(row->paintedRegion().contains(QPoint(317, 200)), c.panel) << "the input shape covers the open panel";
}

INSTANTIATE_TEST_SUITE_P(Table, StripRowPresenceTest,
                         testing::Values(PresenceCase{"Collapsed", false, true, false},
                                         PresenceCase{"ExpandedWithData", true, true, true},
                                         PresenceCase{"ExpandedWithoutData", true, false, false},
                                         PresenceCase{"CollapsedWithoutData", false, false, false}),
                         [](const auto &table) { return std::string(table.param.name); });

struct EndCase
{
    const char *name;
    bool collapse; // else the data stops
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

class StripRowPanelEndTest : public StripRowPanelTest, public testing::WithParamInterface<EndCase>
{ };

TEST_P(StripRowPanelEndTest, PanelSlidesAwayAndGoes)
{
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    finishSlide();
    // Turns null when the panel is deleted, so the checks below can see it go without touching
    // freed memory.
    QPointer<ExpandedPanel> panel = row->expandedPanel();
    ASSERT_TRUE(panel);

    if (GetParam().collapse)
        env.expansion.setExpanded(false);
    else
        row->setDataPresent(false);
    // The input shape drops the panel as soon as it is sent away, although the widget lives on
    // until the slide ends.
    EXPECT_FALSE(row->paintedRegion().contains(QPoint(317, 200))) << "it takes no clicks on its way out";
    env.wall.advance(PanelTransition::duration / 2);
    ASSERT_TRUE(panel) << "still on its way";
    EXPECT_LT(panel->y(), placed().y());
    EXPECT_GT(opacity(*panel), 0);
    EXPECT_LT(opacity(*panel), 1);
    finishSlide();
    EXPECT_FALSE(panel);
    EXPECT_EQ(row->expandedPanel(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, StripRowPanelEndTest,
                         testing::Values(EndCase{"Collapse", true}, EndCase{"DataStops", false}),
                         [](const auto &table) { return std::string(table.param.name); });

TEST_F(StripRowPanelTest, SlidesDownFromTheTopEdgeAndFadesIn)
{
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    ExpandedPanel *panel = row->expandedPanel();
    ASSERT_NE(panel, nullptr);
    const QRect target = placed();
    // For the default row this is y = 32 − 368 = −336, which puts the panel's bottom edge exactly
    // on its final top edge.
    EXPECT_EQ(panel->geometry(), target.translated(0, -target.height())) << "starts tucked above its place";
    EXPECT_EQ(opacity(*panel), 0);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks on the strips pass it";

    env.wall.advance(PanelTransition::duration / 2);
    EXPECT_EQ(panel->size(), target.size());
    EXPECT_GT(panel->y(), target.y() - target.height());
    EXPECT_LT(panel->y(), target.y());
    EXPECT_GT(opacity(*panel), 0);
    EXPECT_LT(opacity(*panel), 1);
    // What is still above the strips' bottom edge is cut off.
    const auto *effect = qobject_cast<PanelSlideEffect *>(panel->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // visibleTop() is measured in the panel's own coordinates: with the panel at y = −100, its
    // first 132 points lie above the strips' bottom edge at 32 and are cut off.
    EXPECT_EQ(effect->visibleTop(), target.y() - panel->y());
    QImage image(rowSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    row->render(&image);
    const int faded = image.pixelColor(317, target.y() + 2).alpha();
    EXPECT_GT(faded, 0);
    EXPECT_LT(faded, 240) << "half faded in";
    // The panel is 368 high, so pixel row 398 stays empty until its top has come down past 30.
    EXPECT_EQ(image.pixelColor(317, rowSize.height() - 2).alpha(), 0) << "its bottom has not come down yet";

    finishSlide();
    EXPECT_EQ(panel->geometry(), target);
    EXPECT_EQ(panel->graphicsEffect(), nullptr) << "fully opaque, with no effect left to pay for";
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TransparentForMouseEvents)) << "takes clicks once in place";
}

TEST_F(StripRowPanelTest, TurnsRoundWhenSentBackHalfway)
{
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    env.wall.advance(PanelTransition::duration / 2);
    QPointer<ExpandedPanel> panel = row->expandedPanel();
    env.expansion.setExpanded(false);
    // Less time back than was spent coming in, so the panel has not reached the end of its way out
    // when it is called again.
    env.wall.advance(PanelTransition::duration / 4);
    env.expansion.setExpanded(true);
    finishSlide();
    EXPECT_EQ(row->expandedPanel(), panel.data()) << "the same panel comes back";
    EXPECT_EQ(panel->geometry(), placed());
}

TEST_F(StripRowPanelTest, ReducedMotionShowsAndRemovesAtOnce)
{
    // Set before the row is built. No time is advanced in this test, so the panel must be in
    // place, and later gone, within the setExpanded() calls themselves.
    env.reduceMotion = true;
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    ASSERT_NE(row->expandedPanel(), nullptr);
    EXPECT_EQ(row->expandedPanel()->geometry(), placed());
    EXPECT_EQ(row->expandedPanel()->graphicsEffect(), nullptr);
    env.expansion.setExpanded(false);
    EXPECT_EQ(row->expandedPanel(), nullptr);
}

TEST_F(StripRowPanelTest, ARowMadeWhileOpenShowsThePanelInPlace)
{
    // Expanded before the row exists, so the row sees no change to react to: it has to read the
    // state when it is built, and it skips the slide.
    env.expansion.setExpanded(true);
    const auto row = makeRow();
    ASSERT_NE(row->expandedPanel(), nullptr);
    EXPECT_EQ(row->expandedPanel()->geometry(), placed());
}

TEST_F(StripRowPanelTest, PanelFollowsTheRowsSize)
{
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    finishSlide();
    // The host grows and shrinks the row; the panel never gets a negative height.
    for (const QSize size : {QSize(800, 300), QSize(800, 20), QSize(634, 400)}) {
        row->resize(size);
        // A height of 300 leaves 268 for the panel; 20 is less than the 32 taken at the top, so
        // −12 becomes 0 and the panel keeps its place and width.
        EXPECT_EQ(row->expandedPanel()->geometry(), QRect(0, 32, size.width(), std::max(0, size.height() - 32)))
            << size.width() << "x" << size.height();
    }
}

TEST_F(StripRowPanelTest, ScrollPlacesOutliveThePanel)
{
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    // Addresses are compared, so the panel must use the row's own object and not a copy; that is
    // why the places survive the panel.
    ASSERT_EQ(&row->expandedPanel()->scrollMemory(), &row->scrollMemory());
    row->scrollMemory().tickerLine = u"ETH"_s;
    row->scrollMemory().newsRow = 7;

    env.expansion.setExpanded(false);
    finishSlide();
    ASSERT_EQ(row->expandedPanel(), nullptr);
    env.expansion.setExpanded(true);
    ASSERT_NE(row->expandedPanel(), nullptr);
    EXPECT_EQ(&row->expandedPanel()->scrollMemory(), &row->scrollMemory());
    EXPECT_EQ(row->scrollMemory().tickerLine, u"ETH"_s);
    EXPECT_EQ(row->scrollMemory().newsRow, 7);
}

TEST_F(StripRowPanelTest, EngineStateReachesThePanel)
{
    const auto row = makeRow();
    // Set while no panel exists, so the row has to keep the tickers and hand them over when it
    // makes one.
    row->setTickers({ticker(u"BTC"_s)});
    env.expansion.setExpanded(true);
    finishSlide();
    EXPECT_EQ(menuSymbols(*row->expandedPanel()), QStringList{u"BTC"_s}) << "a new panel starts from the row's state";
    row->setTickers({ticker(u"ETH"_s), ticker(u"SOL"_s)});
    EXPECT_EQ(menuSymbols(*row->expandedPanel()), (QStringList{u"ETH"_s, u"SOL"_s}));
}

TEST_F(StripRowPanelTest, TickerHalfTakesTheSideOfTheTickerStrip)
{
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    EXPECT_FALSE(row->expandedPanel()->tickerOnLeft()) << "news on side A by default";
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::Strip);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->expandedPanel()->tickerOnLeft());
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::BreakingNews);
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->expandedPanel()->tickerOnLeft());
}

TEST_F(StripRowPanelTest, PointerOnThePanelLeavesTheFlanks)
{
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::Strip);
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    finishSlide();
    const QPointF flank = row->rowLayout().left.center();
    QMouseEvent move(QEvent::MouseMove, flank, row->mapToGlobal(flank), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(row.get(), &move);
    ASSERT_TRUE(row->strip(StripRow::Side::A)->isHovered());

    const QPointF inside(20, 20);
    // Qt sends a parent no leave event when the pointer moves onto a child, so the row has to end
    // the hover from the panel's enter event.
    QEnterEvent enter(inside, inside, row->expandedPanel()->mapToGlobal(inside));
    QCoreApplication::sendEvent(row->expandedPanel(), &enter);
    EXPECT_FALSE(row->strip(StripRow::Side::A)->isHovered()) << "a hover must not hold the marquees";
}

TEST_F(StripRowPanelTest, InputShapeKeepsTheRoundedCornersOut)
{
    const auto row = makeRow();
    env.expansion.setExpanded(true);
    // No time is advanced: the region takes in the panel's final place as soon as it expands,
    // while the panel itself is still above it and lets clicks through.
    const QRegion region = row->paintedRegion();
    EXPECT_TRUE(region.contains(QPoint(317, 399)));
    EXPECT_FALSE(region.contains(QPoint(0, 399)));
    EXPECT_FALSE(region.contains(QPoint(633, 399)));
}

TEST_F(StripRowPanelTest, MatchesTheReviewedPicture)
{
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::Strip);
    Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), SideMode::News);
    const auto row = makeRow(QSize(634, 240));
    row->setTickers({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    env.expansion.setExpanded(true);
    finishSlide();
    QCoreApplication::processEvents();
    QImage image(QSize(634, 240) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    row->render(&image);
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(image, u"panel"_s, u"expanded_row-2x.png"_s));
}

// On narrow screens the open panel is the width the host gives it there: wider than the strips,
// so that headlines show their first words and ticker rows their change.
struct NarrowCase
{
    const char *name;
    QSizeF screen; // points
    int ratio;
};

void PrintTo(const NarrowCase &c, std::ostream *os)
{
    *os << c.name << " at " << c.ratio << "x";
}

class StripRowNarrowPictureTest : public StripRowPanelTest, public testing::WithParamInterface<NarrowCase>
{ };

TEST_P(StripRowNarrowPictureTest, MatchesTheReviewedPicture)
{
    const NarrowCase &c = GetParam();
    Prefs::setValue(SettingsKeys::fennerwhiskSideAMode(), SideMode::News);
    Prefs::setValue(SettingsKeys::fennerwhiskSideBMode(), SideMode::Strip);
    ScreenInfo screen = TestScreens::plainMonitor(c.screen.width(), c.ratio);
    screen.frame = screen.availableFrame = QRectF(QPointF(0, 0), c.screen);
    // The row gets the size PanelFrame works out for the expanded panel on this screen, rounded to
    // whole points because a widget has no fractional size.
    const QRectF frame = PanelFrame::frame(screen, true, 380);
    const QSize size(int(std::lround(frame.width())), int(std::lround(frame.height())));

    // makeRow() is not used because it would put the plain monitor's geometry in place of this
    // screen's.
    geometry.update(screen);
    StripRow row(env.context(), shader, geometry);
    row.resize(size);
    row.show();
    auto line = [](const QString &symbol, const QString &price, const QString &change, bool up) {
        TickerLine::Fields fields;
        fields.symbol = symbol;
        fields.priceText = price;
        fields.pctText = change;
        fields.isUp = up;
        fields.spark = {1, 3, 2, 4, 3, 5};
        return TickerLine(fields);
    };
    row.setTickers({line(u"BTC"_s, u"97214.50"_s, u"+2.31"_s, true), line(u"ETH"_s, u"3641.22"_s, u"-1.08"_s, false)});
    // The lists run in parallel: position 1 in each belongs to the chipmaker headline. The third
    // headline has an empty URL.
    NewsSnapshot news;
    news.loading = false;
    news.headlines = {u"Central bank holds rates steady as inflation cools"_s,
                      u"Chipmaker shares jump after record quarterly sales"_s, u"Oil slips as supply worries ease"_s};
    news.breakingMask = {true, false, false};
    news.urls = {u"https://example.com/1"_s, u"https://example.com/2"_s, QString()};
    news.sources = {u"Wire"_s, u"Markets"_s, u"Wire"_s};
    // Ages are counted from the simulated clock, so the picture does not depend on when the test
    // runs.
    const QDateTime now = env.wall.wallNow();
    news.times = {now.addSecs(-60), now.addSecs(-600), now.addSecs(-3600)};
    news.laneMask = {3, 3, 3};
    row.setNews(news);
    env.expansion.setExpanded(true);
    finishSlide();
    QCoreApplication::processEvents();

    QImage image(size * c.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::transparent);
    row.render(&image);
    const QString name = u"expanded_row-%1-%2x.png"_s.arg(QString::fromLatin1(c.name)).arg(c.ratio);
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(image, u"panel"_s, name));
}

INSTANTIATE_TEST_SUITE_P(Screens, StripRowNarrowPictureTest,
                         testing::Values(NarrowCase{"960pt", {960, 540}, 1}, NarrowCase{"960pt", {960, 540}, 2},
                                         NarrowCase{"1093pt", {1092.8, 614.4}, 1},
                                         NarrowCase{"1093pt", {1092.8, 614.4}, 2}),
                         [](const testing::TestParamInfo<NarrowCase> &param) {
                             // Gives names such as w960pt_2x. The ratio has to be in them, since
                             // each width comes twice and GoogleTest wants unique names.
                             return std::string("w") + param.param.name + "_" + std::to_string(param.param.ratio) + "x";
                         });

} // namespace
