// How a pin's title is drawn: its runs and colours, and the tray items that show it.
#include "ui/menubar/pin_title.h"

#include "ui/components/ticker_colors.h"
#include "ui/menubar/tray_status_host.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

namespace {

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor at(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The base colour passed to runs(); expected runs that are not green or red are this colour at
// some alpha.
const QColor label = Qt::white;

struct RunCase
{
    const char *name;
    // Initialised by position: symbol, value, optional delta, whether the delta is coloured,
    // whether it is rising, and whether the title is stale.
    PinDecision::TitleParts parts;
    QList<PinTitle::Run> runs;
};

class PinTitleRunsTest : public testing::TestWithParam<RunCase>
{ };

TEST_P(PinTitleRunsTest, ColourEachRun)
{
    EXPECT_EQ(PinTitle::runs(GetParam().parts, label), GetParam().runs);
}

// Symbol and value share the first run; the delta, with its leading space, is the second. A
// coloured delta is green or red by its rising flag, while a plain one takes the label at 0.75.
// Staleness multiplies each alpha by 0.45, so a stale plain delta gets 0.75 × 0.45 = 0.3375. A
// missing delta gives no second run, but an empty one still gives a run holding just the space.
INSTANTIATE_TEST_SUITE_P(
    PinTitle, PinTitleRunsTest,
    testing::Values(
        RunCase{"RisingDelta",
                {u"BTC"_s, u"$97,000"_s, u"+1.2%"_s, true, true, false},
                {{u"BTC $97,000"_s, at(label, 1)}, {u" +1.2%"_s, at(TickerColors::systemGreen(), 1)}}},
        RunCase{"FallingDelta",
                {u"ETH"_s, u"$3,600"_s, u"-0.4%"_s, true, false, false},
                {{u"ETH $3,600"_s, at(label, 1)}, {u" -0.4%"_s, at(TickerColors::systemRed(), 1)}}},
        RunCase{"PlainDeltaRecedes",
                {u"SYS"_s, u"12%"_s, u"61%"_s, false, true, false},
                {{u"SYS 12%"_s, at(label, 1)}, {u" 61%"_s, at(label, 0.75)}}},
        RunCase{"StalePlainDelta",
                {u"SYS"_s, u"12%"_s, u"61%"_s, false, true, true},
                {{u"SYS 12%"_s, at(label, 0.45)}, {u" 61%"_s, at(label, 0.3375)}}},
        RunCase{"StaleColouredDelta",
                {u"BTC"_s, u"$97,000"_s, u"+1.2%"_s, true, true, true},
                {{u"BTC $97,000"_s, at(label, 0.45)}, {u" +1.2%"_s, at(TickerColors::systemGreen(), 0.45)}}},
        RunCase{"NoDelta", {u"London"_s, u"18°C"_s, std::nullopt, false, true, false}, {{u"London 18°C"_s, label}}},
        RunCase{"EmptyDeltaStillARun",
                {u"A"_s, u"1"_s, u""_s, false, true, false},
                {{u"A 1"_s, label}, {u" "_s, at(label, 0.75)}}},
        // What a pin shows before its first line.
        RunCase{
            "WaitingForData", {u"BTC"_s, u"—"_s, std::nullopt, false, true, true}, {{u"BTC —"_s, at(label, 0.45)}}}),
    [](const testing::TestParamInfo<RunCase> &tested) { return std::string(tested.param.name); });

TEST(PinTitle, TextJoinsTheRuns)
{
    // The space before the delta comes from its run, so joining must not add another.
    EXPECT_EQ(PinTitle::text({u"BTC"_s, u"$97,000"_s, u"+1.2%"_s, true, true, false}), u"BTC $97,000 +1.2%"_s);
    EXPECT_EQ(PinTitle::text({u"BTC"_s, u"—"_s, std::nullopt, false, true, true}), u"BTC —"_s);
}

TEST(PinTitle, FontIsTheSystemFontAtTwelvePixelsMedium)
{
    EXPECT_EQ(PinTitle::font().pixelSize(), 12);
    EXPECT_EQ(PinTitle::font().weight(), QFont::Medium);
}

TEST(PinTitle, DigitsKeepTheTitlesWidth)
{
    // The two titles differ only in their digits, narrow ones against wide ones, so equal widths
    // mean that a changing price does not shift the title.
    const PinDecision::TitleParts a{u"BTC"_s, u"$11,111"_s, u"+1.11%"_s, true, true, false};
    PinDecision::TitleParts b = a;
    b.value = u"$88,888"_s;
    b.delta = u"+8.88%"_s;
    // Rules out a pass in which both widths are zero.
    EXPECT_GT(PinTitle::width(a), 0);
    EXPECT_DOUBLE_EQ(PinTitle::width(a), PinTitle::width(b));
}

TEST(TrayStatusHost, ShowsTheTitleInTheIconAndTooltip)
{
    TrayStatusHost host;
    // Creating the item registers it under its key, but its icon stays null until the first title
    // is set.
    host.createItem(u"BTC"_s, std::nullopt, u"Fennerwhisk — BTC"_s);
    ASSERT_NE(host.icon(u"BTC"_s), nullptr);
    EXPECT_TRUE(host.icon(u"BTC"_s)->icon().isNull());

    host.setTitle(u"BTC"_s, {u"BTC"_s, u"$97,000"_s, u"+1.2%"_s, true, true, false});
    EXPECT_FALSE(host.icon(u"BTC"_s)->icon().isNull());
    // The tooltip is the name given at creation, a line break, and the title's joined text.
    EXPECT_EQ(host.icon(u"BTC"_s)->toolTip(), u"Fennerwhisk — BTC\nBTC $97,000 +1.2%"_s);
    // A square picture at the tray's size, not a strip of text squeezed into one.
    EXPECT_EQ(host.icon(u"BTC"_s)->icon().pixmap(QSize(22, 22), 1.0).size(), QSize(22, 22));

    host.removeItem(u"BTC"_s);
    EXPECT_EQ(host.icon(u"BTC"_s), nullptr);
    host.setTitle(u"BTC"_s, {}); // an item that is gone is ignored
}

// A ticker's price moves every second while its change, which the icon shows, mostly does not:
// such a title keeps the icon and what it has drawn, and only the tooltip follows.
TEST(TrayStatusHost, ATitleThatLeavesTheFaceKeepsTheIcon)
{
    TrayStatusHost host;
    host.createItem(u"BTC"_s, std::nullopt, u"Fennerwhisk — BTC"_s);
    QSystemTrayIcon *icon = host.icon(u"BTC"_s);
    host.setTitle(u"BTC"_s, {u"BTC"_s, u"$97,000"_s, u"+1.2%"_s, true, true, false});
    // A QIcon's cache key identifies its contents, so an unchanged key shows that the icon was not
    // replaced.
    const qint64 first = icon->icon().cacheKey();

    // Only the price differs, 97,000 to 97,010; the delta is the same, so the key must stay while
    // the tooltip changes.
    host.setTitle(u"BTC"_s, {u"BTC"_s, u"$97,010"_s, u"+1.2%"_s, true, true, false});
    EXPECT_EQ(icon->icon().cacheKey(), first);
    EXPECT_EQ(icon->toolTip(), u"Fennerwhisk — BTC\nBTC $97,010 +1.2%"_s);

    host.setTitle(u"BTC"_s, {u"BTC"_s, u"$97,400"_s, u"+1.6%"_s, true, true, false});
    const qint64 second = icon->icon().cacheKey();
    EXPECT_NE(second, first);
    // The texts are identical to the previous title's; the stale flag alone must produce a new
    // icon.
    host.setTitle(u"BTC"_s, {u"BTC"_s, u"$97,400"_s, u"+1.6%"_s, true, true, true});
    EXPECT_NE(icon->icon().cacheKey(), second); // dimmed: a new face
}

TEST(TrayStatusHost, OnlyALeftClickOpensThePopover)
{
    TrayStatusHost host;
    QStringList activated;
    std::optional<PopoverAnchor> last;
    // Records each call, so the test can check which clicks got through as well as the key and
    // anchor they carried.
    host.setActivationHandler([&](const QString &key, const PopoverAnchor &anchor) {
        activated.append(key);
        last = anchor;
    });
    host.createItem(u"ETH"_s, std::nullopt, u"Fennerwhisk — ETH"_s);
    QSystemTrayIcon *icon = host.icon(u"ETH"_s);
    // The tray icon's signal is emitted by hand, which needs no real system tray or mouse.
    Q_EMIT icon->activated(QSystemTrayIcon::Context);
    Q_EMIT icon->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_TRUE(activated.isEmpty());

    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    // Exactly one entry: the two earlier clicks added nothing, and the handler received the key
    // the item was created with.
    EXPECT_EQ(activated, QStringList{u"ETH"_s});
    ASSERT_TRUE(last);
    // With no tray the icon has no known place; the pointer stands in.
    EXPECT_FALSE(last->itemGeometry);
    EXPECT_TRUE(last->cursor);
}

} // namespace
