// Binding controls to settings: a control shows the stored value when it is built, follows a
// change made elsewhere without writing it back, and stores the whole value on a user edit.
#include "ui/settings/kit/pref_binding.h"

#include "core/platform/user_defaults.h"
#include "core/prefs/observation.h"

#include "pane_test_support.h"
#include "qt_printers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Keys of the test's own; the standard suite is emptied around each test.
const Prefs::Key<bool> &flagKey()
{
    // The key is a function-local static, so the returned reference stays valid and each call
    // gives the same object.
    static const Prefs::Key<bool> key(u"kitTestFlag"_s, false);
    return key;
}
const Prefs::Key<double> &sizeKey()
{
    // The default of 16 is where the slider step test starts.
    static const Prefs::Key<double> key(u"kitTestSize"_s, 16.0);
    return key;
}
const Prefs::Key<qint64> &countKey()
{
    // The default of 3 is the starting point of the spin box and half-step slider tests.
    static const Prefs::Key<qint64> key(u"kitTestCount"_s, 3);
    return key;
}
const Prefs::Key<QString> &nameKey()
{
    static const Prefs::Key<QString> key(u"kitTestName"_s, u"first"_s);
    return key;
}

class PrefBindingTest : public PaneTest
{
protected:
    // Counts every write of `key` from now on.
    template<class T>
    void countWrites(const Prefs::Key<T> &key)
    {
        // The handle is stored in the fixture, so a second call replaces the first counter. The
        // count itself is not set back to zero.
        m_counter = Prefs::observe(key, {}, [this](const Prefs::KeyChange<T> &) { ++writes; });
    }

    // Counts writes from outside as well as those the control makes, so a test has to include its
    // own setValue() calls in the expected number.
    int writes = 0;

private:
    // Holds on to the observation. It is declared after the count, so it is released first and its
    // callback cannot outlive the number it increments.
    std::shared_ptr<Prefs::SingleObservation> m_counter;
};

TEST_F(PrefBindingTest, ShowsTheStoredValueWhenBuilt)
{
    // Stored before the binding exists, so the box can get the value from the initial read alone.
    flagKey().setValue(true);
    QCheckBox box;
    PrefBind::checkBox(&box, flagKey());
    EXPECT_TRUE(box.isChecked());
}

TEST_F(PrefBindingTest, FollowsAChangeMadeElsewhereWithoutWritingBack)
{
    QCheckBox box;
    PrefBind::checkBox(&box, flagKey());
    // The spy and the counter start after the binding, which keeps the first showing of the value
    // out of their counts.
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    countWrites(flagKey());

    flagKey().setValue(true); // e.g. a reset, or another window

    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 0) << "shown under a signal blocker";
    EXPECT_EQ(writes, 1) << "only the outside write";
}

TEST_F(PrefBindingTest, AClickStoresTheNewValue)
{
    QCheckBox box(u"Flag"_s);
    box.show();
    PrefBind::checkBox(&box, flagKey());
    countWrites(flagKey());
    // The click goes near the left edge at half height, where the check mark is, and not to the
    // centre of the widget.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
    EXPECT_TRUE(flagKey().value());
    EXPECT_EQ(writes, 1);
}

TEST_F(PrefBindingTest, TypingStoresTheWholeTextAndKeepsTheCursor)
{
    QLineEdit field;
    PrefBind::lineEdit(&field, nameKey());
    EXPECT_EQ(field.text(), u"first"_s);
    field.setFocus();
    // With the cursor at the start, typing "my " gives "my first" and leaves the cursor at 3. If
    // the field's own write came back as a setText(), the cursor would jump to the end at 8.
    field.setCursorPosition(0);
    QTest::keyClicks(&field, u"my "_s);
    EXPECT_EQ(nameKey().value(), u"my first"_s);
    EXPECT_EQ(field.cursorPosition(), 3);

    // A change from outside does replace the text, so the binding has to tell it from the echo of
    // its own write.
    nameKey().setValue(u"from elsewhere"_s);
    EXPECT_EQ(field.text(), u"from elsewhere"_s);
}

TEST_F(PrefBindingTest, SpinBoxStepsStoreWholeValues)
{
    QSpinBox box;
    box.setRange(0, 10);
    PrefBind::spinBox(&box, countKey());
    EXPECT_EQ(box.value(), 3);
    // One step up takes the default 3 to 4, well inside the box's range of 0 to 10.
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(countKey().value(), 4);
    countKey().setValue(9);
    EXPECT_EQ(box.value(), 9);
}

TEST_F(PrefBindingTest, ADestroyedControlIsNeverTouched)
{
    // The box is on the heap so that it can be destroyed while the key lives on.
    auto box = std::make_unique<QCheckBox>();
    PrefBind::checkBox(box.get(), flagKey());
    box.reset();
    flagKey().setValue(true); // would reach a dead control if the observation outlived it
    EXPECT_TRUE(flagKey().value());
}

struct SliderCase
{
    // The setting's value before the slider is bound; it may lie outside the scale or be no number
    // at all.
    double stored;
    // The slider's own integer position, counted from 0 at the lower end of the scale.
    int tick;
};

class SliderShows : public PrefBindingTest, public testing::WithParamInterface<SliderCase>
{ };

TEST_P(SliderShows, TheTickAtOrBelowTheValue)
{
    sizeKey().setValue(GetParam().stored);
    QSlider slider(Qt::Horizontal);
    // The scale runs from 8 to 26 in steps of 1, so the slider has (26 - 8) / 1 = 18 steps and
    // position 0 stands for 8.
    PrefBind::slider(&slider, sizeKey(), SliderScale{8, 26, 1});
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 18);
    EXPECT_EQ(slider.value(), GetParam().tick);
}

// 12.5 lies 4.5 steps above 8 and shows as 4, rounded down. 2 and 400 lie outside the scale and
// show as its ends, 0 and 18. NaN has no place on the scale and shows as 0.
INSTANTIATE_TEST_SUITE_P(Values, SliderShows,
                         testing::Values(SliderCase{16, 8}, SliderCase{12.5, 4}, SliderCase{8, 0}, SliderCase{26, 18},
                                         SliderCase{2, 0}, SliderCase{400, 18},
                                         SliderCase{std::numeric_limits<double>::quiet_NaN(), 0}));

TEST_F(PrefBindingTest, SliderStepsWriteTheTicksValue)
{
    QSlider slider(Qt::Horizontal);
    PrefBind::slider(&slider, sizeKey(), SliderScale{8, 26, 1});
    countWrites(sizeKey());
    // The default 16 is position 8; one step right is position 9, which stores 8 + 9 = 17. End
    // goes to position 18, which stores 26.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(sizeKey().value(), 17.0);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(sizeKey().value(), 26.0);
    EXPECT_EQ(writes, 2);

    sizeKey().setValue(9.0);
    EXPECT_EQ(slider.value(), 1);
    // The third write is the test's own: moving the slider to show 9 must not store anything.
    EXPECT_EQ(writes, 3);
}

TEST_F(PrefBindingTest, IntegerSliderWritesTruncatedValues)
{
    QSlider slider(Qt::Horizontal);
    PrefBind::slider(&slider, countKey(), SliderScale{0, 5, 0.5});
    EXPECT_EQ(slider.value(), 6); // 3 on half steps
    // Position 7 stands for 3.5, which is stored as 3. That must not pull the slider back to
    // position 6, or the next key press would give 3.5 again and never reach 4.
    QTest::keyClick(&slider, Qt::Key_Right); // 3.5
    EXPECT_EQ(countKey().value(), 3);
    QTest::keyClick(&slider, Qt::Key_Right); // 4.0
    EXPECT_EQ(countKey().value(), 4);
}

TEST_F(PrefBindingTest, ComboBoxSelectsTheItemCarryingTheValue)
{
    countKey().setValue(2);
    QComboBox box;
    // The items carry qint64 values, the same type as the key, so the lookup compares like with
    // like.
    for (qint64 value : {1, 2, 3})
        box.addItem(QString::number(value), QVariant::fromValue(value));
    PrefBind::comboBox(&box, countKey());
    EXPECT_EQ(box.currentIndex(), 1);

    countKey().setValue(42);
    EXPECT_EQ(box.currentIndex(), -1) << "a value no item carries selects none";

    // Counting starts after the write of 42, so the zero below speaks for setCurrentIndex() alone.
    countWrites(countKey());
    box.setCurrentIndex(0); // programmatic: not a user edit
    EXPECT_EQ(writes, 0);
    Q_EMIT box.activated(2); // what the popup's choice sends
    EXPECT_EQ(countKey().value(), 3);
    EXPECT_EQ(writes, 1);
}

TEST_F(PrefBindingTest, SegmentedControlSelectsTheSegmentCarryingTheValue)
{
    static const Prefs::Key<QString> flavourKey(u"kitTestFlavour"_s, u"spicy"_s);
    SegmentedControl control;
    control.addSegment(u"Plain"_s, u"plain"_s);
    control.addSegment(u"Spicy"_s, u"spicy"_s);
    control.addSegment(u"Sweet"_s, u"sweet"_s);
    PrefBind::segmented(&control, flavourKey);
    EXPECT_EQ(control.currentIndex(), 1);

    // A real click on the third segment has to store the data it carries, not its label or its
    // index.
    QTest::mouseClick(control.button(2), Qt::LeftButton);
    EXPECT_EQ(flavourKey.value(), u"sweet"_s);

    // No segment carries this value, so none is selected; the next known value selects one again.
    flavourKey.setValue(u"bitter"_s);
    EXPECT_EQ(control.currentIndex(), -1);
    flavourKey.setValue(u"plain"_s);
    EXPECT_EQ(control.currentIndex(), 0);
}

TEST_F(PrefBindingTest, FollowOnlyShows)
{
    // follow() calls the function once with the current value and again after each change. It has
    // no way back from the label to the setting, which suits displays that take no input.
    QLabel label;
    PrefBind::follow<double>(&label, sizeKey(), [&label](const double &v) { label.setText(QString::number(v)); });
    EXPECT_EQ(label.text(), u"16"_s);
    sizeKey().setValue(20.5);
    EXPECT_EQ(label.text(), u"20.5"_s);
}

} // namespace
