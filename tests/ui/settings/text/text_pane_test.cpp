// The Text pane: the typeface picker and the news size, over the two settings they store.
#include "ui/settings/text/text_pane.h"

#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "ui/settings/kit/form_section.h"

#include "pane_test_support.h"
#include "qt_printers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// Adds nothing to PaneTest but a suite name of its own. The clearing of stored settings before and
// after each test comes from the base.
class TextPaneTest : public PaneTest
{ };

// ---- the model

TEST_F(TextPaneTest, ModelDefaults)
{
    const TextPaneModel model;
    // An ASSERT and not an EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(model.selectedFontRow().has_value());
    EXPECT_EQ(TextPaneModel::fontRows().at(*model.selectedFontRow()).text, u"Maximum legibility (default)"_s);
    EXPECT_EQ(model.newsFontSize(), 16.0);
    EXPECT_EQ(TextPaneModel::sizeText(model.newsFontSize()), u"16 pt"_s);
}

TEST_F(TextPaneTest, TheRowsAreTheTenTypefacesInOrder)
{
    QStringList texts;
    QList<qint64> values;
    for (const auto &row : TextPaneModel::fontRows()) {
        texts << row.text;
        values << row.rawValue;
    }
    EXPECT_EQ(texts,
              (QStringList{u"Rounded"_s, u"Clean system"_s, u"US highway sign"_s, u"Airport / departure board"_s,
                           u"Maximum legibility (default)"_s, u"Trading terminal (mono)"_s, u"Engineered technical"_s,
                           u"Humanist / warm"_s, u"Universal — every language"_s, u"Easy-reading"_s}));
    // The stored numbers equal the row positions, which is why later tests can choose row 5 and
    // expect 5 in the settings. Reordering the rows would change what already stored numbers mean.
    EXPECT_EQ(values, (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(TextPaneTest, ModelTypefaceChoice)
{
    const TextPaneModel model;
    // The last typeface is number 9, so 12 matches no row. The model was built before this write
    // and still has to report it, so it may not keep the selection it had at the start.
    fennerwhiskFontFamily().setValue(12);
    EXPECT_EQ(model.selectedFontRow(), std::nullopt) << "a stored value that names no typeface";
    model.chooseFontRow(5);
    EXPECT_EQ(fennerwhiskFontFamily().value(), 5);
    model.chooseFontRow(10); // no such row: nothing stored
    EXPECT_EQ(fennerwhiskFontFamily().value(), 5);
}

// The text and the stored size are separate expectations because they part outside the range: 30
// reads "30 pt" but is stored as 26, and 3.9 reads "3 pt" but is stored as 8. The text only drops
// the fraction, while the setter also holds the size within 8 to 26.
struct SizeCase
{
    double size;
    QString text;
    double stored; // what the slider stores for it
};

// Joins the clearing fixture with a parameter, so each case starts from empty settings and cannot
// pass on the value an earlier case stored.
class TextPaneSizes : public TextPaneTest, public testing::WithParamInterface<SizeCase>
{ };

TEST_P(TextPaneSizes, ReadOutAndStoredWholePoints)
{
    const SizeCase &c = GetParam();
    EXPECT_EQ(TextPaneModel::sizeText(c.size), c.text);
    TextPaneModel().setNewsFontSize(c.size);
    EXPECT_EQ(fennerwhiskNewsFontSize().value(), c.stored);
}

// 8 and 26 are the ends of the range and must pass unchanged. 12.5 becomes 12, which rules out
// rounding up.
INSTANTIATE_TEST_SUITE_P(Sizes, TextPaneSizes,
                         testing::Values(SizeCase{16, u"16 pt"_s, 16}, SizeCase{12.5, u"12 pt"_s, 12},
                                         SizeCase{26, u"26 pt"_s, 26}, SizeCase{8, u"8 pt"_s, 8},
                                         SizeCase{30, u"30 pt"_s, 26}, SizeCase{3.9, u"3 pt"_s, 8}));

TEST_F(TextPaneTest, Texts)
{
    EXPECT_EQ(TextPaneModel::header(), u"Typeface & size"_s);
    EXPECT_TRUE(
        TextPaneModel::footer().startsWith(u"Pick the strip + panel typeface, then set the news size (8–26 pt)."_s));
    EXPECT_TRUE(TextPaneModel::footer().endsWith(u"anything a face lacks falls back to the system font."_s));
}

// ---- the pane

TEST_F(TextPaneTest, PaneShowsDefaults)
{
    TextPane pane;
    auto *picker = pane.findChild<QComboBox *>(u"typefacePicker"_s);
    auto *value = pane.findChild<QLabel *>(u"newsSizeValue"_s);
    ASSERT_TRUE(picker && value);
    EXPECT_EQ(picker->currentText(), u"Maximum legibility (default)"_s);
    EXPECT_EQ(picker->accessibleName(), u"Typeface"_s);
    EXPECT_EQ(value->text(), u"16 pt"_s);
    auto *section = pane.findChild<FormSection *>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->header(), u"Typeface & size"_s);
    EXPECT_EQ(section->caption(), TextPaneModel::footer());
}

TEST_F(TextPaneTest, SliderKeysStoreWholePointsFrom8To26)
{
    TextPane pane;
    pane.show();
    auto *slider = pane.findChild<QSlider *>(u"newsSizeSlider"_s);
    auto *value = pane.findChild<QLabel *>(u"newsSizeValue"_s);
    ASSERT_TRUE(slider && value);
    EXPECT_EQ(slider->width(), 160);

    // One key press is one point: from the default 16 to 17. The label is read straight after, so
    // it has to follow the slider without a turn of the event loop.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(fennerwhiskNewsFontSize().value(), 17.0);
    EXPECT_EQ(value->text(), u"17 pt"_s);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(fennerwhiskNewsFontSize().value(), 26.0);
    EXPECT_EQ(value->text(), u"26 pt"_s);
    QTest::keyClick(slider, Qt::Key_Right); // already at the top
    EXPECT_EQ(fennerwhiskNewsFontSize().value(), 26.0);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(fennerwhiskNewsFontSize().value(), 8.0);
}

TEST_F(TextPaneTest, DraggingTheSliderStoresWholePoints)
{
    TextPane pane;
    pane.show();
    auto *slider = pane.findChild<QSlider *>(u"newsSizeSlider"_s);
    ASSERT_NE(slider, nullptr);
    const int y = slider->height() / 2;
    // Builds each mouse event by hand and delivers it before returning, so the setting can be read
    // straight after every step. `buttons` is the state held during the event: left for the press
    // and the moves, none for the release.
    auto send = [slider, y](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, y);
        QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(slider, &event);
    };
    // Grab the handle where it sits (16 pt) and drag it past the right end.
    QStyleOptionSlider option;
    // QSlider's own initStyleOption() is protected, so the option is filled in here from the
    // slider's public values. The style needs the range and the position to work out where the
    // handle lies.
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    // The place of the handle depends on the style, so it is asked for and not assumed. The press
    // has to land on the handle, since a press on the groove does not start a drag from the
    // current value.
    const int handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center().x();
    send(QEvent::MouseButtonPress, handle, Qt::LeftButton);
    QList<double> seen;
    // Steps of 3 pixels, going on to 20 pixels past the right edge, give many values between 16
    // and 26. Each is read during the drag, so a fraction stored only for a moment is caught too.
    for (int x = handle; x <= slider->width() + 20; x += 3) {
        send(QEvent::MouseMove, x, Qt::LeftButton);
        seen << fennerwhiskNewsFontSize().value();
    }
    send(QEvent::MouseButtonRelease, slider->width() + 20, Qt::NoButton);
    for (const double stored : seen) {
        // A number equal to its own truncation has no fraction: 17.0 passes and 17.5 does not.
        EXPECT_EQ(stored, std::trunc(stored));
        EXPECT_GE(stored, 8.0);
        EXPECT_LE(stored, 26.0);
    }
    EXPECT_EQ(fennerwhiskNewsFontSize().value(), 26.0) << "dragged past the end";
    EXPECT_EQ(pane.findChild<QLabel *>(u"newsSizeValue"_s)->text(), u"26 pt"_s);
}

TEST_F(TextPaneTest, AStoredFractionReadsItsWholePart)
{
    // The half point tells showing from storing: the label and the slider drop it, but the setting
    // must keep it until the user moves the slider.
    fennerwhiskNewsFontSize().setValue(12.5);
    TextPane pane;
    EXPECT_EQ(pane.findChild<QLabel *>(u"newsSizeValue"_s)->text(), u"12 pt"_s);
    EXPECT_EQ(pane.findChild<QSlider *>(u"newsSizeSlider"_s)->value(), 4); // 12 on a scale from 8
    EXPECT_EQ(fennerwhiskNewsFontSize().value(), 12.5) << "showing it writes nothing";
}

struct StoredSizeCase
{
    const char *name;
    double stored;
    QString text;
    // The slider's position, which is the shown size less 8: 26 pt is 18, 8 pt is 0 and 16 pt is
    // 8.
    int tick;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay in the same one
// as the struct. Without it a failure would print the struct's raw bytes.
void PrintTo(const StoredSizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextPaneStoredSizes : public TextPaneTest, public testing::WithParamInterface<StoredSizeCase>
{ };

// A settings file may hold a size the pane never offers: the pane shows the size the strip
// draws at, and writes nothing until the user moves the slider.
TEST_P(TextPaneStoredSizes, ShowTheSizeInEffect)
{
    const StoredSizeCase &c = GetParam();
    fennerwhiskNewsFontSize().setValue(c.stored);
    TextPane pane;
    EXPECT_EQ(pane.findChild<QLabel *>(u"newsSizeValue"_s)->text(), c.text);
    EXPECT_EQ(pane.findChild<QSlider *>(u"newsSizeSlider"_s)->value(), c.tick);
    const double stored = fennerwhiskNewsFontSize().value();
    // NaN is not equal even to itself, so the plain comparison would fail for the NotANumber case
    // although nothing was written. The second half accepts NaN only where NaN was stored.
    EXPECT_TRUE(stored == c.stored || (std::isnan(stored) && std::isnan(c.stored))) << "showing it writes nothing";
}

// Sizes too large or too small go to the nearest end, 26 or 8, but NaN has no nearest end and
// shows the default 16. The lambda turns each name into part of the test's name, so names must be
// unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextPaneStoredSizes,
    testing::Values(StoredSizeCase{"TenMillion", 1e7, u"26 pt"_s, 18}, StoredSizeCase{"Negative", -3, u"8 pt"_s, 0},
                    StoredSizeCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), u"16 pt"_s, 8}),
    [](const testing::TestParamInfo<StoredSizeCase> &param) { return std::string(param.param.name); });

TEST_F(TextPaneTest, ChoosingATypefaceStoresItsNumber)
{
    // 77 lies beyond the ten typefaces, so the picker starts with no row. That makes the first
    // Down land on row 0, and a stored 0 then proves the key press was what wrote it.
    fennerwhiskFontFamily().setValue(77);
    TextPane pane;
    pane.show();
    auto *picker = pane.findChild<QComboBox *>(u"typefacePicker"_s);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentIndex(), -1) << "a stored value that names no typeface selects no row";

    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down); // the keyboard picks the next row at once
    EXPECT_EQ(fennerwhiskFontFamily().value(), 0);
    QTest::keyClick(picker, Qt::Key_End);
    // End goes to the last of the ten rows, whose number is 9.
    EXPECT_EQ(fennerwhiskFontFamily().value(), 9);
    EXPECT_EQ(picker->currentText(), u"Easy-reading"_s);
}

TEST_F(TextPaneTest, PaneFollowsChangesMadeElsewhere)
{
    TextPane pane;
    // Both writes come after the pane was built and bypass its controls. The checks follow at
    // once, so the pane has to update while the setting is being written. Size 20 puts the slider
    // at 12, counted from 8.
    fennerwhiskFontFamily().setValue(5);
    fennerwhiskNewsFontSize().setValue(20.0);
    EXPECT_EQ(pane.findChild<QComboBox *>(u"typefacePicker"_s)->currentText(), u"Trading terminal (mono)"_s);
    EXPECT_EQ(pane.findChild<QLabel *>(u"newsSizeValue"_s)->text(), u"20 pt"_s);
    EXPECT_EQ(pane.findChild<QSlider *>(u"newsSizeSlider"_s)->value(), 12);

    // Removing a setting is a different path from writing one: no new value arrives, so the pane
    // has to go back to the defaults by itself.
    Prefs::removeAll(UserDefaults::standard()); // e.g. a reset
    EXPECT_EQ(pane.findChild<QComboBox *>(u"typefacePicker"_s)->currentText(), u"Maximum legibility (default)"_s);
    EXPECT_EQ(pane.findChild<QLabel *>(u"newsSizeValue"_s)->text(), u"16 pt"_s);
}

} // namespace
