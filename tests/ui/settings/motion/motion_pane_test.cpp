// The Motion pane: the marquee's speed, frame rate, pause on hover and scrub strength.
#include "ui/settings/motion/motion_pane.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "ui/settings/kit/form_section.h"

#include "pane_test_support.h"
#include "qt_printers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// Adds nothing to PaneTest; it names the suite and serves as the base of the parameterised
// read-out fixture further down.
class MotionPaneTest : public PaneTest
{ };

// ---- the model

TEST_F(MotionPaneTest, ModelDefaults)
{
    const MotionPaneModel model;
    EXPECT_EQ(MotionPaneModel::speedText(model.speed()), u"10 pt/s"_s);
    // The selection is an index into frameRateEntries(), not a rate: entry 1 is "60 fps ·
    // balanced".
    EXPECT_EQ(model.selectedFrameRate(), 1);
    EXPECT_TRUE(model.pauseOnHover());
    EXPECT_EQ(MotionPaneModel::scrubText(model.scrubSensitivity()), u"1.50×"_s);
    EXPECT_TRUE(model.scrubEnabled());
    EXPECT_EQ(model.scrubOpacity(), 1.0);
}

TEST_F(MotionPaneTest, Texts)
{
    EXPECT_EQ(MotionPaneModel::header(), u"Motion"_s);
    EXPECT_TRUE(MotionPaneModel::footer().startsWith(u"Sets the news marquee speed — and the ticker marquee"_s));
    EXPECT_TRUE(MotionPaneModel::footer().endsWith(u"120 fps is smoothest on high-refresh displays."_s));
    EXPECT_EQ(MotionPaneModel::pauseTitle(), u"Pause while hovering"_s);
    QStringList entries;
    QList<qint64> rates;
    // The order of the entries is part of the contract, because chooseFrameRate() and the picker
    // both address an entry by its position.
    for (const auto &entry : MotionPaneModel::frameRateEntries()) {
        entries << entry.text;
        rates << entry.fps;
    }
    EXPECT_EQ(entries, (QStringList{u"30 fps · best performance"_s, u"60 fps · balanced"_s, u"120 fps · smoothest"_s}));
    EXPECT_EQ(rates, (QList<qint64>{30, 60, 120}));
}

// One number goes through both formatters. Neither of them clamps: 250 is far above the scrub
// maximum of 6, yet still reads "250.00×".
struct ReadOutCase
{
    double value;
    QString speed;
    QString scrub;
};

class MotionReadOuts : public MotionPaneTest, public testing::WithParamInterface<ReadOutCase>
{ };

TEST_P(MotionReadOuts, WholeSpeedAndTwoDecimalScrub)
{
    EXPECT_EQ(MotionPaneModel::speedText(GetParam().value), GetParam().speed);
    EXPECT_EQ(MotionPaneModel::scrubText(GetParam().value), GetParam().scrub);
}

// Speeds are cut to their whole part, not rounded, so 10.9 reads 10 and 0.25 reads 0. Scrub values
// are rounded to two decimals; 1.005 still gives 1.00 because the nearest double lies slightly
// below 1.005.
INSTANTIATE_TEST_SUITE_P(
    Values, MotionReadOuts,
    testing::Values(ReadOutCase{10, u"10 pt/s"_s, u"10.00×"_s}, ReadOutCase{10.9, u"10 pt/s"_s, u"10.90×"_s},
                    ReadOutCase{0.25, u"0 pt/s"_s, u"0.25×"_s}, ReadOutCase{6, u"6 pt/s"_s, u"6.00×"_s},
                    ReadOutCase{250, u"250 pt/s"_s, u"250.00×"_s}, ReadOutCase{1.005, u"1 pt/s"_s, u"1.00×"_s}));

TEST_F(MotionPaneTest, AnUnlistedFrameRateSelectsNothingAndAChoiceStoresExactly)
{
    // The model exists before the setting changes, so the check after the write shows that
    // selectedFrameRate() reads the stored value at each call. A rate without an entry, such as
    // 45, gives nullopt instead of the nearest entry.
    const MotionPaneModel model;
    fennerwhiskMarqueeFPS().setValue(45);
    EXPECT_EQ(model.selectedFrameRate(), std::nullopt);
    // Each pair is an entry index and the rate it must store. The 60 comes last, and the check of
    // an invalid entry below relies on it still being stored.
    for (const auto &[entry, fps] : {std::pair{0, 30}, std::pair{2, 120}, std::pair{1, 60}}) {
        model.chooseFrameRate(entry);
        EXPECT_EQ(fennerwhiskMarqueeFPS().value(), fps);
    }
    // Three is one past the last index. The choice is ignored, so the 60 from the loop stays.
    model.chooseFrameRate(3);
    EXPECT_EQ(fennerwhiskMarqueeFPS().value(), 60) << "no such entry";
}

TEST_F(MotionPaneTest, TypedValuesAreHeldToTheSlidersRanges)
{
    const MotionPaneModel model;
    // Out-of-range speeds move to the nearer end: 1000 becomes 250 and 1 becomes 4.
    model.setSpeed(1000);
    EXPECT_EQ(model.speed(), 250.0);
    model.setSpeed(1);
    EXPECT_EQ(model.speed(), 4.0);
    // NaN has no nearer end, so the call leaves the 4 stored by the step before. Infinity, tried
    // below on the scrub strength, does have one and becomes the maximum of 6.
    model.setSpeed(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(model.speed(), 4.0) << "refused";
    model.setScrubSensitivity(-3);
    EXPECT_EQ(model.scrubSensitivity(), 0.25);
    model.setScrubSensitivity(std::numeric_limits<double>::infinity());
    EXPECT_EQ(model.scrubSensitivity(), 6.0);
}

TEST_F(MotionPaneTest, TheScrubBlockDependsOnPausing)
{
    const MotionPaneModel model;
    // Scrubbing works only while pausing is on. Turning the pause off changes what the model
    // reports as enabled and its opacity, but not the stored strength, so turning it on again
    // brings back 1.5.
    model.setPauseOnHover(false);
    EXPECT_FALSE(model.scrubEnabled());
    EXPECT_EQ(model.scrubOpacity(), 0.4);
    EXPECT_EQ(model.scrubSensitivity(), 1.5) << "the stored value stays";
}

// ---- the pane

TEST_F(MotionPaneTest, PaneShowsDefaults)
{
    MotionPane pane;
    auto *speed = child<QSlider>(pane, "speedSlider");
    EXPECT_EQ(child<QLabel>(pane, "speedValue")->text(), u"10 pt/s"_s);
    // The default of 10 lies 6 above the bottom of a range of 4 to 250, which is about 2% of its
    // width.
    EXPECT_LT(speed->value(), (speed->maximum() - speed->minimum()) / 10) << "near its minimum";
    EXPECT_EQ(speed->value(), MotionPaneModel::speedScale.tick(10));
    EXPECT_EQ(child<QComboBox>(pane, "smoothnessPicker")->currentText(), u"60 fps · balanced"_s);
    EXPECT_TRUE(child<QCheckBox>(pane, "pauseToggle")->isChecked());
    EXPECT_EQ(child<QLabel>(pane, "scrubValue")->text(), u"1.50×"_s);
    EXPECT_TRUE(child<QWidget>(pane, "scrubBlock")->isEnabled());
    auto *section = pane.findChild<FormSection *>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->header(), u"Motion"_s);
    EXPECT_EQ(section->caption(), MotionPaneModel::footer());
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 10.0) << "showing writes nothing";
}

TEST_F(MotionPaneTest, SlidersStoreTheirEnds)
{
    MotionPane pane;
    pane.show();
    auto *speed = child<QSlider>(pane, "speedSlider");
    auto *scrub = child<QSlider>(pane, "scrubSlider");

    // End and Home drive the slider to its limits through its own key handling, so the stored ends
    // and the label are checked along the same path a user takes.
    QTest::keyClick(speed, Qt::Key_End);
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 250.0);
    EXPECT_EQ(child<QLabel>(pane, "speedValue")->text(), u"250 pt/s"_s);
    QTest::keyClick(speed, Qt::Key_Home);
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 4.0);
    // From the minimum of 4, one key step adds half a point per second.
    QTest::keyClick(speed, Qt::Key_Right);
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 4.5);

    QTest::keyClick(scrub, Qt::Key_End);
    EXPECT_EQ(fennerwhiskScrubSensitivity().value(), 6.0);
    EXPECT_EQ(child<QLabel>(pane, "scrubValue")->text(), u"6.00×"_s);
    QTest::keyClick(scrub, Qt::Key_Home);
    EXPECT_EQ(fennerwhiskScrubSensitivity().value(), 0.25);
    EXPECT_EQ(child<QLabel>(pane, "scrubValue")->text(), u"0.25×"_s);
}

TEST_F(MotionPaneTest, AStoredFractionShowsItsWholePart)
{
    // Set before the pane is built, so construction has to load it. Key steps from 4 go by 0.5 and
    // miss 10.9; writing the slider's position back could therefore replace the stored fraction,
    // which the last check rules out.
    fennerwhiskMarqueeSpeed().setValue(10.9);
    MotionPane pane;
    EXPECT_EQ(child<QLabel>(pane, "speedValue")->text(), u"10 pt/s"_s);
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 10.9);
}

TEST_F(MotionPaneTest, TurningPauseOffDimsAndDisablesTheScrubBlock)
{
    MotionPane pane;
    pane.show();
    auto *toggle = child<QCheckBox>(pane, "pauseToggle");
    auto *block = child<QWidget>(pane, "scrubBlock");
    // The pointer is fetched once and used after both clicks, so the pane must change the opacity
    // of this effect. Installing a new one would delete it and leave the pointer dangling.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(block->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->opacity(), 1.0);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(fennerwhiskPauseOnHover().value());
    EXPECT_FALSE(block->isEnabled());
    EXPECT_FALSE(child<QSlider>(pane, "scrubSlider")->isEnabled());
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.4);
    EXPECT_EQ(child<QLabel>(pane, "scrubValue")->text(), u"1.50×"_s) << "still shows the stored value";

    // On an enabled slider this key would store 6.0, as SlidersStoreTheirEnds shows; here 1.5 has
    // to survive.
    QTest::keyClick(child<QSlider>(pane, "scrubSlider"), Qt::Key_End); // inert
    EXPECT_EQ(fennerwhiskScrubSensitivity().value(), 1.5);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(block->isEnabled());
    EXPECT_EQ(effect->opacity(), 1.0);
}

TEST_F(MotionPaneTest, ThePickerStoresExactRates)
{
    // No entry offers 45, so the picker starts with index -1 and no selection. End then picks the
    // last entry, 120, and Home the first, 30.
    fennerwhiskMarqueeFPS().setValue(45);
    MotionPane pane;
    pane.show();
    auto *picker = child<QComboBox>(pane, "smoothnessPicker");
    EXPECT_EQ(picker->currentIndex(), -1);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_End);
    EXPECT_EQ(fennerwhiskMarqueeFPS().value(), 120);
    QTest::keyClick(picker, Qt::Key_Home);
    EXPECT_EQ(fennerwhiskMarqueeFPS().value(), 30);
}

TEST_F(MotionPaneTest, PaneFollowsChangesMadeElsewhere)
{
    // The pane is built before the settings change, so it must react to change notices. No event
    // loop runs before the checks, which means the widgets have to be updated by the time
    // setValue() returns.
    MotionPane pane;
    fennerwhiskMarqueeSpeed().setValue(42.0);
    fennerwhiskPauseOnHover().setValue(false);
    fennerwhiskScrubSensitivity().setValue(3.0);
    EXPECT_EQ(child<QLabel>(pane, "speedValue")->text(), u"42 pt/s"_s);
    EXPECT_EQ(child<QSlider>(pane, "speedSlider")->value(), MotionPaneModel::speedScale.tick(42));
    EXPECT_FALSE(child<QCheckBox>(pane, "pauseToggle")->isChecked());
    EXPECT_FALSE(child<QWidget>(pane, "scrubBlock")->isEnabled());
    EXPECT_EQ(child<QLabel>(pane, "scrubValue")->text(), u"3.00×"_s);
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 42.0) << "following writes nothing back";
}

} // namespace
