// The slot list on screen (offscreen): its rows, a drag reorder, and the holdings and colour
// editors, which stay open while the stored lists change under them.
#include "ui/settings/tickers/slot_list_view.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"
#include "ui/settings/kit/number_field.h"
#include "ui/settings/kit/segmented_control.h"
#include "ui/settings/tickers/holdings_popover.h"
#include "ui/settings/tickers/slot_color_popover.h"
#include "ui/settings/tickers/slot_palette_swatch.h"
#include "ui/settings/tickers/slot_row.h"
#include "ui/settings/tickers/tickers_pane_model.h"

#include "fake_clock.h"
#include "qt_printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// Drives the slot list through its widgets over a TickersPaneModel and checks three things: the
// visible rows, the stored lists and the number of bridge writes. Most tests store a watchlist,
// call show() and find widgets by object name. A click or typed number goes through the model into
// the store, and the rows and any open editor then follow the store. Tests flush deferred deletes
// or process events after a change before they judge the widgets, because part of the update waits
// for the event loop.
WatchEntry hl(const QString &sym)
{
    return WatchEntry{.sym = sym, .source = u"hl"_s, .hl = sym};
}

// The result of make is dereferenced unchecked, so these coordinates and this label must be ones
// it accepts. The metric is TempNow, and the colour test reads the default chips of exactly this
// slot.
const WatchEntry uv = WatchEntry::weatherSlot(*WeatherSlot::make(37.98, 23.73, u"ATH"_s, WeatherMetric::TempNow));
const WatchEntry cpu = WatchEntry::systemSlot(SystemMetric::CpuRam);
const WatchEntry gh = WatchEntry::socialSlot({SocialPlatform::Github, u"owner/repo"_s, u"GH"_s});

// Owns the model and the view, so a test needs just the stored lists and show(). The helpers read
// the widgets afresh on each call, since a stored change may add, drop or move rows.
class SlotListViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The preferences are the process's standard store, so they are cleared before and after
        // each test; a list left by one test would otherwise give the next one extra rows.
        Prefs::removeAll(UserDefaults::standard());
        TickersPaneServices services;
        // Counts the writes instead of doing them. The tests use the count to tell edits that
        // reach the bridge, such as hide and remove, from those that stay in the preferences, such
        // as lots and colours.
        services.writeBridge = [this] { ++bridgeWrites; };
        services.clock = &clock;
        model = std::make_unique<TickersPaneModel>(std::move(services));
    }
    void TearDown() override
    {
        // The view was built on a reference to the model, so it goes first; the other order would
        // leave it with a dangling reference while it is destroyed.
        view.reset();
        model.reset();
        Prefs::removeAll(UserDefaults::standard());
    }

    // Call it after the watchlist is stored and before any row helper, because the helpers
    // dereference view. The fixed size gives the rows room, which matters as rows() counts just
    // the visible ones.
    SlotListView &show()
    {
        view = std::make_unique<SlotListView>(*model);
        view->resize(560, 600);
        view->show();
        return *view;
    }

    // Gives the visible rows from top to bottom. Hidden row widgets are skipped, so a widget that
    // is still a child of the view but no longer shown does not count as a slot.
    QList<SlotRow *> rows() const
    {
        QList<SlotRow *> visible;
        for (SlotRow *row : view->findChildren<SlotRow *>()) {
            if (row->isVisible())
                visible.append(row);
        }
        // findChildren follows the order of the child list, which need not match the screen, so
        // the rows are sorted by their y position. After a reorder this holds once the new layout
        // has been applied.
        std::sort(visible.begin(), visible.end(), [](SlotRow *a, SlotRow *b) { return a->y() < b->y(); });
        return visible;
    }

    // Looks a row up by symbol among the visible rows. It gives null when there is none, and the
    // tests use the result unchecked, so ask just for slots known to be on screen.
    SlotRow *row(const QString &sym) const
    {
        for (SlotRow *r : rows()) {
            if (r->entry().sym == sym)
                return r;
        }
        return nullptr;
    }

    QStringList names() const
    {
        QStringList list;
        for (SlotRow *r : rows())
            list << r->findChild<QLabel *>(u"slotName"_s)->text();
        return list;
    }

    // Finds the visible popover of the given type, or null. Visibility is the test because a
    // closed popover may still exist as a child of the view.
    template<class Popover>
    Popover *openPopover() const
    {
        for (Popover *popover : view->findChildren<Popover *>()) {
            if (popover->isVisible())
                return popover;
        }
        return nullptr;
    }

    // Declared before the model, which is given its address, so it is destroyed after the model.
    FakeClock clock;
    int bridgeWrites = 0;
    std::unique_ptr<TickersPaneModel> model;
    std::unique_ptr<SlotListView> view;
};

// Stores one slot of each of four kinds and checks which buttons each row offers. A market has
// holdings but no colours, a weather slot the reverse, a system slot no remove button.
TEST_F(SlotListViewTest, OneRowPerSlotWithTheButtonsOfItsKind)
{
    fennerwhiskWatchlist().setValue({hl(u"BTC"_s), uv, cpu, gh});
    show();
    EXPECT_EQ(names(), (QStringList{u"BTC"_s, u"ATH"_s, u"SYS"_s, u"GH"_s}));

    SlotRow *btc = row(u"BTC"_s);
    EXPECT_TRUE(btc->holdingsButton()->isVisible());
    EXPECT_FALSE(btc->colourButton()->isVisible());
    EXPECT_EQ(btc->removeButton()->accessibleName(), u"Remove BTC"_s);
    EXPECT_EQ(btc->pinButton()->accessibleName(), u"Pin BTC to the tray"_s);
    EXPECT_EQ(btc->hideButton()->accessibleName(), u"Hide BTC from the strip"_s);
    EXPECT_TRUE(row(u"ATH"_s)->colourButton()->isVisible());
    EXPECT_EQ(row(u"ATH"_s)->colourButton()->accessibleName(), u"Reading colours for ATH"_s);
    EXPECT_FALSE(row(u"ATH"_s)->holdingsButton()->isVisible());
    EXPECT_FALSE(row(u"SYS"_s)->removeButton()->isVisible()) << "system slots cannot be removed";
    EXPECT_FALSE(row(u"GH"_s)->colourButton()->isVisible());
    EXPECT_EQ(row(u"SYS"_s)->findChild<QLabel *>(u"slotSubtitle"_s)->accessibleName(),
              u"This computer · CPU load, then memory used"_s);
    // The live note belongs to a list with slots, and the pinned note stays away because nothing
    // is pinned yet.
    EXPECT_TRUE(view->findChild<QLabel *>(u"liveNote"_s)->isVisible());
    EXPECT_FALSE(view->findChild<QLabel *>(u"pinnedNote"_s)->isVisible());
    EXPECT_FALSE(view->findChild<QLabel *>(u"emptyListText"_s)->isVisible());
}

TEST_F(SlotListViewTest, AnEmptyListShowsItsText)
{
    // An empty list is stored explicitly rather than leaving the key unset, so the result does not
    // depend on the key's default.
    fennerwhiskWatchlist().setValue({});
    show();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(view->findChild<QLabel *>(u"emptyListText"_s)->isVisible());
    EXPECT_FALSE(view->findChild<QLabel *>(u"liveNote"_s)->isVisible());
}

// A watchlist of thousands: rows exist for what is in view, the pane still scrolls over all of
// them, and the rows scrolled to work like any other.
TEST_F(SlotListViewTest, ALongListMakesRowsOnlyForWhatIsInView)
{
    QList<WatchEntry> many;
    for (int i = 0; i < 10'000; ++i)
        many.append(hl(u"COIN"_s + QString::number(i)));
    fennerwhiskWatchlist().setValue(many);
    QScrollArea scroller;
    scroller.setWidgetResizable(true);
    // The scroll area takes ownership of this view, and the fixture's own view stays null, so
    // rows() and row() cannot be used here. The scroller is local to the test and so ends before
    // TearDown drops the model.
    scroller.setWidget(new SlotListView(*model));
    scroller.resize(560, 600);
    scroller.show();
    // Showing the scroll area leaves layout work in the event queue; the rows in view are counted
    // once it has run.
    QApplication::processEvents();
    // Collects the symbols of the visible rows under the scrolled widget, standing in for the
    // fixture's helpers. Their order is that of the child list, so callers test for membership and
    // size.
    const auto made = [&scroller] {
        QStringList names;
        for (SlotRow *row : scroller.widget()->findChildren<SlotRow *>()) {
            if (row->isVisible())
                names << row->entry().sym;
        }
        return names;
    };

    QStringList names = made();
    EXPECT_TRUE(names.contains(u"COIN0"_s));
    EXPECT_FALSE(names.contains(u"COIN9999"_s));
    // The pane is 600 high, so 60 visible rows would mean rows of 10 pixels on average. The bound
    // leaves room for a few extra rows beyond the view but fails if all 10,000 are made.
    EXPECT_LT(names.size(), 60) << "rows were made for slots out of view";
    QScrollBar *bar = scroller.verticalScrollBar();
    // 10,000 slots at more than 20 pixels each need a range above 200,000, so the scroll bar must
    // account for slots that have no row widget.
    EXPECT_GT(bar->maximum(), 10'000 * 20) << "the pane does not scroll over every slot";

    bar->setValue(bar->maximum());
    QApplication::processEvents();
    names = made();
    EXPECT_TRUE(names.contains(u"COIN9999"_s));
    // COIN10 lies near the top of the list, so at the bottom of the range it must be out of view
    // and its row no longer visible.
    EXPECT_FALSE(names.contains(u"COIN10"_s)) << "rows scrolled away stay";
    EXPECT_LT(names.size(), 60);

    // The symbol is checked along with visibility, so the click goes to the row that now stands
    // for the last slot.
    SlotRow *last = nullptr;
    for (SlotRow *row : scroller.widget()->findChildren<SlotRow *>()) {
        if (row->isVisible() && row->entry().sym == u"COIN9999")
            last = row;
    }
    ASSERT_NE(last, nullptr);
    last->removeButton()->click();
    // The row at the end must act on the slot at the end: 10,000 less one leaves 9,999, and
    // COIN9998 becomes the last. A row bound to a wrong index would remove another coin.
    const QList<WatchEntry> stored = fennerwhiskWatchlist().value();
    EXPECT_EQ(stored.size(), 9'999);
    EXPECT_EQ(stored.last().sym, u"COIN9998"_s);
}

TEST_F(SlotListViewTest, ButtonsPinHideAndRemoveAndRowsFollowInPlace)
{
    fennerwhiskWatchlist().setValue({hl(u"BTC"_s), hl(u"ETH"_s)});
    show();
    // Kept as a pointer so that the end of the test can compare widgets, not just names.
    SlotRow *eth = row(u"ETH"_s);
    row(u"BTC"_s)->pinButton()->click();
    EXPECT_EQ(fennerwhiskPinnedSlots().value(), QStringList{u"BTC"_s});
    EXPECT_EQ(row(u"BTC"_s)->pinButton()->accessibleName(), u"Unpin BTC from the tray"_s);
    EXPECT_TRUE(view->findChild<QLabel *>(u"pinnedNote"_s)->isVisible());

    row(u"BTC"_s)->hideButton()->click();
    EXPECT_EQ(row(u"BTC"_s)->hideButton()->accessibleName(), u"Show BTC in the strip"_s);
    // Pinning and hiding together made one write; the remove below brings the count to two.
    EXPECT_EQ(bridgeWrites, 1);

    row(u"BTC"_s)->removeButton()->click();
    // processEvents does not by itself run deferred deletes posted at this level, so they are sent
    // explicitly before the remaining rows are looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(names(), QStringList{u"ETH"_s});
    EXPECT_EQ(row(u"ETH"_s), eth) << "the remaining row is the same widget";
    EXPECT_EQ(bridgeWrites, 2);
}

TEST_F(SlotListViewTest, DroppingTheLastRowOnTopReordersOnce)
{
    fennerwhiskWatchlist().setValue({hl(u"A"_s), hl(u"B"_s), hl(u"C"_s)});
    show();
    // Remembers the widgets in their starting order A, B, C, to prove later that the same three
    // were moved.
    const QList<SlotRow *> before = rows();
    QWidget *area = view->findChild<QWidget *>(u"slotRows"_s);
    ASSERT_NE(area, nullptr);

    QMimeData mime;
    // The drag carries the row's key as UTF-8 under the row's own mime type; the list finds the
    // dragged slot from this and not from the widget.
    mime.setData(SlotRow::mimeType(), before.at(2)->key().toUtf8());
    // Two pixels below the top edge of the first row, which falls in its upper part, so the drop
    // aims at the gap above it, gap 0.
    const QPointF top(20, before.at(0)->geometry().top() + 2);
    // The events are sent straight to the rows area, in the order Qt uses: enter, move, drop.
    // QDrag would start a loop of its own and need a real pointer.
    QDragEnterEvent enter(top.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(top.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    auto *indicator = view->findChild<QFrame *>(u"dropIndicator"_s);
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isVisible());
    // The gap is counted from the top, so 0 means before the first row.
    EXPECT_EQ(indicator->property("gap").toInt(), 0);
    EXPECT_EQ(bridgeWrites, 0) << "nothing moves before the drop";

    QDropEvent drop(top, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    EXPECT_FALSE(indicator->isVisible());
    // Taking C from the third place and putting it in gap 0 turns A, B, C into C, A, B. The single
    // write shows that the drop is stored as one change.
    EXPECT_EQ(fennerwhiskWatchlist().value(), (QList<WatchEntry>{hl(u"C"_s), hl(u"A"_s), hl(u"B"_s)}));
    EXPECT_EQ(bridgeWrites, 1);
    // rows() sorts by position on screen, so the layout has to run before the new order can be
    // read.
    QApplication::processEvents();
    EXPECT_EQ(rows(), (QList<SlotRow *>{before.at(2), before.at(0), before.at(1)})) << "rows moved, not rebuilt";
}

// Row A is dropped one pixel below the top of the area, on the gap where it already stands. The
// list must see that the order is unchanged and skip the bridge write.
TEST_F(SlotListViewTest, ADropWhereTheRowStandsChangesNothing)
{
    fennerwhiskWatchlist().setValue({hl(u"A"_s), hl(u"B"_s)});
    show();
    QWidget *area = view->findChild<QWidget *>(u"slotRows"_s);
    QMimeData mime;
    mime.setData(SlotRow::mimeType(), rows().at(0)->key().toUtf8());
    const QPointF top(20, 1);
    QDropEvent drop(top, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    EXPECT_EQ(bridgeWrites, 0);
}

TEST_F(SlotListViewTest, TheHoldingsEditorAddsALotAndStoresTypedNumbers)
{
    fennerwhiskWatchlist().setValue({hl(u"BTC"_s), hl(u"ETH"_s)});
    show();
    row(u"BTC"_s)->holdingsButton()->click();
    auto *popover = openPopover<HoldingsPopover>();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(model->holdingsOpen(), u"BTC"_s);
    EXPECT_EQ(popover->findChild<QLabel *>(u"holdingsTitle"_s)->text(), u"BTC holdings"_s);

    popover->findChild<QToolButton *>(u"addLot"_s)->click();
    ASSERT_EQ(popover->lotRowCount(), 1);
    // A fresh lot holds no usable numbers yet, so it is marked invalid, and the row's caption
    // stays the plain word without a total.
    EXPECT_TRUE(popover->findChild<QLabel *>(u"invalid-1"_s)->isVisible());
    EXPECT_EQ(row(u"BTC"_s)->findChild<QLabel *>(u"holdingsCaption"_s)->text(), u"Holdings"_s);

    auto *qty = popover->findChild<NumberField *>(u"qty-1"_s);
    auto *price = popover->findChild<NumberField *>(u"price-1"_s);
    // Selecting everything first makes the typed digits replace what the field holds instead of
    // being added to it. Return then commits the number.
    qty->selectAll();
    QTest::keyClicks(qty, u"2"_s);
    QTest::keyClick(qty, Qt::Key_Return);
    price->selectAll();
    QTest::keyClicks(price, u"100"_s);
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(model->storedSlot(hl(u"BTC"_s).id())->lots, (QList<Lot>{Lot{2, 100}}));
    EXPECT_FALSE(popover->findChild<QLabel *>(u"invalid-1"_s)->isVisible());
    EXPECT_EQ(row(u"BTC"_s)->findChild<QLabel *>(u"holdingsCaption"_s)->text(), u"Holdings · 2 @ avg 100.00"_s);
    // One lot of 2 at 100 gives a total of 2, an average of 100.00 and a cost of 2 × 100 = 200.00.
    // The row's caption above is fed by the same stored lot.
    EXPECT_EQ(popover->findChild<QLabel *>(u"holdingsSummary"_s)->text(), u"Total 2 · avg 100.00 · cost $200.00"_s);

    // Text that is not a number, or a number beyond the double range, stores nothing.
    for (const QString &bad : {u"abc"_s, u"1e999"_s}) {
        qty->selectAll();
        QTest::keyClicks(qty, bad);
        QTest::keyClick(qty, Qt::Key_Return);
        EXPECT_EQ(model->storedSlot(hl(u"BTC"_s).id())->lots, (QList<Lot>{Lot{2, 100}})) << bad.toStdString();
    }

    // Button 1 is the second segment, counted from zero, and choosing it stores the slot as short.
    popover->findChild<SegmentedControl *>(u"direction"_s)->button(1)->click();
    EXPECT_TRUE(model->storedSlot(hl(u"BTC"_s).id())->isShort);
    EXPECT_EQ(popover->findChild<QToolButton *>(u"removeLot-1"_s)->accessibleName(), u"Remove entry 1"_s);
    popover->findChild<QToolButton *>(u"removeLot-1"_s)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popover->lotRowCount(), 0);
    // Removing the last lot clears the field itself; an empty list left in the store would not
    // equal nullopt. Neither lots nor the direction caused a bridge write.
    EXPECT_EQ(model->storedSlot(hl(u"BTC"_s).id())->lots, std::nullopt);
    EXPECT_EQ(bridgeWrites, 0);
}

// A lot's fields write to that lot, wherever a remove moves it, and what was typed but not
// yet committed is taken before a lot is added or removed.
TEST_F(SlotListViewTest, TheHoldingsEditorKeepsEachFieldOnItsLot)
{
    auto btc = hl(u"BTC"_s);
    // All quantities and prices differ, so a number written to a wrong lot shows up in the
    // comparison.
    btc.lots = QList<Lot>{{1, 100}, {2, 200}, {3, 300}};
    fennerwhiskWatchlist().setValue({btc});
    show();
    row(u"BTC"_s)->holdingsButton()->click();
    auto *popover = openPopover<HoldingsPopover>();
    ASSERT_NE(popover, nullptr);
    const auto storedLots = [&] { return model->storedSlot(btc.id())->lots; };
    // Field names carry the lot's current position and change when a lot above is removed, so
    // fields are looked up again by name each time.
    const auto field = [&](const QString &name) { return popover->findChild<NumberField *>(name); };
    // Leaves the text uncommitted. The field must truly have the focus, because losing it is one
    // of the ways a text is committed. The assert ends just this lambda, not the test.
    const auto typeWithoutReturn = [&](NumberField *edit, const QString &text) {
        popover->activateWindow();
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };

    // A new quantity typed into lot 2, then lot 1 removed, then the field left.
    NumberField *secondQty = field(u"qty-2"_s);
    typeWithoutReturn(secondQty, u"7"_s);
    popover->findChild<QToolButton *>(u"removeLot-1"_s)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storedLots(), (QList<Lot>{{7, 200}, {3, 300}})) << "the typed quantity was taken before the remove";
    // Leaving the field may commit a second time. It must still hit the lot with price 200, now in
    // first place; writing by the old position would turn {3, 300} into {7, 300}.
    secondQty->clearFocus();
    EXPECT_EQ(storedLots(), (QList<Lot>{{7, 200}, {3, 300}}));
    ASSERT_EQ(popover->lotRowCount(), 2);
    EXPECT_EQ(field(u"qty-1"_s), secondQty) << "the field moved up with its lot";
    EXPECT_EQ(popover->findChild<QToolButton *>(u"removeLot-2"_s)->accessibleName(), u"Remove entry 2"_s);

    // Typing on into the moved field, then a commit, still reaches that lot.
    typeWithoutReturn(secondQty, u"8"_s);
    QTest::keyClick(secondQty, Qt::Key_Return);
    EXPECT_EQ(storedLots(), (QList<Lot>{{8, 200}, {3, 300}}));

    // What is typed into the lot being removed goes with it.
    typeWithoutReturn(field(u"price-2"_s), u"999"_s);
    popover->findChild<QToolButton *>(u"removeLot-2"_s)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storedLots(), (QList<Lot>{{8, 200}}));

    // A price typed without Return, then "Add": the price is stored, and the new lot follows.
    typeWithoutReturn(field(u"price-1"_s), u"250"_s);
    popover->findChild<QToolButton *>(u"addLot"_s)->click();
    // The typed 250 replaces the price of the first lot before the list grows, and the new lot
    // starts as {0, 0}.
    EXPECT_EQ(storedLots(), (QList<Lot>{{8, 250}, {0, 0}}));
    ASSERT_EQ(popover->lotRowCount(), 2);
    typeWithoutReturn(field(u"qty-2"_s), u"4"_s);
    QTest::keyClick(field(u"qty-2"_s), Qt::Key_Return);
    // A quantity is stored even while its price is still 0, so a half-filled lot keeps what was
    // typed.
    EXPECT_EQ(storedLots(), (QList<Lot>{{8, 250}, {4, 0}}));
    EXPECT_EQ(bridgeWrites, 0);
}

TEST_F(SlotListViewTest, OpenEditorsSurviveChangesToOtherSlots)
{
    fennerwhiskWatchlist().setValue({hl(u"BTC"_s), hl(u"ETH"_s), cpu});
    show();
    row(u"ETH"_s)->holdingsButton()->click();
    auto *holdings = openPopover<HoldingsPopover>();
    ASSERT_NE(holdings, nullptr);
    holdings->findChild<QToolButton *>(u"addLot"_s)->click();

    // Another slot is hidden, pinned and moved: the editor stays, showing ETH.
    row(u"BTC"_s)->hideButton()->click();
    row(u"BTC"_s)->pinButton()->click();
    // Moves the slot at index 1 to gap 0, so BTC, ETH, SYS becomes ETH, BTC, SYS. An editor that
    // remembered index 1 would from now on write to BTC.
    model->moveSlots({1}, 0);
    QApplication::processEvents();
    // Compares pointers: the editor must be the same open widget, not one closed and opened again.
    EXPECT_EQ(openPopover<HoldingsPopover>(), holdings);
    EXPECT_EQ(holdings->lotRowCount(), 1);
    holdings->findChild<QToolButton *>(u"addLot"_s)->click();
    EXPECT_EQ(fennerwhiskWatchlist().value().at(0).sym, u"ETH"_s);
    EXPECT_EQ(fennerwhiskWatchlist().value().at(0).lots->size(), 2) << "the edit found ETH at its new place";
    // BTC now stands where ETH was when the editor opened, and it must have received no lots.
    EXPECT_EQ(fennerwhiskWatchlist().value().at(1).lots, std::nullopt);

    // Its slot goes: the editor shows nothing and writes nothing.
    model->removeSlot(hl(u"ETH"_s));
    QApplication::processEvents();
    // The popover object outlives its slot and hides its add button, so there is nothing left to
    // click that could write to a missing slot.
    EXPECT_FALSE(holdings->findChild<QToolButton *>(u"addLot"_s)->isVisible());

    // Opening the colour editor closes nothing it should not, and follows the stored slot.
    holdings->close();
    // Closing the popover must reset the model's record of the open editor, not just hide the
    // widget.
    EXPECT_EQ(model->holdingsOpen(), std::nullopt);
    row(u"SYS"_s)->colourButton()->click();
    auto *colours = openPopover<SlotColorPopover>();
    ASSERT_NE(colours, nullptr);
    row(u"BTC"_s)->hideButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(openPopover<SlotColorPopover>(), colours);
}

TEST_F(SlotListViewTest, TheColourEditorStoresColoursAndTheToggle)
{
    fennerwhiskWatchlist().setValue({uv});
    show();
    SlotPaletteSwatch *swatch = row(u"ATH"_s)->colourButton();
    // The defaults for this slot: the low band is Cyan. The normal band is Plain, as the combo box
    // shows below, and has no chip here.
    EXPECT_EQ(swatch->chips(), (QList<StripColor>{StripColor::Cyan, StripColor::Amber, StripColor::Red}));
    swatch->click();
    EXPECT_EQ(model->colorEditing(), uv.id());
    auto *popover = openPopover<SlotColorPopover>();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->findChild<QLabel *>(u"colourTitle"_s)->text(), u"ATH colours"_s);

    auto *cold = popover->findChild<QComboBox *>(u"colour-low"_s);
    auto *normal = popover->findChild<QComboBox *>(u"colour-normal"_s);
    auto *label = popover->findChild<QComboBox *>(u"labelColour"_s);
    // The boxes are dereferenced from here on, so a missing one must stop the test.
    ASSERT_TRUE(cold && normal && label);
    EXPECT_EQ(SlotColorPopover::pickedColor(cold), StripColor::Cyan);
    EXPECT_EQ(SlotColorPopover::pickedColor(normal), StripColor::Plain);
    EXPECT_EQ(cold->accessibleName(), u"Cold colour for ATH"_s);
    EXPECT_EQ(label->accessibleName(), u"Label colour for ATH"_s);
    // The separator counts as an item: Default is 0, the separator 1, and the ten colours fill 2
    // to 11, which is why Red is found at 2.
    EXPECT_EQ(cold->count(), 12) << "Default, a separator and ten colours";
    EXPECT_EQ(cold->itemText(0), u"Default"_s);
    EXPECT_EQ(cold->itemText(2), u"Red"_s);

    const int green = cold->findData(int(StripColor::Green));
    cold->setCurrentIndex(green);
    // QComboBox emits activated just when a user picks an item, not for setCurrentIndex, so the
    // signal is sent by hand to reach the code that stores the colour.
    Q_EMIT cold->activated(green);
    EXPECT_EQ(model->palette(uv.id()).low, StripColor::Green);
    EXPECT_EQ(row(u"ATH"_s)->colourButton()->chips().first(), StripColor::Green);

    popover->findChild<QCheckBox *>(u"colourToggle"_s)->click();
    // Off is stored as a mode beside the palette, so the chosen Green survives and the boxes are
    // merely disabled.
    EXPECT_EQ(model->colorMode(uv.id()), SlotColorMode::Off);
    EXPECT_EQ(model->palette(uv.id()).low, StripColor::Green) << "the palette stays";
    EXPECT_FALSE(cold->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_TRUE(row(u"ATH"_s)->colourButton()->chips().isEmpty()) << "the empty outline";
    EXPECT_EQ(bridgeWrites, 0);

    popover->close();
    EXPECT_EQ(model->colorEditing(), std::nullopt);
}

} // namespace
