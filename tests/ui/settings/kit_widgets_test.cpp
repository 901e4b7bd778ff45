// The pane kit's controls: the number field, the segmented control, the popover's placement,
// the debouncer, the busy indicator and the discarding of a layout's rows.
#include "ui/components/reduce_motion.h"
#include "ui/settings/kit/busy_indicator.h"
#include "ui/settings/kit/debouncer.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/number_field.h"
#include "ui/settings/kit/pane_layout.h"
#include "ui/settings/kit/popover_frame.h"
#include "ui/settings/kit/segmented_control.h"

#include "fake_clock.h"
#include "qt_printers.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// ---- NumberField

struct ParseCase
{
    // A QLocale name, because the decimal sign depends on the locale.
    const char *locale;
    QString text;
    // nullopt stands for text that must be refused.
    std::optional<double> expected;
};

class NumberFieldParse : public testing::TestWithParam<ParseCase>
{ };

TEST_P(NumberFieldParse, ReadsFiniteNumbersOnly)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(NumberField::parse(c.text, QLocale(QString::fromLatin1(c.locale))), c.expected) << c.text.toStdString();
}

// Spaces around a number and exponents are accepted, and the German locale reads a comma as the
// decimal sign. 1e999 is too large for a double and is refused, not turned into infinity. A number
// followed by letters is refused as a whole, so "12abc" does not give 12.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberFieldParse,
    testing::Values(ParseCase{"C", u"12.5"_s, 12.5}, ParseCase{"C", u"  -3 "_s, -3.0}, ParseCase{"C", u"1e3"_s, 1000.0},
                    ParseCase{"de_DE", u"1,5"_s, 1.5}, ParseCase{"C", u"inf"_s, std::nullopt},
                    ParseCase{"C", u"-inf"_s, std::nullopt}, ParseCase{"C", u"nan"_s, std::nullopt},
                    ParseCase{"C", u"1e999"_s, std::nullopt}, ParseCase{"C", u"-1e999"_s, std::nullopt},
                    ParseCase{"C", u"abc"_s, std::nullopt}, ParseCase{"C", u"12abc"_s, std::nullopt},
                    ParseCase{"C", QString(), std::nullopt}, ParseCase{"de_DE", u"inf"_s, std::nullopt}));

TEST(NumberFieldFormat, UsesTheLocaleAndDropsTrailingZeros)
{
    EXPECT_EQ(NumberField::format(1.5, QLocale::c(), 2), u"1.5"_s);
    // No grouping sign: the German text is 1234, not 1.234.
    EXPECT_EQ(NumberField::format(1234.0, QLocale(u"de_DE"_s), 2), u"1234"_s);
    EXPECT_EQ(NumberField::format(0.25, QLocale(u"de_DE"_s), 2), u"0,25"_s);
    // At two decimals -0.001 rounds to zero, and the minus sign has to go with it so that "-0"
    // never shows.
    EXPECT_EQ(NumberField::format(-0.001, QLocale::c(), 2), u"0"_s);
}

class NumberFieldEdit : public testing::Test
{
protected:
    void SetUp() override
    {
        field.setLocale(QLocale::c());
        // The range is set before the value. The 10 set here is what a refused entry must leave in
        // place.
        field.setRange(0, 100);
        field.setValue(10);
    }
    // Selecting the old text first makes the typed text replace it; Return is what hands the text
    // over to be parsed.
    void type(const QString &text)
    {
        field.selectAll();
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    NumberField field;
    // The spies are built before SetUp runs, so they watch its setValue(10) too. The counts in the
    // tests hold because a value set from code does not emit valueEdited.
    QSignalSpy edited{&field, &NumberField::valueEdited};
    QSignalSpy rejected{&field, &NumberField::rejected};
};

TEST_F(NumberFieldEdit, ANumberIsTakenOnReturn)
{
    type(u"42.5"_s);
    EXPECT_EQ(field.value(), 42.5);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toDouble(), 42.5);
    EXPECT_FALSE(field.isInvalid());
}

TEST_F(NumberFieldEdit, ANumberOutsideTheRangeIsClamped)
{
    // 250 is a valid number, so it is not refused: it becomes the upper end of the range, and the
    // text is rewritten to match.
    type(u"250"_s);
    EXPECT_EQ(field.value(), 100.0);
    EXPECT_EQ(field.text(), u"100"_s);
}

TEST_F(NumberFieldEdit, RefusedTextKeepsTheValue)
{
    // The field is not reset between the texts, so the mark may already be set from the one
    // before. The count of four rejections below shows that each was refused in its own right.
    for (const QString &text : {u"inf"_s, u"nan"_s, u"1e999"_s, u"ten"_s}) {
        type(text);
        EXPECT_EQ(field.value(), 10.0) << text.toStdString();
        EXPECT_TRUE(field.isInvalid()) << text.toStdString();
    }
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(rejected.count(), 4);

    field.setValue(12); // a change from elsewhere clears the mark
    EXPECT_FALSE(field.isInvalid());
    EXPECT_EQ(field.text(), u"12"_s);
}

TEST(NumberFieldValue, NonFiniteValuesAreNotShown)
{
    NumberField field;
    field.setValue(5);
    // Infinity and NaN are ignored, not clamped to an end of the range, and the last finite value
    // stays.
    field.setValue(std::numeric_limits<double>::infinity());
    field.setValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(field.value(), 5.0);
}

// ---- SegmentedControl

TEST(SegmentedControlTest, AClickSelectsOneSegment)
{
    SegmentedControl control;
    control.addSegment(u"Left"_s, 1);
    control.addSegment(u"Right"_s, 2);
    // Adding segments selects none of them.
    EXPECT_EQ(control.currentIndex(), -1);
    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    QSignalSpy activated(&control, &SegmentedControl::activated);

    // The buttons are named by their position from zero, so "segment-1" is the second one.
    QAbstractButton *right = control.findChild<QAbstractButton *>(u"segment-1"_s);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->accessibleName(), u"Right"_s);
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(control.currentIndex(), 1);
    EXPECT_EQ(control.currentData(), QVariant(2));
    EXPECT_FALSE(control.button(0)->isChecked());
    EXPECT_TRUE(control.button(1)->isChecked());

    QTest::mouseClick(right, Qt::LeftButton); // clicking the selected segment keeps it selected
    EXPECT_TRUE(control.button(1)->isChecked());
    // The second click emits activated but not currentIndexChanged: the first signal reports a
    // user's click, the second a real change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(activated.count(), 2);
}

TEST(SegmentedControlTest, SelectionFromCodeAndNone)
{
    SegmentedControl control;
    control.addSegment(u"A"_s, u"a"_s);
    control.addSegment(u"B"_s, u"b"_s);
    QSignalSpy activated(&control, &SegmentedControl::activated);
    control.setCurrentIndex(control.findData(u"b"_s));
    EXPECT_EQ(control.currentIndex(), 1);
    // An index past the end clears the selection; it is not cut back to the last segment.
    control.setCurrentIndex(7);
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_FALSE(control.button(0)->isChecked() || control.button(1)->isChecked());
    EXPECT_EQ(control.findData(u"z"_s), -1);
    // Selecting from code stays silent here. A binding can therefore show a stored value without
    // taking it for a user's choice.
    EXPECT_EQ(activated.count(), 0);
}

// ---- PopoverFrame

struct PlacementCase
{
    const char *name;
    // In the same coordinates as the screen rectangle, not relative to a window.
    QRect anchor;
    QSize size;
    QPoint expected;
};

class PopoverPlacement : public testing::TestWithParam<PlacementCase>
{ };

TEST_P(PopoverPlacement, StaysOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const PlacementCase &c = GetParam();
    const QPoint at = PopoverFrame::placement(c.anchor, c.size, screen);
    EXPECT_EQ(at, c.expected) << c.name;
    // A popover larger than the screen cannot lie inside it, so that case is checked by its
    // position alone.
    if (c.size.width() <= screen.width() && c.size.height() <= screen.height()) {
        EXPECT_TRUE(screen.contains(QRect(at, c.size))) << c.name;
    }
}

// Centred: the anchor's middle 450 less half of 200 gives x 350, and 100 + 20 + a gap of 6 gives y
// 126. Right edge: 970 - 100 = 870 would run over, so x is 1000 - 200 = 800. Left edge: -80
// becomes 0. Flipped: 766 + 100 passes 800, so y is 740 - 6 - 100 = 634. Tall: 700 fits neither
// below nor above, so y is 800 - 700 = 100.
INSTANTIATE_TEST_SUITE_P(Anchors, PopoverPlacement,
                         testing::Values(
                             // Centred under the anchor, `gap` below it.
                             PlacementCase{"centred", QRect(400, 100, 100, 20), QSize(200, 100), QPoint(350, 126)},
                             PlacementCase{"right edge", QRect(950, 100, 40, 20), QSize(200, 100), QPoint(800, 126)},
                             PlacementCase{"left edge", QRect(0, 100, 40, 20), QSize(200, 100), QPoint(0, 126)},
                             // No room below: above the anchor.
                             PlacementCase{"flipped", QRect(400, 740, 100, 20), QSize(200, 100), QPoint(350, 634)},
                             // No room either way: pushed up to fit.
                             PlacementCase{"tall", QRect(400, 300, 100, 20), QSize(200, 700), QPoint(350, 100)},
                             PlacementCase{"larger than the screen", QRect(400, 300, 100, 20), QSize(1200, 900),
                                           QPoint(0, 0)}));

// ---- Debouncer

class DebouncerTest : public testing::Test
{
protected:
    // Time moves just when a test calls advance(), so the waits are exact and take no real time.
    FakeClock clock;
};

TEST_F(DebouncerTest, OnlyTheLastCallRunsAfterTheQuietTime)
{
    Debouncer debouncer(clock, 300ms);
    QStringList ran;
    debouncer.call([&] { ran << u"first"_s; });
    clock.advance(200ms);
    debouncer.call([&] { ran << u"second"_s; });
    // By now 499 ms have passed since the first call but 299 ms since the second, one short of the
    // quiet time.
    clock.advance(299ms);
    EXPECT_TRUE(ran.isEmpty()) << "each call starts the wait again";
    EXPECT_TRUE(debouncer.isPending());
    clock.advance(1ms);
    EXPECT_EQ(ran, QStringList{u"second"_s});
    EXPECT_FALSE(debouncer.isPending());
    // A further second shows that the action ran once and does not repeat.
    clock.advance(1s);
    EXPECT_EQ(ran.size(), 1);
}

TEST_F(DebouncerTest, CancelDropsTheAction)
{
    Debouncer debouncer(clock, 300ms);
    int runs = 0;
    debouncer.call([&] { ++runs; });
    // Cancelling comes before the quiet time is over, so the action is dropped and must not run
    // later.
    debouncer.cancel();
    clock.advance(1s);
    EXPECT_EQ(runs, 0);
}

TEST_F(DebouncerTest, NothingRunsOnceTheOwnerIsGone)
{
    struct Owner : QObject
    {
        // The owner passes itself as the parent, so the debouncer is destroyed together with it.
        explicit Owner(Clock &clock) : debouncer(new Debouncer(clock, 300ms, this)) { }
        Debouncer *debouncer;
        int runs = 0;
    };
    auto owner = std::make_unique<Owner>(clock);
    owner->debouncer->call([raw = owner.get()] { ++raw->runs; }); // would touch a dead owner
    owner.reset();
    clock.advance(1s);
    // There is no value to compare. The test passes if advancing the clock neither runs the action
    // nor touches the deleted owner.
    SUCCEED();
}

TEST_F(DebouncerTest, TheActionMayDestroyItsOwnerOrCallAgain)
{
    auto owner = std::make_unique<QObject>();
    auto *debouncer = new Debouncer(clock, 100ms, owner.get());
    int runs = 0;
    // The outer action asks for another call while it is still running, so the debouncer must have
    // let go of the running action before it takes the new one. The inner action then deletes the
    // owner, and the debouncer with it, so nothing of the debouncer may be used once an action
    // returns.
    debouncer->call([&] {
        ++runs;
        debouncer->call([&] {
            ++runs;
            owner.reset();
        });
    });
    clock.advance(100ms);
    EXPECT_EQ(runs, 1);
    // The new wait starts when the first action runs, at 100 ms, and ends at 200 ms. After the
    // next advance this pointer is dead and must not be used.
    EXPECT_TRUE(debouncer->isPending());
    clock.advance(100ms);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(owner);
}

// ---- FormSection

TEST(FormSectionTest, HeaderCaptionAndRows)
{
    FormSection section(u"Head"_s);
    EXPECT_EQ(section.header(), u"Head"_s);
    // isHidden() is used because the section itself is never shown: isVisible() would be false
    // with or without a caption.
    EXPECT_TRUE(section.captionLabel()->isHidden());
    section.setCaption(u"Explains."_s);
    EXPECT_FALSE(section.captionLabel()->isHidden());
    auto *control = new QLabel(u"x"_s);
    section.addRow(u"Title"_s, control);
    // The row's title also becomes the control's name for screen readers.
    EXPECT_EQ(control->accessibleName(), u"Title"_s);
    EXPECT_TRUE(section.isAncestorOf(control));
    section.setCaptionIsError(true);
    // The colour is compared with that of a fresh section, so the test does not depend on a
    // particular palette.
    EXPECT_NE(section.captionLabel()->palette().color(QPalette::WindowText),
              FormSection(u"other"_s).captionLabel()->palette().color(QPalette::WindowText));
}

// ---- BusyIndicator

QImage snapshot(QWidget &widget)
{
    // The image starts fully transparent, so alpha shows what the widget painted itself.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren); // the spokes alone, no background
    return image;
}

// The parameter says whether reduced motion is on. The indicator has to start and stop the same
// way in both modes.
class BusyIndicatorTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { ReduceMotion::shared().setOverride(GetParam()); }
    // The override sits in a shared object, so it is lifted again for the tests that follow.
    void TearDown() override { ReduceMotion::shared().setOverride(std::nullopt); }
};

TEST_P(BusyIndicatorTest, AnimatesOnlyWhileShown)
{
    QWidget window;
    auto *indicator = new BusyIndicator(18, &window);
    EXPECT_EQ(indicator->size(), QSize(18, 18));
    EXPECT_FALSE(indicator->isAnimating()) << "not shown yet";

    window.show();
    EXPECT_TRUE(indicator->isAnimating());
    const int before = indicator->frame();
    const QImage first = snapshot(*indicator);
    // The indicator runs on real time here, not on a fake clock, so the test waits in the event
    // loop until the frame number grows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->frame() > before; }));
    EXPECT_NE(snapshot(*indicator), first) << "a new frame looks different";

    indicator->hide();
    EXPECT_FALSE(indicator->isAnimating());
    const int hiddenAt = indicator->frame();
    // Between this show() and the hiding of the window no event loop runs, so the frame number
    // cannot move and can still be compared with hiddenAt.
    indicator->show();
    EXPECT_TRUE(indicator->isAnimating());
    window.hide();
    EXPECT_FALSE(indicator->isAnimating()) << "hiding the window stops it too";
    // A real pause, to give a timer left running the chance to advance the frame.
    QTest::qWait(200);
    EXPECT_EQ(indicator->frame(), hiddenAt) << "no frames while hidden";
}

INSTANTIATE_TEST_SUITE_P(Motion, BusyIndicatorTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &tested) { return tested.param ? "Reduced" : "Full"; });

TEST(BusyIndicator, ReducedMotionPulsesInPlace)
{
    // The bright spoke stays at the top: it outshines the bottom one on every frame, and the
    // frames differ only in how strong the whole wheel is.
    ReduceMotion::shared().setOverride(true);
    QWidget window;
    auto *indicator = new BusyIndicator(24, &window);
    window.show();
    const QImage first = snapshot(*indicator);
    const int before = indicator->frame();
    // Waiting for six more frames gives the pulse time to change the strength visibly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->frame() >= before + 6; }));
    const QImage later = snapshot(*indicator);
    // This is a plain TEST without a TearDown, so it lifts the shared override itself.
    ReduceMotion::shared().setOverride(std::nullopt);

    // Both points lie in the 24-pixel wheel's middle columns, one near the top and one near the
    // bottom.
    const QPoint top(11, 4);
    const QPoint bottom(11, 19);
    for (const QImage &image : {first, later})
        EXPECT_GT(qAlpha(image.pixel(top)), qAlpha(image.pixel(bottom)));
    EXPECT_NE(later, first) << "it pulses";
}

// ---- PaneLayout

TEST(PaneLayoutTest, DiscardedRowsLeaveAtOnceAndGoLater)
{
    QWidget box;
    auto *rows = new QVBoxLayout(&box);
    auto *kept = new QLabel(u"kept"_s, &box);
    // The QPointer shows when the label is really deleted, which happens later than its removal
    // from the layout.
    const QPointer<QWidget> old = new QLabel(u"old"_s, &box);
    rows->addWidget(old);
    rows->addWidget(kept);
    rows->addStretch(1);
    box.show();

    // The list names widgets that must survive. A kept widget leaves the layout and is hidden but
    // stays a child of the box, so that it can be added again.
    PaneLayout::discardItems(rows, {kept});
    // The stretch is gone as well, not just the rows with widgets.
    EXPECT_EQ(rows->count(), 0);
    EXPECT_EQ(kept->parentWidget(), &box);
    EXPECT_FALSE(kept->isVisible());
    ASSERT_TRUE(old);
    EXPECT_EQ(old->parentWidget(), nullptr) << "it leaves the box at once";
    // The deferred deletion is sent by hand, because no event loop runs in this test that would
    // carry it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()) << "and is deleted once the event loop is back";
}

} // namespace
