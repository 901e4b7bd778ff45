// The drop-down panel: its two halves and which side each takes, the settings button, the
// right-click chart menu, and how it looks.
#include "ui/panel/expanded_panel.h"

#include "ui/components/shader_driver.h"
#include "ui/panel/news_panel.h"
#include "ui/panel/panel_scroll_memory.h"
#include "ui/panel/ticker_panel.h"

#include "../strips/strip_test_env.h"
#include "golden_image.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

// Builds a line with a fixed price, since these tests look at the symbol and the kind. Any kind
// but Ticker also gets an id joining the kind's number and the symbol, so two such lines differ in
// id when either part does.
TickerLine line(const QString &symbol, SlotKind kind = SlotKind::Ticker)
{
    TickerLine::Fields fields;
    fields.symbol = symbol;
    fields.kind = kind;
    fields.priceText = u"1.00"_s;
    if (kind != SlotKind::Ticker)
        fields.id = u"%1|%2"_s.arg(int(kind)).arg(symbol);
    return TickerLine(fields);
}

class ExpandedPanelTest : public testing::Test
{
protected:
    // Builds and shows a panel wired to the fixture: requested charts are added to `charts` and
    // requested settings tabs to `settingsTabs`. The openers capture `this` and the panel refers
    // to `memory`, so the panel must not outlive the fixture; each test keeps it in a local.
    std::unique_ptr<ExpandedPanel> makePanel(bool tickerOnLeft, QSize size = QSize(1200, 420))
    {
        auto panel = std::make_unique<ExpandedPanel>(env.context(), shader, memory, tickerOnLeft);
        panel->setChartOpener([this](const QString &symbol) { charts.append(symbol); });
        panel->setSettingsOpener([this](std::optional<SettingsTab> tab) { settingsTabs.push_back(tab); });
        panel->resize(size);
        panel->show();
        return panel;
    }

    // Right-clicks the panel; the menu it opened, if any.
    static QMenu *rightClick(ExpandedPanel &panel, bool *accepted = nullptr)
    {
        const QPoint pos(panel.width() / 2, panel.height() / 2);
        // Sent straight to the panel, so the panes under the centre point get no chance to handle
        // it first.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, panel.mapToGlobal(pos));
        QCoreApplication::sendEvent(&panel, &event);
        if (accepted)
            *accepted = event.isAccepted();
        // This finds any QMenu below the panel, including one left by an earlier click, so a test
        // should right-click a given panel once.
        return panel.findChild<QMenu *>();
    }

    static QImage render(QWidget &widget, qreal ratio)
    {
        // The image is sized in device pixels, while its pixel ratio lets the widget paint in
        // points: 400 × 200 points at ratio 2 make 800 × 400 pixels.
        QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // Starting transparent means that any alpha read back later was painted by the widget.
        image.fill(Qt::transparent);
        // Without the window background a top-level widget gets: in the strip row it has none.
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Must stay above `shader`, which is built from `env.wall`; members are initialised in the
    // order they are declared.
    StripTestEnv env;
    ShaderDriver shader{{}, env.wall};
    PanelScrollMemory memory;
    QStringList charts;
    std::vector<std::optional<SettingsTab>> settingsTabs;
};

// A panel size with the pane rectangles expected for the given side. The rectangles must cover the
// two halves, because the test also expects the panes to trade them when the side is switched.
struct HalvesCase
{
    const char *name;
    bool tickerOnLeft;
    QSize size;
    QRect tickerPane;
    QRect newsPane;
};

// GoogleTest finds this by the argument's type and prints the case name in failures instead of the
// raw bytes of the struct.
void PrintTo(const HalvesCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExpandedPanelHalvesTest : public ExpandedPanelTest, public testing::WithParamInterface<HalvesCase>
{ };

TEST_P(ExpandedPanelHalvesTest, EachPaneTakesExactlyHalfOnItsSide)
{
    const HalvesCase c = GetParam();
    const auto panel = makePanel(c.tickerOnLeft, c.size);
    EXPECT_EQ(panel->tickerPanel().geometry(), c.tickerPane);
    EXPECT_EQ(panel->newsPanel().geometry(), c.newsPane);
    // isVisibleTo() asks whether the pane itself is hidden relative to the panel, so the answer
    // does not depend on the panel's own state on screen.
    EXPECT_TRUE(panel->tickerPanel().isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->newsPanel().isVisibleTo(panel.get()));

    // The strip layout above may change while the panel is open.
    panel->setTickerOnLeft(!c.tickerOnLeft);
    // The rectangles belong to the sides, not to the panes. With a width of 635 the tickers move
    // from the 318-point right half to the 317-point left one.
    EXPECT_EQ(panel->tickerPanel().geometry(), c.newsPane);
    EXPECT_EQ(panel->newsPanel().geometry(), c.tickerPane);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExpandedPanelHalvesTest,
    testing::Values(HalvesCase{"TickersLeft", true, {1200, 420}, {0, 0, 600, 420}, {600, 0, 600, 420}},
                    HalvesCase{"NewsLeft", false, {1200, 420}, {600, 0, 600, 420}, {0, 0, 600, 420}},
                    // The host never gives less than nothing; nothing still builds both panes.
                    HalvesCase{"NoHeight", true, {634, 0}, {0, 0, 317, 0}, {317, 0, 317, 0}},
                    // Whole points: an odd width leaves the extra one to the right half.
                    HalvesCase{"OddWidth", false, {635, 300}, {317, 0, 318, 300}, {0, 0, 317, 300}}),
    [](const auto &table) { return std::string(table.param.name); });

TEST_F(ExpandedPanelTest, ListsKeepTheirPlacesInTheHostsMemory)
{
    const auto panel = makePanel(true);
    // Compares addresses: the panel has to use the caller's object, as a copy would lose the
    // places along with the panel.
    EXPECT_EQ(&panel->scrollMemory(), &memory);
}

// The lines given to the panel and the chart entries expected from them, in order. `offered` holds
// plain symbols, without the doubled ampersands of menu text.
struct MenuCase
{
    const char *name;
    QList<TickerLine> lines;
    QStringList offered; // empty: no menu at all
};

void PrintTo(const MenuCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExpandedPanelMenuTest : public ExpandedPanelTest, public testing::WithParamInterface<MenuCase>
{ };

TEST_P(ExpandedPanelMenuTest, OffersAChartOfEachMarketTicker)
{
    const MenuCase c = GetParam();
    const auto panel = makePanel(true);
    panel->setTickers(c.lines);
    // Starts as true so that the false expected below has to come from the event.
    bool accepted = true;
    QMenu *menu = rightClick(*panel, &accepted);
    if (c.offered.isEmpty()) {
        EXPECT_EQ(menu, nullptr) << "no empty menu";
        EXPECT_FALSE(accepted) << "the right-click is left to whatever lies below";
        return;
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(accepted);
    const QList<QAction *> actions = menu->actions();
    // The extra action is the heading, a separator with text. Five lines with three tickers among
    // them therefore give four actions.
    ASSERT_EQ(actions.size(), c.offered.size() + 1);
    EXPECT_TRUE(actions.front()->isSeparator());
    EXPECT_EQ(actions.front()->text(), u"Open full-screen chart"_s);
    QStringList titles;
    for (QAction *action : actions.mid(1)) {
        // A single ampersand in an action's text marks a shortcut letter, so a literal one is
        // doubled: "M&&M" in the menu is the symbol "M&M".
        titles.append(action->text().replace(u"&&"_s, u"&"_s));
        // Triggering calls the chart opener before it returns, so `charts` fills in menu order.
        action->trigger();
    }
    EXPECT_EQ(titles, c.offered);
    EXPECT_EQ(charts, c.offered) << "each action opens its own symbol's chart";
    // The menu is still open here: the right-click returned without waiting for a choice, which a
    // menu run with exec() would not allow.
    menu->close();
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpandedPanelMenuTest,
    testing::Values(MenuCase{"NoLines", {}, {}},
                    MenuCase{"OnlyOtherSlots",
                             {line(u"London"_s, SlotKind::Weather), line(u"Followers"_s, SlotKind::Social),
                              line(u"CPU"_s, SlotKind::System)},
                             {}},
                    MenuCase{"TickersInOrderOthersLeftOut",
                             {line(u"ETH"_s), line(u"London"_s, SlotKind::Weather), line(u"BTC"_s),
                              line(u"CPU"_s, SlotKind::System), line(u"AAPL"_s)},
                             {u"ETH"_s, u"BTC"_s, u"AAPL"_s}},
                    // Two slots of one symbol: two entries, both for the one chart window.
                    MenuCase{"SameSymbolTwice", {line(u"BTC"_s), line(u"BTC"_s)}, {u"BTC"_s, u"BTC"_s}},
                    MenuCase{"AmpersandIsText", {line(u"M&M"_s)}, {u"M&M"_s}}),
    [](const auto &table) { return std::string(table.param.name); });

TEST_F(ExpandedPanelTest, MenuFollowsTheLatestLines)
{
    const auto panel = makePanel(true);
    panel->setTickers({line(u"BTC"_s)});
    // The second call replaces the first list. If BTC were kept, the click would still open a
    // menu.
    panel->setTickers({line(u"London"_s, SlotKind::Weather)});
    EXPECT_EQ(rightClick(*panel), nullptr);
}

TEST_F(ExpandedPanelTest, ARowsChartRequestOpensTheChart)
{
    const auto panel = makePanel(false);
    // Emits the pane's signal by hand, so this covers the forwarding from the pane to the chart
    // opener and not how a row comes to emit it.
    Q_EMIT panel->tickerPanel().chartRequested(u"SOL"_s);
    EXPECT_EQ(charts, QStringList{u"SOL"_s});
}

TEST_F(ExpandedPanelTest, SettingsButtonOpensSettingsWithoutATab)
{
    const auto panel = makePanel(true);
    QAbstractButton &button = panel->settingsButton();
    EXPECT_EQ(button.toolTip(), u"Open Settings"_s);
    EXPECT_EQ(button.accessibleName(), u"Open Settings"_s);
    // An 18-point symbol with 10 points all round, in the top right corner, over the lists.
    EXPECT_EQ(button.geometry(), QRect(1200 - 38, 0, 38, 38));
    EXPECT_EQ(panel->childAt(1200 - 2, 2), &button) << "the padding takes the click too";
    // The button's centre: 38 / 2 = 19 points in from the right and the top. childAt() returns the
    // topmost child, so a list lying over the button would fail here.
    EXPECT_EQ(panel->childAt(1200 - 19, 19), &button);

    // In the button's own coordinates, and inside the 10-point padding. A button counts a click
    // when the release also falls within it, so both events use this point.
    const QPoint corner(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, corner, button.mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The last button argument is what is still held after the event: nothing, once the left
    // button is up.
    QMouseEvent release(QEvent::MouseButtonRelease, corner, button.mapToGlobal(corner), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &press);
    QCoreApplication::sendEvent(&button, &release);
    // Has to stop the test on failure, as front() on an empty vector is undefined.
    ASSERT_EQ(settingsTabs.size(), 1u);
    EXPECT_EQ(settingsTabs.front(), std::nullopt) << "the window shows the tab it would show anyway";
}

TEST_F(ExpandedPanelTest, HangsSquareAndIsRoundedAtTheBottom)
{
    const auto panel = makePanel(true, QSize(400, 200));
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = render(*panel, ratio);
        // Takes points and reads the device pixel there. The half points reach the last pixel at
        // both ratios: 399.5 gives column 399 at 1× and 799 at 2×.
        auto at = [&](double x, double y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
        // Black, letting 4 % of the desktop through.
        EXPECT_NEAR(at(100, 100).alpha(), 245, 1) << ratio;
        EXPECT_EQ(at(100, 100).red(), 0) << ratio;
        EXPECT_NEAR(at(0, 0).alpha(), 245, 1) << "square top corners, " << ratio;
        EXPECT_NEAR(at(399.5, 0).alpha(), 245, 1) << ratio;
        EXPECT_EQ(at(0.5, 199.5).alpha(), 0) << "rounded bottom corners, " << ratio;
        EXPECT_EQ(at(399.5, 199.5).alpha(), 0) << ratio;
        EXPECT_NEAR(at(14, 199.5).alpha(), 245, 1) << "the bottom edge is straight past the radius, " << ratio;
        // A faint white line between the halves, one point wide.
        EXPECT_NEAR(at(200.5, 100).red(), 25, 2) << ratio;
        // The line covers x from 200 to 201, which is columns 400 and 401 at 2×. These two probes
        // read columns 399 and 403, so a wider or shifted line shows up as red above 0.
        EXPECT_EQ(at(199.5, 100).red(), 0) << ratio;
        EXPECT_EQ(at(201.5, 100).red(), 0) << ratio;
    }
}

TEST_F(ExpandedPanelTest, MatchesTheReviewedPicture)
{
    const auto panel = makePanel(true, QSize(640, 240));
    panel->setTickers({line(u"BTC"_s), line(u"ETH"_s)});
    // Delivers what is still queued after setTickers(), so that the picture shows the settled
    // panel.
    QCoreApplication::processEvents();
    // Rendered at ratio 2, the 640 × 240 panel gives a picture of 1280 × 480 pixels.
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(render(*panel, 2), u"panel"_s, u"expanded_panel-2x.png"_s));
}

} // namespace
