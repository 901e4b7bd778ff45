// The one pin popover: toggling by key in any letter case, replacing another pin's popover,
// forgetting a popover that closed by itself but not one that opened after a late closing
// notice, a fresh view per opening, and where the popover goes on screen.
#include "ui/menubar/pin_popover_controller.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"
#include "ui/menubar/pin_detail_view.h"

#include "qt_printers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The two entries that SetUp writes to the stored watchlist; the tests open popovers by these
// symbols.
const WatchEntry btc{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s};
const WatchEntry eth{.sym = u"ETH"_s, .source = u"hl"_s, .hl = u"ETH"_s};

class PinPopoverControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The wipe must come before the write, or it would remove the watchlist just stored.
        Prefs::removeAll(UserDefaults::standard());
        Prefs::setValue(SettingsKeys::fennerwhiskWatchlist(), QList<WatchEntry>{btc, eth});
    }

    void TearDown() override
    {
        // The controller is shared by the whole process, so a popover left open would still be
        // there when the next test starts. Closing only hides it; settle() then delivers the
        // notice and the deletion before the preferences are wiped.
        controller.close();
        settle();
        Prefs::removeAll(UserDefaults::standard());
    }

    // Delivers the queued closing notices and lets closed popovers go.
    static void settle()
    {
        // The order matters: the first pass runs the queued notices, which may themselves ask for
        // a deletion. Qt's processEvents() does not deliver DeferredDelete events, so they are
        // sent explicitly. The last pass handles whatever the deletions queued.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Read at each call, since it needs a running QGuiApplication and the screen's area is not
    // known beforehand.
    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    PinDetailView *view() const
    {
        // Searches the popover's whole child tree for the detail view; null when no popover is
        // open, so tests assert on it before using it.
        return controller.popover() ? controller.popover()->findChild<PinDetailView *>() : nullptr;
    }

    // A reference to the one shared instance, not a fresh controller per test: state carries over
    // unless TearDown clears it.
    PinPopoverController &controller = PinPopoverController::shared();
    const PopoverAnchor anchor{.itemGeometry = QRect(600, 0, 24, 24)};
};

TEST_F(PinPopoverControllerTest, ToggleOpensThePinsPopover)
{
    controller.toggle(u"btc"_s, anchor);
    ASSERT_NE(controller.popover(), nullptr);
    EXPECT_TRUE(controller.popover()->isVisible());
    EXPECT_TRUE(controller.popover()->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(controller.openPinKey(), u"btc"_s); // as given, not upper-cased
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->pinKey(), u"btc"_s);
}

TEST_F(PinPopoverControllerTest, ToggleOfTheShownKeyInAnyCaseCloses)
{
    controller.toggle(u"btc"_s, anchor);
    // QPointer turns null when the widget is destroyed, which lets the test tell a hidden popover
    // from a deleted one.
    const QPointer<QWidget> shown = controller.popover();
    controller.toggle(u"BTC"_s, anchor);
    EXPECT_EQ(controller.popover(), nullptr);
    EXPECT_EQ(controller.openPinKey(), std::nullopt);
    // No events have run since the toggle, so the closed popover is hidden but still alive. It is
    // destroyed only during settle() below.
    ASSERT_FALSE(shown.isNull());
    EXPECT_FALSE(shown->isVisible());
    settle();
    EXPECT_TRUE(shown.isNull()); // nothing of a closed popover is kept
    EXPECT_EQ(controller.openPinKey(), std::nullopt);
}

TEST_F(PinPopoverControllerTest, ToggleOfAnotherKeyReplacesThePopover)
{
    // There is deliberately no settle() between the two toggles: the replaced popover still
    // exists, so its visibility can be read, and its address cannot have been reused by the new
    // one.
    controller.toggle(u"BTC"_s, anchor);
    const QPointer<QWidget> btcPopover = controller.popover();
    controller.toggle(u"ETH"_s, anchor);
    EXPECT_FALSE(btcPopover->isVisible());
    ASSERT_NE(controller.popover(), nullptr);
    EXPECT_NE(controller.popover(), btcPopover.data());
    EXPECT_TRUE(controller.popover()->isVisible());
    EXPECT_EQ(controller.openPinKey(), u"ETH"_s);
    EXPECT_EQ(view()->pinKey(), u"ETH"_s);
}

// The closing notice of the replaced popover arrives after the new one opened; it must not
// make the controller forget the new one.
TEST_F(PinPopoverControllerTest, LateClosingNoticeOfAnotherPopoverKeepsTheOpenOne)
{
    // ETH is opened only to be replaced: its closing notice is still queued when BTC's popover
    // becomes the current one.
    controller.toggle(u"ETH"_s, anchor);
    controller.toggle(u"BTC"_s, anchor);
    QWidget *const btcPopover = controller.popover();
    settle(); // ETH's notice arrives now
    EXPECT_EQ(controller.openPinKey(), u"BTC"_s);
    EXPECT_EQ(controller.popover(), btcPopover);
    ASSERT_NE(btcPopover, nullptr);
    EXPECT_TRUE(btcPopover->isVisible());

    // Still tracked: toggling BTC again closes it rather than opening a second one.
    controller.toggle(u"btc"_s, anchor);
    EXPECT_EQ(controller.popover(), nullptr);
}

// Closing by itself: a click elsewhere (the popup is closed) or Escape.
struct SelfCloseCase
{
    const char *name;
    // A plain function pointer; the lambdas in the table capture nothing, so they convert to it.
    void (*close)(QWidget *popover);
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const SelfCloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class PinPopoverSelfCloseTest : public PinPopoverControllerTest, public testing::WithParamInterface<SelfCloseCase>
{ };

TEST_P(PinPopoverSelfCloseTest, ForgetsThePopover)
{
    controller.toggle(u"BTC"_s, anchor);
    const QPointer<QWidget> shown = controller.popover();
    // The popover is closed directly, without calling the controller, which can learn of it only
    // through the closing notice that settle() delivers.
    GetParam().close(shown);
    EXPECT_FALSE(shown->isVisible());
    settle();
    EXPECT_EQ(controller.openPinKey(), std::nullopt);
    EXPECT_EQ(controller.popover(), nullptr);
    EXPECT_TRUE(shown.isNull());
}

INSTANTIATE_TEST_SUITE_P(Table, PinPopoverSelfCloseTest,
                         testing::Values(SelfCloseCase{"Closed", [](QWidget *popover) { popover->close(); }},
                                         SelfCloseCase{"Escape", [](QWidget *popover) {
                                                           // The key goes to the popover itself, so the case
                                                           // exercises its key handling and not a direct
                                                           // close().
                                                           QTest::keyClick(popover, Qt::Key_Escape);
                                                       }}));

// A popover that has stopped showing is not "the one shown": toggling its key opens a new
// one, whether or not its closing notice has arrived.
class PinPopoverHiddenTest : public PinPopoverControllerTest, public testing::WithParamInterface<bool>
{ };

TEST_P(PinPopoverHiddenTest, ToggleOfItsKeyOpensANewPopover)
{
    controller.toggle(u"BTC"_s, anchor);
    const QPointer<QWidget> old = controller.popover();
    // Hidden behind the controller's back. With the parameter false the notice is still queued at
    // the next toggle; with true it has been delivered first.
    old->hide();
    if (GetParam())
        settle();
    controller.toggle(u"BTC"_s, anchor);
    ASSERT_NE(controller.popover(), nullptr);
    EXPECT_NE(controller.popover(), old.data());
    EXPECT_TRUE(controller.popover()->isVisible());
    EXPECT_EQ(controller.openPinKey(), u"BTC"_s);
    // With the parameter false, the old popover's notice arrives only here, and it must not make
    // the controller drop the new popover under the same key.
    settle();
    EXPECT_EQ(controller.openPinKey(), u"BTC"_s);
    EXPECT_TRUE(controller.popover()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(NoticeArrived, PinPopoverHiddenTest, testing::Bool());

TEST_F(PinPopoverControllerTest, EachOpeningBuildsAFreshView)
{
    controller.toggle(u"BTC"_s, anchor);
    const QPointer<PinDetailView> first = view();
    controller.close();
    // Without this the first view would still be alive, as closing alone does not destroy it.
    settle();
    controller.toggle(u"BTC"_s, anchor);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(view(), nullptr);
}

TEST_F(PinPopoverControllerTest, CloseWithNothingOpenDoesNothing)
{
    controller.close();
    settle();
    EXPECT_EQ(controller.openPinKey(), std::nullopt);
    EXPECT_EQ(controller.popover(), nullptr);
}

TEST_F(PinPopoverControllerTest, FooterSettingsButtonClosesThePopover)
{
    controller.toggle(u"BTC"_s, anchor);
    // The action is called directly, with no button click, and must reach the same shared
    // controller. It is checked first because calling an empty std::function throws.
    PinDetailView::Actions actions = PinDetailView::standardActions();
    ASSERT_TRUE(actions.closePopover);
    actions.closePopover();
    EXPECT_EQ(controller.popover(), nullptr);
    EXPECT_EQ(controller.openPinKey(), std::nullopt);
}

// Placement, against the primary screen's available area; `expected` works out the frame
// from that area and the popover's size.
struct PlacementCase
{
    const char *name;
    // Functions and not ready values, because the screen's area is known only once the test runs.
    PopoverAnchor (*anchor)(QRect area);
    QRect (*expected)(QRect area, QSize size);
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class PinPopoverPlacementTest : public PinPopoverControllerTest, public testing::WithParamInterface<PlacementCase>
{ };

TEST_P(PinPopoverPlacementTest, HangsFromItsAnchorOnScreen)
{
    const PlacementCase &c = GetParam();
    const QRect available = area();
    controller.toggle(u"BTC"_s, c.anchor(available));
    ASSERT_NE(controller.popover(), nullptr);
    const QRect frame = controller.popover()->geometry();
    // The expected frame is built with the popover's actual size, so this compares the position
    // alone; no size is prescribed.
    EXPECT_EQ(frame, c.expected(available, frame.size()));
    EXPECT_TRUE(available.contains(frame)) << testing::PrintToString(frame);
}

// The space in pixels between anchor and popover, and between the popover and the screen's edges
// when there is no anchor.
constexpr int gap = 6;

// QRect's right() and bottom() are the last pixel inside, hence the +1 and -23 terms. On an
// 800×800 area at the origin with a 300-wide popover, the centred item spans 387 to 411 around
// 399, so the popover starts at x = 249, y = 30. Clamped to the right edge it starts at 799 + 1 -
// 300 = 500.
INSTANTIATE_TEST_SUITE_P(
    Table, PinPopoverPlacementTest,
    testing::Values(
        PlacementCase{
            "CentredUnderTheItem",
            [](QRect a) { return PopoverAnchor{.itemGeometry = QRect(a.center().x() - 12, a.top(), 25, 24)}; },
            [](QRect a, QSize s) { return QRect(QPoint(a.center().x() - s.width() / 2, a.top() + 24 + gap), s); }},
        PlacementCase{"ItemAtTheRightEdgeIsClampedIn",
                      [](QRect a) { return PopoverAnchor{.itemGeometry = QRect(a.right() - 23, a.top(), 24, 24)}; },
                      [](QRect a, QSize s) { return QRect(QPoint(a.right() + 1 - s.width(), a.top() + 24 + gap), s); }},
        PlacementCase{"ItemOffTheLeftEdgeIsClampedIn",
                      [](QRect a) { return PopoverAnchor{.itemGeometry = QRect(a.left() - 40, a.top(), 24, 24)}; },
                      [](QRect a, QSize s) { return QRect(QPoint(a.left(), a.top() + 24 + gap), s); }},
        PlacementCase{
            "ItemAtTheBottomOpensAbove",
            [](QRect a) { return PopoverAnchor{.itemGeometry = QRect(a.center().x() - 12, a.bottom() - 23, 25, 24)}; },
            [](QRect a, QSize s) {
                // With the area's bottom at 799 the item starts at 776. A 200-high popover starts
                // at 776 - 6 - 200 = 570 and ends at 769, leaving six free rows.
                return QRect(QPoint(a.center().x() - s.width() / 2, a.bottom() - 23 - gap - s.height()), s);
            }},
        PlacementCase{
            "ItemGeometryWinsOverTheCursor",
            [](QRect a) {
                // The cursor sits in the opposite corner, so using it by mistake would give a
                // clearly different frame.
                return PopoverAnchor{.itemGeometry = QRect(a.center().x() - 12, a.top(), 25, 24),
                                     .cursor = a.bottomLeft()};
            },
            [](QRect a, QSize s) { return QRect(QPoint(a.center().x() - s.width() / 2, a.top() + 24 + gap), s); }},
        PlacementCase{"UnderTheCursorWithoutItem", [](QRect a) { return PopoverAnchor{.cursor = a.center()}; },
                      [](QRect a, QSize s) {
                          // The cursor counts as one pixel: at y = 399 the popover starts at 399 +
                          // 1 + 6 = 406.
                          return QRect(QPoint(a.center().x() - s.width() / 2, a.center().y() + 1 + gap), s);
                      }},
        PlacementCase{"EmptyItemGeometryFallsBackToTheCursor",
                      [](QRect a) { return PopoverAnchor{.itemGeometry = QRect(), .cursor = a.center()}; },
                      [](QRect a, QSize s) {
                          // The optional holds a value here, but an empty rectangle must count as
                          // no item at all.
                          return QRect(QPoint(a.center().x() - s.width() / 2, a.center().y() + 1 + gap), s);
                      }},
        PlacementCase{"CursorInTheBottomRightCorner", [](QRect a) { return PopoverAnchor{.cursor = a.bottomRight()}; },
                      [](QRect a, QSize s) {
                          // Both corrections at once: clamped at the right, and opened above
                          // because nothing fits below the last row.
                          return QRect(QPoint(a.right() + 1 - s.width(), a.bottom() - gap - s.height()), s);
                      }},
        PlacementCase{
            "TopRightWithoutAnchor", [](QRect) { return PopoverAnchor{}; },
            [](QRect a, QSize s) { return QRect(QPoint(a.right() - gap - s.width() + 1, a.top() + gap), s); }}));

} // namespace
