// The bar of pins shown where the desktop has no tray: its place, its buttons' order, their
// clicks and its look.
#include "ui/menubar/pin_bar_host.h"

#include "golden_image.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The three texts of btc come back joined by spaces as its button's accessible name in
// ReadsInPinOrder, and all five titles feed the golden pictures, so changing one means changing
// what those tests expect.
const PinDecision::TitleParts btc{u"BTC"_s, u"$97,214"_s, u"+2.31%"_s, true, true, false};
const PinDecision::TitleParts london{u"London"_s, u"UV 6"_s, std::nullopt, false, true, false};
const PinDecision::TitleParts cpu{u"SYS"_s, u"12%"_s, u"61%"_s, false, true, false};
const PinDecision::TitleParts ethWaiting{u"ETH"_s, u"—"_s, std::nullopt, false, true, true};
const PinDecision::TitleParts solFalling{u"SOL"_s, u"$151.20"_s, u"-3.05%"_s, true, false, true};

// The items as the controller makes them: last pin first.
void fill(PinBarHost &host)
{
    // Creation runs ETH, SOL, SYS, WX, BTC, while ReadsInPinOrder expects exactly the reverse from
    // left to right, so each new item has to land left of the earlier ones.
    host.createItem(u"ETH"_s, std::nullopt, u"Fennerwhisk — ETH"_s);
    host.createItem(u"SOL"_s, std::nullopt, u"Fennerwhisk — SOL"_s);
    host.createItem(u"SYS|CPURAM"_s, u"cpu"_s, u"Fennerwhisk — SYS"_s);
    host.createItem(u"WX|UV"_s, u"sun.max"_s, u"Fennerwhisk — London"_s);
    host.createItem(u"BTC"_s, std::nullopt, u"Fennerwhisk — BTC"_s);
    // Titles are matched by key, so setting them in the opposite order to creation must not move a
    // button.
    host.setTitle(u"BTC"_s, btc);
    host.setTitle(u"WX|UV"_s, london);
    host.setTitle(u"SYS|CPURAM"_s, cpu);
    host.setTitle(u"SOL"_s, solFalling);
    host.setTitle(u"ETH"_s, ethWaiting);
}

QImage render(QWidget &bar, qreal ratio)
{
    // The image is sized in device pixels: a 300 by 30 bar at ratio 2 needs 600 by 60. The ratio
    // set next lets the bar still paint in its own logical coordinates.
    QImage image(bar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A grey desktop behind the bar, so its rounded corners show.
    image.fill(QColor(0x6E, 0x76, 0x80));
    // DrawChildren alone leaves out DrawWindowBackground, which would otherwise cover the grey
    // with the widget's background.
    bar.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(PinBarHost, HiddenUntilItHoldsAPin)
{
    PinBarHost host;
    EXPECT_FALSE(host.bar()->isVisible());
    host.createItem(u"BTC"_s, std::nullopt, u"Fennerwhisk — BTC"_s);
    EXPECT_TRUE(host.bar()->isVisible());
    host.removeItem(u"BTC"_s);
    EXPECT_FALSE(host.bar()->isVisible());
    // A removed key has to give null, not a pointer to the old button.
    EXPECT_EQ(host.button(u"BTC"_s), nullptr);
}

TEST(PinBarHost, SitsAtTheTopRightOfTheUsableArea)
{
    PinBarHost host;
    fill(host);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = host.bar()->geometry();
    // QRect::right() is left + width - 1, so an area 800 wide from 0 ends at 799. Both sides use
    // the same convention, and the difference is exactly the margin.
    EXPECT_EQ(frame.right(), area.right() - PinBarHost::screenMargin);
    EXPECT_EQ(frame.top(), area.top() + PinBarHost::screenMargin);
    EXPECT_TRUE(host.bar()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(host.bar()->windowFlags().testFlag(Qt::FramelessWindowHint));

    // A longer title widens the bar leftwards; its right edge stays.
    host.setTitle(u"BTC"_s, {u"BTC"_s, u"$197,214.55"_s, u"+12.31%"_s, true, true, false});
    EXPECT_GT(host.bar()->width(), frame.width());
    EXPECT_EQ(host.bar()->geometry().right(), frame.right());
}

TEST(PinBarHost, ReadsInPinOrder)
{
    PinBarHost host;
    fill(host);
    QList<int> lefts;
    for (const QString &key : {u"BTC"_s, u"WX|UV"_s, u"SYS|CPURAM"_s, u"SOL"_s, u"ETH"_s}) {
        // Fatal on null, because the next line dereferences the button.
        ASSERT_NE(host.button(key), nullptr) << key.toStdString();
        lefts.append(host.button(key)->geometry().left());
    }
    EXPECT_TRUE(std::is_sorted(lefts.cbegin(), lefts.cend())) << testing::PrintToString(lefts);
    EXPECT_EQ(host.button(u"BTC"_s)->toolTip(), u"Fennerwhisk — BTC"_s);
    EXPECT_EQ(host.button(u"BTC"_s)->accessibleName(), u"BTC $97,214 +2.31%"_s);
}

TEST(PinBarHost, ClickingAPinReportsItWithItsPlace)
{
    PinBarHost host;
    fill(host);
    QStringList activated;
    std::optional<PopoverAnchor> last;
    host.setActivationHandler([&](const QString &key, const PopoverAnchor &anchor) {
        activated.append(key);
        last = anchor;
    });
    QAbstractButton *button = host.button(u"SOL"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(activated, QStringList{u"SOL"_s});
    // Guards both dereferences below: the handler must have run, and its anchor must carry a
    // geometry.
    ASSERT_TRUE(last && last->itemGeometry);
    // The anchor is in global screen coordinates, hence the mapping of the button's own corner.
    EXPECT_EQ(*last->itemGeometry, QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));

    // Without a handler a click is harmless.
    host.setActivationHandler({});
    QTest::mouseClick(button, Qt::LeftButton);
    // The count stays at one because the cleared handler no longer appends.
    EXPECT_EQ(activated.size(), 1);
}

TEST(PinBarHost, ReplacingAnItemKeepsOneButton)
{
    PinBarHost host;
    host.createItem(u"BTC"_s, std::nullopt, u"Fennerwhisk — BTC"_s);
    host.createItem(u"BTC"_s, std::nullopt, u"Fennerwhisk — BTC"_s);
    // findChildren also finds a child that is only waiting for deleteLater, so the replaced button
    // must have left the bar by the time createItem returns.
    EXPECT_EQ(host.bar()->findChildren<QAbstractButton *>().size(), 1);
}

// The parameter is the device pixel ratio of the picture.
class PinBarGoldenTest : public testing::TestWithParam<int>
{ };

TEST_P(PinBarGoldenTest, MatchesTheReviewedPicture)
{
    const int ratio = GetParam();
    PinBarHost host;
    fill(host);
    const QString name = ratio == 1 ? u"pin_bar.png"_s : u"pin_bar@%1x.png"_s.arg(ratio);
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(render(*host.bar(), ratio), u"menubar"_s, name));
}

INSTANTIATE_TEST_SUITE_P(PinBar, PinBarGoldenTest, testing::Values(1, 2));

} // namespace
