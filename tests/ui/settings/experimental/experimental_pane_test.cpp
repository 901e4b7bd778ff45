// The Experimental pane: the shader background with its style, colour and preview, and the
// simulated island with its height and its preview on a notched display.
#include "ui/settings/experimental/experimental_pane.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "ui/components/shader_driver.h"
#include "ui/settings/experimental/experimental_pane_preview.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/settings_window.h"

#include "fake_clock.h"
#include "pane_test_support.h"
#include "qt_printers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// The tests work at three levels: the model's lists, texts and step arithmetic with no widget; a
// pane built directly and driven by clicks, keys and settings changes; and the pane as a tab of
// the settings window. State passes through the stored settings, so a test that needs a starting
// state stores it before it builds the pane. Rows, labels and buttons follow a change at once, but
// the preview reads the settings on a later turn of the event loop. A test that checks the preview
// after a change therefore calls processEvents first.
class ExperimentalPaneTest : public PaneTest
{ };

// isVisibleTo() asks whether the widget would be visible if the pane were, so this also works on a
// pane that was never shown. A name that finds no widget gives false too, so an object name
// changed in the pane has to be changed here as well.
bool shown(const QWidget &pane, const char *name)
{
    const auto *widget = pane.findChild<QWidget *>(QString::fromLatin1(name));
    return widget && widget->isVisibleTo(&pane);
}

// ---- the model

TEST_F(ExperimentalPaneTest, PickerEntriesInOrder)
{
    // Texts and values go into separate lists: the texts are compared as a whole, so a missing,
    // extra or moved entry fails, while the values are checked at two places.
    QStringList styles;
    QList<ShaderStyle> styleValues;
    for (const auto &entry : ExperimentalPaneModel::styleEntries()) {
        styles << entry.text;
        styleValues << entry.style;
    }
    EXPECT_EQ(styles,
              (QStringList{u"Aurora ribbons"_s, u"Liquid plasma"_s, u"Deep nebula"_s, u"Rising embers"_s,
                           u"Particle mist"_s, u"Electric arc"_s, u"Lightning storm"_s, u"Data rain"_s,
                           u"Falling code"_s, u"Market pulse"_s, u"Bokeh drift"_s, u"Hyperspace warp"_s}));
    EXPECT_EQ(styleValues.first(), ShaderStyle::Aurora);
    // Index 8 is the ninth text, "Falling code". Its enum name differs from what the user reads,
    // so this line ties the two together.
    EXPECT_EQ(styleValues.at(8), ShaderStyle::Cipher);
    QStringList colors;
    for (const auto &entry : ExperimentalPaneModel::colorEntries())
        colors << entry.text;
    EXPECT_EQ(colors,
              (QStringList{u"Red"_s, u"Purple"_s, u"White"_s, u"Blue"_s, u"Yellow"_s, u"Green"_s, u"Cyan"_s,
                           u"Indigo"_s, u"Rainbow"_s}));
}

TEST_F(ExperimentalPaneTest, ModelDefaults)
{
    // Nothing has been stored at this point, so the answers below are the settings' defaults.
    const ExperimentalPaneModel model;
    EXPECT_FALSE(model.showsShaderRows());
    EXPECT_TRUE(model.showsIslandRows());
    EXPECT_EQ(model.style(), ShaderStyle::Aurora);
    EXPECT_EQ(model.color(), ShaderColor::Purple);
    EXPECT_FALSE(model.fullNotchOnNotched());
    EXPECT_EQ(ExperimentalPaneModel::islandHeightText(model.islandHeight()), u"Island height: 32 pt"_s);
}

TEST_F(ExperimentalPaneTest, Texts)
{
    EXPECT_EQ(ExperimentalPaneModel::shaderTitle(), u"Shader background"_s);
    // Just the opening is compared, which leaves the rest of the caption free to be reworded.
    EXPECT_TRUE(ExperimentalPaneModel::shaderCaption().startsWith(u"Experimental. Replaces the black strips"_s));
    EXPECT_EQ(ExperimentalPaneModel::fullNotchHeader(), u"Island"_s);
    EXPECT_EQ(ExperimentalPaneModel::fullNotchTitle(), u"Show the island with the strips at the top of each screen"_s);
    // Every screen here gets the island: nothing speaks of notched hardware.
    for (const QString &text : {ExperimentalPaneModel::fullNotchHeader(), ExperimentalPaneModel::fullNotchTitle(),
                                ExperimentalPaneModel::fullNotchCaption()}) {
        EXPECT_FALSE(text.contains(u"notch"_s, Qt::CaseInsensitive)) << text.toStdString();
        // This check is case-sensitive, unlike the one above, so a word such as "machine" does not
        // trip it.
        EXPECT_FALSE(text.contains(u"Mac"_s)) << text.toStdString();
    }
}

// One click of the height stepper.
struct StepCase
{
    // A double, because a stored height may be fractional and may lie outside the stepper's range.
    double from;
    int direction;
    double to;
};

// The base fixture is already a gtest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class ExperimentalSteps : public ExperimentalPaneTest, public testing::WithParamInterface<StepCase>
{ };

TEST_P(ExperimentalSteps, OnePointWithin26To44)
{
    const StepCase &c = GetParam();
    // The start value goes straight into the setting, past the stepper's limits, which is how 60
    // and 10 get in. The temporary model then reads it and stores the result.
    fennerwhiskSimulatedIslandHeight().setValue(c.from);
    ExperimentalPaneModel().stepIslandHeight(c.direction);
    EXPECT_EQ(fennerwhiskSimulatedIslandHeight().value(), c.to);
}

// The step comes first and the clamp to 26..44 second. From 43.6 up gives 44.6, cut to 44. From 60
// down gives 59, cut to 44; clamping first would give 43. From 10 up gives 11, raised to 26, not
// 27. Fractions survive inside the range: 30.6 becomes 31.6.
INSTANTIATE_TEST_SUITE_P(Steps, ExperimentalSteps,
                         testing::Values(StepCase{32, +1, 33}, StepCase{32, -1, 31}, StepCase{44, +1, 44},
                                         StepCase{26, -1, 26}, StepCase{30.6, +1, 31.6}, StepCase{43.6, +1, 44},
                                         StepCase{26.5, -1, 26}, StepCase{60, -1, 44}, StepCase{10, +1, 26}));

// The text cuts the fraction off and does not round: 30.6 reads 30, not 31. The stored value keeps
// its fraction.
TEST_F(ExperimentalPaneTest, AFractionalHeightReadsItsWholePart)
{
    EXPECT_EQ(ExperimentalPaneModel::islandHeightText(30.6), u"Island height: 30 pt"_s);
    EXPECT_EQ(ExperimentalPaneModel::islandHeightText(44), u"Island height: 44 pt"_s);
}

// ---- the pane

TEST_F(ExperimentalPaneTest, PaneShowsDefaults)
{
    ExperimentalPane pane;
    EXPECT_FALSE(child<QCheckBox>(pane, "shaderToggle")->isChecked());
    EXPECT_FALSE(shown(pane, "shaderRows"));
    EXPECT_TRUE(child<QCheckBox>(pane, "fullNotchToggle")->isChecked());
    EXPECT_TRUE(shown(pane, "islandRows"));
    EXPECT_EQ(child<QLabel>(pane, "islandHeightValue")->text(), u"Island height: 32 pt"_s);
    // A null result means the pane has no such checkbox at all, which is stronger than its being
    // hidden.
    EXPECT_EQ(pane.findChild<QCheckBox *>(u"notchedPreviewToggle"_s), nullptr);
    QStringList headers;
    // Hidden sections are left out, so the list holds the headers a user would see with the shader
    // off and the island on. Sections without a header appear as empty strings.
    for (const FormSection *section : pane.findChildren<FormSection *>()) {
        if (section->isVisibleTo(&pane))
            headers << section->header();
    }
    EXPECT_EQ(headers, (QStringList{QString(), u"Island"_s, QString()}));
}

TEST_F(ExperimentalPaneTest, TurningTheShaderOnShowsPickersAndPreview)
{
    ExperimentalPane pane;
    // The pane gets a size and is shown first, so that the checkbox is laid out before mouseClick
    // aims at its centre.
    pane.resize(640, 700);
    pane.show();
    QTest::mouseClick(child<QCheckBox>(pane, "shaderToggle"), Qt::LeftButton);
    EXPECT_TRUE(fennerwhiskShaderEnabled().value());
    EXPECT_TRUE(shown(pane, "shaderRows"));
    EXPECT_EQ(child<QComboBox>(pane, "stylePicker")->currentText(), u"Aurora ribbons"_s);
    EXPECT_EQ(child<QComboBox>(pane, "colorPicker")->currentText(), u"Purple"_s);
    auto *preview = child<ShaderPreview>(pane, "shaderPreview");
    // The preview keeps a height of 64 even though the pane is 700 high.
    EXPECT_EQ(preview->height(), 64);
    EXPECT_EQ(preview->driver().look().style, ShaderStyle::Aurora);
}

TEST_F(ExperimentalPaneTest, ChoicesStoreRawValues)
{
    fennerwhiskShaderEnabled().setValue(true);
    ExperimentalPane pane;
    pane.show();
    auto *colors = child<QComboBox>(pane, "colorPicker");
    colors->setFocus();
    // End jumps to the last of the nine colours. A key press counts as the user's own choice, so
    // it has to reach the setting, which a setCurrentIndex() call would not prove.
    QTest::keyClick(colors, Qt::Key_End);
    EXPECT_EQ(colors->currentText(), u"Rainbow"_s);
    // What is stored is the enum's raw string, not the text in the picker, so texts can change
    // without touching saved settings.
    EXPECT_EQ(Prefs::rawValue(fennerwhiskShaderColor().value()), u"rainbow"_s);

    auto *styles = child<QComboBox>(pane, "stylePicker");
    styles->setFocus();
    // The picker starts on Aurora at index 0, so eight presses lead to index 8.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(styles, Qt::Key_Down);
    EXPECT_EQ(styles->currentText(), u"Falling code"_s);
    EXPECT_EQ(Prefs::rawValue(fennerwhiskShaderStyle().value()), u"cipher"_s);
    QCoreApplication::processEvents(); // the preview reads the settings on the next turn
    EXPECT_EQ(child<ShaderPreview>(pane, "shaderPreview")->driver().look().style, ShaderStyle::Cipher);
}

TEST_F(ExperimentalPaneTest, TheStepperHoldsTheRange)
{
    ExperimentalPane pane;
    pane.show();
    auto *up = child<QToolButton>(pane, "islandHeightUp");
    auto *down = child<QToolButton>(pane, "islandHeightDown");
    // From the default of 32 one click gives 33, and setting and label change together.
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(fennerwhiskSimulatedIslandHeight().value(), 33.0);
    EXPECT_EQ(child<QLabel>(pane, "islandHeightValue")->text(), u"Island height: 33 pt"_s);

    // The height now changes from outside the pane. The buttons must follow without a click and
    // without a turn of the event loop: up is off at 44, down is off at 26.
    fennerwhiskSimulatedIslandHeight().setValue(44.0);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    fennerwhiskSimulatedIslandHeight().setValue(26.0);
    EXPECT_FALSE(down->isEnabled());
    // A click on the disabled button must leave the height at its lower end.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(fennerwhiskSimulatedIslandHeight().value(), 26.0);
}

TEST_F(ExperimentalPaneTest, TurningTheIslandOffKeepsItsValues)
{
    // Both values differ from the defaults (32 and false), so a toggle that reset them would show
    // up below.
    fennerwhiskSimulatedIslandHeight().setValue(40.0);
    fennerwhiskFullNotchOnNotched().setValue(true);
    ExperimentalPane pane;
    pane.show();
    auto *toggle = child<QCheckBox>(pane, "fullNotchToggle");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(fennerwhiskFullNotchEnabled().value());
    EXPECT_FALSE(shown(pane, "islandRows"));
    EXPECT_EQ(fennerwhiskSimulatedIslandHeight().value(), 40.0);
    EXPECT_TRUE(fennerwhiskFullNotchOnNotched().value());

    // The second click brings the rows back, and the label reads 40 from the setting that was
    // kept.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(shown(pane, "islandRows"));
    EXPECT_EQ(child<QLabel>(pane, "islandHeightValue")->text(), u"Island height: 40 pt"_s);
    EXPECT_TRUE(fennerwhiskFullNotchOnNotched().value());
}

TEST_F(ExperimentalPaneTest, TurningTheShaderOffKeepsTheChoices)
{
    fennerwhiskShaderEnabled().setValue(true);
    fennerwhiskShaderStyle().setValue(ShaderStyle::Warp);
    ExperimentalPane pane;
    // The shader is switched off through the setting, not the checkbox, so this also checks that
    // an open pane hides its rows on an outside change.
    fennerwhiskShaderEnabled().setValue(false);
    EXPECT_FALSE(shown(pane, "shaderRows"));
    EXPECT_EQ(fennerwhiskShaderStyle().value(), ShaderStyle::Warp);
    fennerwhiskShaderEnabled().setValue(true);
    // The same pane is still in use: its picker kept the choice while its rows were hidden.
    EXPECT_EQ(child<QComboBox>(pane, "stylePicker")->currentText(), u"Hyperspace warp"_s);
}

// ---- the preview

TEST_F(ExperimentalPaneTest, ThePreviewIsClippedToARoundedRectangle)
{
    FakeClock clock;
    // The first argument answers whether still pictures are wanted; here they are not. picture()
    // is called directly, so the preview is never shown.
    const ShaderPreview preview([] { return false; }, clock);
    for (const qreal ratio : {1.0, 2.0}) {
        // The size is in logical pixels and the ratio scales the result: at 2.0 the picture is 600
        // x 128 pixels.
        const QImage picture = preview.picture(QSize(300, 64), ratio);
        // An assertion that ends the test, because the pixel reads below rely on this size.
        ASSERT_EQ(picture.size(), QSize(int(300 * ratio), int(64 * ratio)));
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "corner cut";
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() - 1, picture.height() - 1)), 0);
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, 0)), 255) << "the edge between the corners is drawn";
    }
}

TEST_F(ExperimentalPaneTest, ThePreviewFollowsTheColour)
{
    FakeClock clock;
    const ShaderPreview preview([] { return true; }, clock); // still pictures: a tint over black
    fennerwhiskShaderColor().setValue(ShaderColor::Red);
    // Without this turn the preview would still draw with the colour it read before.
    QCoreApplication::processEvents();
    const QImage red = preview.picture(QSize(200, 64), 1);
    fennerwhiskShaderColor().setValue(ShaderColor::Blue);
    QCoreApplication::processEvents();
    const QImage blue = preview.picture(QSize(200, 64), 1);
    // The sample lies in the middle of the width and two pixels from the top, clear of the cut
    // corners. The channels are just compared with each other, so the exact tint may change.
    const QRgb top = red.pixel(100, 2), other = blue.pixel(100, 2);
    EXPECT_GT(qRed(top), qBlue(top));
    EXPECT_GT(qBlue(other), qRed(other));
}

// ---- in the window

TEST_F(ExperimentalPaneTest, EachShowingBuildsANewPaneAndAGonePaneIgnoresLateChanges)
{
    fennerwhiskShaderEnabled().setValue(true);
    SettingsView view;
    view.show();
    view.setTab(SettingsTab::Experimental);
    // A QPointer turns null when its widget is destroyed, which lets the test see the end of the
    // pane without touching it.
    const QPointer<QWidget> first = view.pane();
    ASSERT_NE(qobject_cast<ExperimentalPane *>(first.data()), nullptr);
    // A settings change queues work for the preview; the pane goes before it runs.
    fennerwhiskShaderStyle().setValue(ShaderStyle::Storm);
    view.setTab(SettingsTab::Motion);
    // The old pane is gone as soon as setTab() returns, not on a later turn.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(view.pane()->objectName(), u"motionPane"_s);
    // Runs whatever the style change left in the queue. The pane is already destroyed, so this
    // work must not reach it.
    QCoreApplication::processEvents();
    view.setTab(SettingsTab::Controls);
    EXPECT_EQ(view.pane()->objectName(), u"controlsPane"_s);
    view.setTab(SettingsTab::Experimental);
    EXPECT_NE(view.pane(), nullptr);
    // The new pane takes its choice from the setting that was written while the first pane was
    // still open.
    EXPECT_EQ(child<QComboBox>(*view.pane(), "stylePicker")->currentText(), u"Lightning storm"_s);
}

} // namespace
