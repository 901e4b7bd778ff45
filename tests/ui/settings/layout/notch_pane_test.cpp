// The Layout pane: its model's texts and screens, and the pane's controls over their settings.
#include "ui/settings/layout/notch_pane.h"

#include "core/models/display_calibration.h"
#include "core/models/notch_geometry.h"
#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pref_binding.h"
#include "ui/settings/kit/segmented_control.h"
#include "ui/settings/layout/nudge_pad.h"
#include "ui/settings/settings_panes.h"
#include "ui/settings/settings_tab_bar.h"
#include "ui/settings/settings_window.h"

#include "pane_test_support.h"
#include "qt_printers.h"
#include "test_screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// These tests drive the layout settings through two entrances: the model, whose texts and screen
// choice are checked directly, and the pane, whose widgets are found by object name. Display facts
// come in through a screen source, a function the model calls for its screens, so the fixed test
// screens stand in for the real ones. The pane tests mostly work in both directions: they operate
// a control and read the shared preference behind it, then write the preference and check that the
// open pane follows. The calibration guide is such a shared preference too, and it has to go off
// when the focus or the pane goes.
NotchPaneModel::ScreenSource screens(QList<ScreenInfo> all, std::optional<ScreenInfo> main)
{
    return [all, main] {
        return NotchPaneModel::Screens{all, main,
                                       [](const ScreenInfo &info) -> QString { return info.id + u" panel"_s; }};
    };
}

// The notched laptop is both the whole list and the main screen, so the choice of screen cannot
// affect tests that use this source.
NotchPaneModel::ScreenSource laptopOnly()
{
    return screens({TestScreens::notchedLaptop()}, TestScreens::notchedLaptop());
}

class NotchPaneTest : public PaneTest
{ };

// The result of the lookup is dereferenced at once, so the name must belong to a label that exists
// in the pane.
QString text(const QWidget &pane, const QString &name)
{
    return child<QLabel>(pane, name)->text();
}

// The headers come in the order of the object tree, so a comparison with a full list also fails
// when sections are rearranged, not just when one is absent.
QStringList headers(const QWidget &pane)
{
    QStringList list;
    for (const FormSection *section : pane.findChildren<FormSection *>())
        list << section->header();
    return list;
}

// ---- the model

TEST_F(NotchPaneTest, ModelMeasuresTheFirstNotchedScreen)
{
    // The monitor is both first in the list and the main screen, so the laptop can only win
    // because of its notch.
    const ScreenInfo monitor = TestScreens::plainMonitor();
    const ScreenInfo laptop = TestScreens::notchedLaptop();
    const NotchPaneModel model(screens({monitor, laptop}, monitor));
    EXPECT_EQ(model.screen()->id, laptop.id);
    EXPECT_EQ(model.screenName(), u"eDP-1 panel"_s);
    EXPECT_EQ(model.scaleText(), u"1 px = 0.50 pt"_s);
    // Three pixels at 0.50 points each make 1.50 points. A negative count keeps its sign inside
    // the brackets, and a positive one gets no plus sign, unlike the pixel readouts.
    EXPECT_EQ(model.ptText(3), u"(1.50 pt)"_s);
    EXPECT_EQ(model.ptText(-3), u"(-1.50 pt)"_s);

    const NotchPaneModel plain(screens({monitor}, monitor));
    EXPECT_EQ(plain.screen()->id, monitor.id) << "no notch: the main screen";
    EXPECT_EQ(plain.scaleText(), u"1 px = 1.00 pt"_s);

    // With no screens and no main screen the model has nothing to measure, yet its texts must
    // still be usable: a generic name, a scale of 0.50 and a slider maximum of 300.
    const NotchPaneModel none(screens({}, std::nullopt));
    EXPECT_FALSE(none.screen().has_value());
    EXPECT_EQ(none.screenName(), u"Display"_s);
    EXPECT_EQ(none.scaleText(), u"1 px = 0.50 pt"_s);
    EXPECT_EQ(none.panelHeightSliderMax(), 300) << "an empty description leaves the least range";
}

TEST_F(NotchPaneTest, ModelPanelHeightFollowsTheStripHeight)
{
    const ScreenInfo laptop = TestScreens::notchedLaptop();
    const NotchPaneModel model(laptopOnly());
    // 982 tall, available to the bottom edge; the strip includes its calibration.
    const double island = NotchCalibration::islandHeightPt(laptop);
    // The slider may reach down to 8 points above the bottom edge: the 982 points of the screen
    // less the strip and that margin, with any fraction cut off.
    EXPECT_EQ(model.panelHeightSliderMax(), std::trunc(982 - island - 8));
    // At 0.50 points per pixel, 40 pixels add 20 points to the strip. The model already exists
    // when the calibration changes, so the second check also proves that the limit is worked out
    // anew on each call. The height in island was read before the change, which is why the 20
    // appears as a separate term.
    NotchCalibration::setData({40, 0, 0}, laptop); // 20 points taller
    EXPECT_EQ(model.panelHeightSliderMax(), std::trunc(982 - island - 20 - 8));
}

TEST_F(NotchPaneTest, ModelPadFocusDrivesTheGuideAndLeavingEndsIt)
{
    // Held by pointer so that the test can destroy the model halfway and look at the guide
    // afterwards.
    auto model = std::make_unique<NotchPaneModel>(laptopOnly());
    EXPECT_FALSE(model->padFocused());
    model->setPadFocused(true);
    EXPECT_TRUE(fennerwhiskCalibGuideVisible().value());
    model->setPadFocused(false);
    EXPECT_FALSE(fennerwhiskCalibGuideVisible().value());
    // The guide has to be on again before the model goes; otherwise the last check would pass on
    // the value left by the previous step.
    model->setPadFocused(true);
    model.reset();
    EXPECT_FALSE(fennerwhiskCalibGuideVisible().value()) << "the guide never outlives the pane";
}

TEST_F(NotchPaneTest, ModelWritesTheCompanionFileOnlyWhenTheCandleTimeframeChanges)
{
    NotchPaneModel model(laptopOnly());
    int writes = 0;
    // The writer is replaced by a counter, so the test counts the requests to write rather than
    // looking at a file.
    model.writeBridge = [&writes] { ++writes; };
    // Choosing the value already in force must not count as a change, even though nothing has been
    // stored for it yet.
    model.setCandleTimeframe(u"5m"_s); // the default: no change
    EXPECT_EQ(writes, 0);
    model.setCandleTimeframe(u"15m"_s);
    EXPECT_EQ(fennerwhiskCandleTimeframe().value(), u"15m"_s);
    EXPECT_EQ(writes, 1);
    model.setCandleTimeframe(u"1h"_s);
    EXPECT_EQ(writes, 2);
}

TEST_F(NotchPaneTest, ModelTexts)
{
    EXPECT_EQ(NotchPaneModel::islandCaption(0.33), u"Currently: 33% of the screen"_s);
    // Percentages are cut, not rounded: in binary floating point 0.29 * 100 comes out just below
    // 29 and so reads 28.
    EXPECT_EQ(NotchPaneModel::leftCaption(0.29), u"Currently: 28% of the left span"_s);
    EXPECT_EQ(NotchPaneModel::rightCaption(1.0), u"Currently: 100% of the right span"_s);
    EXPECT_EQ(NotchPaneModel::pageRotationText(10.7), u"Page rotation: 10 s"_s);
    // Infinity has no integer value, and converting it directly would be undefined behaviour, so
    // the text falls back to 0 seconds.
    EXPECT_EQ(NotchPaneModel::pageRotationText(std::numeric_limits<double>::infinity()), u"Page rotation: 0 s"_s);
    EXPECT_EQ(NotchPaneModel::chartsVisibleText(2), u"Candle charts visible: 2"_s);
    EXPECT_EQ(NotchPaneModel::newsRowsText(8), u"News rows: 8"_s);
    EXPECT_EQ(NotchPaneModel::panelHeightText(380), u"Panel height: 380 pt"_s);
    EXPECT_EQ(NotchPaneModel::slotsPerPageText(2), u"Slots per page: 2"_s);
    // Zero carries a plus sign as well, so an untouched calibration reads "+0 px". The pad's tests
    // rely on this form.
    EXPECT_EQ(NotchPaneModel::pxText(0), u"+0 px"_s);
    EXPECT_EQ(NotchPaneModel::pxText(12), u"+12 px"_s);
    EXPECT_EQ(NotchPaneModel::pxText(-3), u"-3 px"_s);
    EXPECT_TRUE(NotchPaneModel::widthFooter(false).startsWith(u"Smaller islands leave more empty space"_s));
    EXPECT_TRUE(NotchPaneModel::widthFooter(true).startsWith(u"Each side is sized on its own"_s));
    EXPECT_TRUE(NotchPaneModel::sidesFooter().contains(u"“Breaking news” scrolls only headlines"_s));
    EXPECT_TRUE(
        NotchPaneModel::fullscreenFooter().startsWith(u"\"Hide only while watching video\" hides the strips"_s));
    EXPECT_TRUE(NotchPaneModel::calibrationFooter().contains(u"(Shift+arrow = 10)"_s));
    EXPECT_EQ(NotchPaneModel::padStatus(true), u"Arrow keys active — Shift = 10 px"_s);
    // The two lists differ at the end: charts can open at one day, which the candle setting does
    // not offer.
    EXPECT_EQ(NotchPaneModel::candleTimeframes(), (QStringList{u"1m"_s, u"5m"_s, u"15m"_s, u"1h"_s}));
    EXPECT_EQ(NotchPaneModel::chartTimeframes(), (QStringList{u"1m"_s, u"5m"_s, u"15m"_s, u"1h"_s, u"1d"_s}));
}

// ---- the pane

TEST_F(NotchPaneTest, PaneShowsTheDefaults)
{
    // The pane is deliberately not shown in this test. The visibility checks below therefore use
    // isHidden(), which tells whether a widget itself was hidden; isVisible() would be false for
    // every child of an unshown pane.
    NotchPane pane(laptopOnly());
    EXPECT_EQ(headers(pane),
              (QStringList{u"Width"_s, u"Sides"_s, u"Fullscreen"_s, u"Expanded panel"_s, u"Ticker strip"_s,
                           u"Calibration"_s}));
    EXPECT_EQ(child<SegmentedControl>(pane, u"widthLayout"_s)->currentIndex(), 0);
    EXPECT_EQ(child<SegmentedControl>(pane, u"widthLayout"_s)->text(0), u"Symmetric"_s);
    EXPECT_FALSE(child<QSlider>(pane, u"islandWidthSlider"_s)->isHidden());
    // The side sliders are hidden through the widget that holds them, so the question goes to the
    // parent; the slider itself would not report being hidden.
    EXPECT_TRUE(child<QSlider>(pane, u"leftWidthSlider"_s)->parentWidget()->isHidden());
    // The default as this laptop gets it: 0.33 would leave its flanks 41.5 points wide.
    EXPECT_EQ(text(pane, u"islandWidthCaption"_s), u"Currently: 47% of the screen"_s);
    EXPECT_EQ(child<QComboBox>(pane, u"leftSidePicker"_s)->currentText(), u"News"_s);
    EXPECT_EQ(child<QComboBox>(pane, u"rightSidePicker"_s)->currentText(), u"Strip"_s);
    EXPECT_TRUE(child<QRadioButton>(pane, u"fullscreen-show"_s)->isChecked());
    EXPECT_EQ(text(pane, u"chartsPerView"_s), u"Candle charts visible: 2"_s);
    // This timeframe and the one charts open at are separate settings with separate defaults, 5m
    // and 1h.
    EXPECT_EQ(child<SegmentedControl>(pane, u"candleTimeframe"_s)->currentData().toString(), u"5m"_s);
    EXPECT_EQ(child<SegmentedControl>(pane, u"chartsOpenAt"_s)->currentData().toString(), u"1h"_s);
    EXPECT_EQ(text(pane, u"panelHeightLabel"_s), u"Panel height: 380 pt"_s);
    // The slider counts steps of 10 points from its lower end of 280, so the default of 380 sits
    // at (380 - 280) / 10 = 10.
    EXPECT_EQ(child<QSlider>(pane, u"panelHeightSlider"_s)->value(), 10);
    EXPECT_EQ(child<SegmentedControl>(pane, u"tickerDisplayMode"_s)->currentIndex(), 0);
    EXPECT_EQ(text(pane, u"slotsPerPage"_s), u"Slots per page: 2"_s);
    EXPECT_EQ(text(pane, u"pageRotation"_s), u"Page rotation: 10 s"_s);
    EXPECT_EQ(text(pane, u"displayName"_s), u"eDP-1 panel"_s);
    EXPECT_EQ(text(pane, u"pixelScale"_s), u"1 px = 0.50 pt"_s);
    // Without a stored calibration there is nothing to reset, so the button starts disabled.
    EXPECT_FALSE(child<QAbstractButton>(pane, u"resetToAuto"_s)->isEnabled());
    EXPECT_FALSE(fennerwhiskCalibGuideVisible().value());
    EXPECT_TRUE(fennerwhiskCalibByDisplay().value().isEmpty()) << "showing writes nothing";
    // The stored domain is examined instead of value(), which would give a default just as readily
    // as a saved choice. If building the pane saved the width it displays, that width would count
    // as the user's and no longer follow the screen.
    EXPECT_FALSE(UserDefaults::standard().persistentDomain().contains(fennerwhiskIslandFactor().name()))
        << "showing writes nothing";
}

// Until the user moves the island slider, it shows the width the screen's island has; once
// moved, the choice holds; a reset hands the width back to the screen.
TEST_F(NotchPaneTest, IslandWidthShowsTheScreensDefaultUntilChosen)
{
    const ScreenInfo monitor = TestScreens::plainMonitor(960, 2);
    NotchPane pane(screens({monitor}, monitor));
    pane.show();
    auto *slider = child<QSlider>(pane, u"islandWidthSlider"_s);
    // This has to match the scale of the pane's own slider, because the test uses it to turn width
    // factors into slider positions.
    const SliderScale scale{0.2, 1.0, 0.001};
    EXPECT_EQ(text(pane, u"islandWidthCaption"_s), u"Currently: 49% of the screen"_s);
    EXPECT_EQ(slider->value(), scale.tick(IslandLayout::symmetricFactor(monitor)));
    EXPECT_FALSE(UserDefaults::standard().persistentDomain().contains(fennerwhiskIslandFactor().name()));

    slider->setValue(scale.tick(0.3));
    // The factor is worked back from a whole slider tick, so it may differ from 0.3 in the last
    // binary digits.
    EXPECT_NEAR(fennerwhiskIslandFactor().value(), 0.3, 1e-9);
    // The expected text is built from the stored factor, not written out, because percentages are
    // cut: a value a hair under 0.3 would read 29%.
    EXPECT_EQ(text(pane, u"islandWidthCaption"_s), NotchPaneModel::islandCaption(fennerwhiskIslandFactor().value()));

    // The reset happens in the preference, not through a control, so the open pane has to notice
    // it and return both caption and slider to the screen's own width.
    fennerwhiskIslandFactor().reset();
    EXPECT_EQ(text(pane, u"islandWidthCaption"_s), u"Currently: 49% of the screen"_s);
    EXPECT_EQ(slider->value(), scale.tick(IslandLayout::symmetricFactor(monitor)));
}

TEST_F(NotchPaneTest, SwitchingToAsymmetricSeedsBothSidesAndShowsTheirSliders)
{
    NotchPane pane(laptopOnly());
    pane.show();
    auto *layout = child<SegmentedControl>(pane, u"widthLayout"_s);
    // Button 1 is the asymmetric layout; button 0, used further down, is the symmetric one.
    QTest::mouseClick(layout->button(1), Qt::LeftButton);
    EXPECT_TRUE(fennerwhiskWidthAsymmetric().value());
    const ScreenInfo laptop = TestScreens::notchedLaptop();
    // The flanks the laptop shows now: its default width.
    const double seed =
        IslandLayout::flankEquivalent(1512, NotchGeometry::notchWidthPt(laptop), IslandLayout::symmetricFactor(laptop));
    EXPECT_DOUBLE_EQ(fennerwhiskIslandFactorLeft().value(), seed);
    EXPECT_DOUBLE_EQ(fennerwhiskIslandFactorRight().value(), seed);
    // Either way of hiding counts here: the slider itself or the widget that holds it.
    EXPECT_TRUE(child<QSlider>(pane, u"islandWidthSlider"_s)->isHidden() ||
                child<QSlider>(pane, u"islandWidthSlider"_s)->parentWidget()->isHidden());
    EXPECT_FALSE(child<QSlider>(pane, u"leftWidthSlider"_s)->parentWidget()->isHidden());
    EXPECT_EQ(text(pane, u"leftWidthCaption"_s), NotchPaneModel::leftCaption(seed));
    // The first section is the width section, and its footer changes together with the layout.
    EXPECT_EQ(pane.findChildren<FormSection *>().first()->caption(), NotchPaneModel::widthFooter(true));

    // Back to symmetric keeps the per-side factors.
    fennerwhiskIslandFactorLeft().setValue(0.5);
    QTest::mouseClick(layout->button(0), Qt::LeftButton);
    EXPECT_FALSE(fennerwhiskWidthAsymmetric().value());
    EXPECT_EQ(fennerwhiskIslandFactorLeft().value(), 0.5);
    EXPECT_FALSE(child<QSlider>(pane, u"islandWidthSlider"_s)->parentWidget()->isHidden());
}

TEST_F(NotchPaneTest, SidePickersSeedTheSecondLane)
{
    NotchPane pane(laptopOnly());
    pane.show();
    auto *right = child<QComboBox>(pane, u"rightSidePicker"_s);
    // The picker needs focus for the key. Up selects the previous entry without opening the list,
    // just as a user's choice would.
    right->setFocus();
    QTest::keyClick(right, Qt::Key_Up); // Strip → Breaking news
    EXPECT_EQ(fennerwhiskSideBMode().value(), SideMode::BreakingNews);
    // Choosing a news mode for the right side also fills the second lane's feeds, so the side has
    // something to show at once.
    EXPECT_EQ(fennerwhiskNewsFeedsB().value(), DEFAULT_NEWS_FEEDS());

    // Elsewhere the left side goes to the strip: the picker follows, the lane stays.
    fennerwhiskSideAMode().setValue(SideMode::Strip);
    EXPECT_EQ(child<QComboBox>(pane, u"leftSidePicker"_s)->currentText(), u"Strip"_s);
    EXPECT_EQ(fennerwhiskNewsFeedsB().value(), DEFAULT_NEWS_FEEDS());
}

TEST_F(NotchPaneTest, FullscreenChoicesStoreTheirValue)
{
    NotchPane pane(laptopOnly());
    pane.show();
    QTest::mouseClick(child<QRadioButton>(pane, u"fullscreen-hideWhileMedia"_s), Qt::LeftButton);
    EXPECT_EQ(fennerwhiskFullscreenBehavior().value(), FullscreenBehavior::HideWhileMedia);
    // Now the other direction: the preference changes from outside, and the buttons must follow,
    // with the earlier choice released.
    fennerwhiskFullscreenBehavior().setValue(FullscreenBehavior::Hide);
    EXPECT_TRUE(child<QRadioButton>(pane, u"fullscreen-hide"_s)->isChecked());
    EXPECT_FALSE(child<QRadioButton>(pane, u"fullscreen-hideWhileMedia"_s)->isChecked());
}

TEST_F(NotchPaneTest, SteppersMoveWithinTheirRanges)
{
    NotchPane pane(laptopOnly());
    pane.show();
    auto *up = child<QToolButton>(pane, u"chartsPerViewUp"_s);
    // Ten clicks are more than the way from 2 up to 8 takes. The surplus ones land on a disabled
    // button and must not push the value past the limit.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(fennerwhiskChartsPerView().value(), 8);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(text(pane, u"chartsPerView"_s), u"Candle charts visible: 8"_s);

    // The label cuts 10.7 to 10, but the step is added to the stored value and not to the
    // displayed one, so the fraction survives: 10.7 + 1 = 11.7.
    fennerwhiskPageInterval().setValue(10.7);
    EXPECT_EQ(text(pane, u"pageRotation"_s), u"Page rotation: 10 s"_s);
    QTest::mouseClick(child<QToolButton>(pane, u"pageRotationUp"_s), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(fennerwhiskPageInterval().value(), 11.7);
    // Two seconds is the lower end of the range, so the down button has nowhere to go.
    fennerwhiskPageInterval().setValue(2);
    EXPECT_FALSE(child<QToolButton>(pane, u"pageRotationDown"_s)->isEnabled());
}

TEST_F(NotchPaneTest, MarqueeHidesTheSteppersAndKeepsTheirValues)
{
    NotchPane pane(laptopOnly());
    pane.show();
    // Four differs from the default of 2, so a value lost while the steppers are hidden would show
    // up below.
    fennerwhiskCompactTickerCount().setValue(4);
    QTest::mouseClick(child<SegmentedControl>(pane, u"tickerDisplayMode"_s)->button(1), Qt::LeftButton);
    EXPECT_EQ(fennerwhiskTickerDisplayMode().value(), TickerDisplayMode::Marquee);
    // isVisible() is meaningful here because the pane is on screen.
    EXPECT_FALSE(child<QLabel>(pane, u"slotsPerPage"_s)->isVisible());
    EXPECT_FALSE(child<QLabel>(pane, u"pageRotation"_s)->isVisible());
    EXPECT_EQ(fennerwhiskCompactTickerCount().value(), 4);
    fennerwhiskTickerDisplayMode().setValue(TickerDisplayMode::Paged);
    EXPECT_TRUE(child<QLabel>(pane, u"slotsPerPage"_s)->isVisible());
}

TEST_F(NotchPaneTest, SlidersStoreWholeNumbers)
{
    NotchPane pane(laptopOnly());
    pane.show();
    auto *rows = child<QSlider>(pane, u"newsRowsSlider"_s);
    EXPECT_EQ(rows->width(), 200);
    // End and Home jump to the slider's limits, which shows the range of the news rows to be 3 to
    // 100.
    QTest::keyClick(rows, Qt::Key_End);
    EXPECT_EQ(fennerwhiskNewsListCount().value(), 100);
    QTest::keyClick(rows, Qt::Key_Home);
    EXPECT_EQ(fennerwhiskNewsListCount().value(), 3);

    auto *height = child<QSlider>(pane, u"panelHeightSlider"_s);
    // One key step is one tick of 10 points: from the default 380 to 390.
    QTest::keyClick(height, Qt::Key_Right);
    EXPECT_EQ(fennerwhiskExpandedHeight().value(), 390);
    EXPECT_EQ(text(pane, u"panelHeightLabel"_s), u"Panel height: 390 pt"_s);
    QTest::keyClick(height, Qt::Key_Home);
    EXPECT_EQ(fennerwhiskExpandedHeight().value(), 280);

    fennerwhiskExpandedHeight().setValue(5000); // beyond the slider: shown at its end, kept
    EXPECT_EQ(height->value(), height->maximum());
    // The slider has to stop at its maximum, and that move must not be taken for a user's choice.
    // Otherwise merely having the pane open would replace the stored 5000 with the slider's limit.
    EXPECT_EQ(fennerwhiskExpandedHeight().value(), 5000);
    EXPECT_EQ(text(pane, u"panelHeightLabel"_s), u"Panel height: 5000 pt"_s);
}

TEST_F(NotchPaneTest, SwitchingTabsRebuildsThePaneAndEndsTheGuide)
{
    // While the guard lives, the settings window builds its layout tab over the test laptop
    // instead of the real screens.
    SettingsPanes::Override guard(SettingsTab::Notch, [] { return std::make_unique<NotchPane>(laptopOnly()); });
    SettingsView view;
    view.resize(SettingsView::windowSize);
    view.show();
    view.activateWindow();
    // Focus events need an active window, and both the pad and the guide depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setTab(SettingsTab::Notch);
    // QPointer turns null when its object is destroyed, which is how the test sees the old pane
    // go. The check follows setTab() directly, so the pane must be deleted within that call and
    // not later from the event loop.
    QPointer<NotchPane> first = qobject_cast<NotchPane *>(view.pane());
    ASSERT_NE(first, nullptr);
    first->nudgePad()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(fennerwhiskCalibGuideVisible().value());
    // This stores a height of -1 pixel. The second pane must read it back at the end, although the
    // focus state of the first one is not carried over.
    QTest::keyClick(first->nudgePad(), Qt::Key_Up);

    view.setTab(SettingsTab::Text);
    EXPECT_TRUE(first.isNull()) << "the old pane is gone";
    EXPECT_FALSE(fennerwhiskCalibGuideVisible().value());
    view.setTab(SettingsTab::Notch);
    auto *second = qobject_cast<NotchPane *>(view.pane());
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->model().padFocused()) << "a fresh showing";
    EXPECT_EQ(second->findChild<QLabel *>(u"heightPx"_s)->text(), u"-1 px"_s);
}

} // namespace
