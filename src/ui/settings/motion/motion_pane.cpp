/*
 * Builds a settings form whose controls are tied to stored preferences, with no save step. The
 * constructor adds four rows in order, taking texts, ranges and choices from MotionPaneModel;
 * PrefBind connects the controls to their settings and refreshes the read-outs. Rows do not talk
 * to each other directly: the pause checkbox and the scrub block share one setting, and the
 * block's state follows that setting through m_model. sliderBlock() and PaceGlyph give both
 * sliders the same look.
 */
#include "ui/settings/motion/motion_pane.h"

#include "core/models/settings_keys.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// The slow and fast ends of a speed slider: a tortoise and a hare, drawn in the text colour.
class PaceGlyph : public QWidget
{
public:
    enum class Pace { Slow, Fast };

    PaceGlyph(Pace pace, QWidget *parent) : QWidget(parent), m_pace(pace)
    {
        setFixedSize(18, 14);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shapes below are laid out on an 18 by 14 grid. At the fixed size the factor is 1;
        // the scaling keeps the drawing filling the widget if that size is changed.
        painter.scale(width() / 18.0, height() / 14.0);
        QPainterPath path;
        if (m_pace == Pace::Slow) {
            // Shell, head, and two feet.
            path.moveTo(2, 10);
            // The control points at y 3 only pull the curve: the top of the shell reaches y 4.75,
            // halfway along.
            path.cubicTo(2, 3, 13, 3, 13, 10);
            path.closeSubpath();
            path.addEllipse(QPointF(15, 8.5), 2.2, 1.8);
            path.addRect(QRectF(3.5, 10, 2, 2.5));
            path.addRect(QRectF(9.5, 10, 2, 2.5));
        } else {
            // Body, head, two long ears and a foot.
            path.addEllipse(QPointF(7.5, 9.5), 5.5, 3.2);
            path.addEllipse(QPointF(13.5, 7), 2.6, 2.2);
            path.addEllipse(QPointF(13.2, 3), 0.9, 3);
            path.addEllipse(QPointF(15.2, 3.3), 0.9, 2.8);
            path.addRect(QRectF(9.5, 11.5, 4, 1.5));
        }
        // Parts overlap, such as the hare's body and head. The default odd-even rule would leave
        // holes there; the winding rule fills them.
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, PaneStyle::secondaryTextColor(palette()));
    }

private:
    Pace m_pace;
};

// Digits of equal width keep a read-out from shifting sideways while its slider is dragged. Only
// the family comes from the system's fixed font; the size stays that of the application's font.
// The style hint guides the choice if that family cannot be matched.
QFont monospacedDigits()
{
    QFont digits;
    digits.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    digits.setStyleHint(QFont::TypeWriter);
    return digits;
}

// A slider block: the title and its value read-out on one line, the slider between a tortoise
// and a hare under it. Returns the block; the slider and the read-out are its children.
QWidget *sliderBlock(const QString &title, QSlider *slider, QLabel *value)
{
    // The block starts without a parent; the constructor hands it to the section with addRow().
    // The slider and the read-out also arrive without parents and belong to the block from here
    // on.
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, PaneStyle::rowPadding + 2, 0, PaneStyle::rowPadding + 2);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(title, block));
    // The stretch takes up the spare width, which pushes the read-out to the right edge.
    top->addStretch(1);
    value->setParent(block);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFont(monospacedDigits());
    QPalette palette = value->palette();
    palette.setColor(QPalette::WindowText, PaneStyle::secondaryTextColor(palette));
    value->setPalette(palette);
    top->addWidget(value);
    column->addLayout(top);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(new PaceGlyph(PaceGlyph::Pace::Slow, block), 0, Qt::AlignVCenter);
    slider->setParent(block);
    // The visible title is a separate label, so the slider needs the text as its own name for
    // screen readers.
    slider->setAccessibleName(title);
    bottom->addWidget(slider, 1);
    bottom->addWidget(new PaceGlyph(PaceGlyph::Pace::Fast, block), 0, Qt::AlignVCenter);
    column->addLayout(bottom);
    return block;
}

} // namespace

MotionPane::MotionPane(QWidget *parent) : PaneScaffold(parent)
{
    setObjectName(u"motionPane"_s);
    FormSection *section = addSection(MotionPaneModel::header());

    // Speed.
    auto *speedSlider = new QSlider(Qt::Horizontal);
    speedSlider->setObjectName(u"speedSlider"_s);
    auto *speedValue = new QLabel;
    speedValue->setObjectName(u"speedValue"_s);
    section->addRow(sliderBlock(MotionPaneModel::speedTitle(), speedSlider, speedValue));
    // A QSlider counts in whole numbers while the setting is a double, so the scale relates the
    // two: 4 to 250 in ticks of 0.5 makes 492 steps.
    PrefBind::slider(speedSlider, fennerwhiskMarqueeSpeed(), MotionPaneModel::speedScale);
    // The read-out follows the setting and not the slider, so it also shows a value stored by
    // other means.
    PrefBind::follow<double>(speedValue, fennerwhiskMarqueeSpeed(), [speedValue](const double &speed) {
        speedValue->setText(MotionPaneModel::speedText(speed));
    });

    // Frame rate.
    auto *picker = new QComboBox;
    picker->setObjectName(u"smoothnessPicker"_s);
    // The text is for display only; the item's data holds the rate as a qint64, the type the model
    // stores. The items are in place before the picker is bound to the setting below.
    for (const MotionPaneModel::FrameRateEntry &entry : MotionPaneModel::frameRateEntries())
        picker->addItem(entry.text, QVariant::fromValue(entry.fps));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    section->addRow(MotionPaneModel::smoothnessTitle(), picker);
    PrefBind::comboBox(picker, fennerwhiskMarqueeFPS());

    // Pause on hover: the title with its explanation, the switch at the right.
    auto *pauseRow = new QWidget;
    auto *pauseLayout = new QHBoxLayout(pauseRow);
    pauseLayout->setContentsMargins(0, PaneStyle::rowPadding + 2, 0, PaneStyle::rowPadding + 2);
    auto *pauseText = new QVBoxLayout;
    pauseText->setSpacing(2);
    auto *pauseToggle = new QCheckBox(pauseRow);
    pauseToggle->setObjectName(u"pauseToggle"_s);
    // The checkbox has no text of its own, since its title is a label in another column, so its
    // name is set here.
    pauseToggle->setAccessibleName(MotionPaneModel::pauseTitle());
    auto *pauseTitle = new QLabel(MotionPaneModel::pauseTitle(), pauseRow);
    pauseTitle->setBuddy(pauseToggle);
    pauseText->addWidget(pauseTitle);
    auto *pauseCaption = new QLabel(MotionPaneModel::pauseCaption(), pauseRow);
    pauseCaption->setWordWrap(true);
    FormSection::styleAsCaption(pauseCaption);
    pauseText->addWidget(pauseCaption);
    // The stretch of 1 gives the texts all spare width, so the caption wraps there and the switch
    // stays at the right edge.
    pauseLayout->addLayout(pauseText, 1);
    pauseLayout->addWidget(pauseToggle, 0, Qt::AlignVCenter);
    section->addRow(pauseRow);
    PrefBind::checkBox(pauseToggle, fennerwhiskPauseOnHover());

    // Scrub strength, usable only while the marquee pauses on hover.
    auto *scrubSlider = new QSlider(Qt::Horizontal);
    scrubSlider->setObjectName(u"scrubSlider"_s);
    auto *scrubValue = new QLabel;
    scrubValue->setObjectName(u"scrubValue"_s);
    QWidget *scrubBlock = sliderBlock(MotionPaneModel::scrubTitle(), scrubSlider, scrubValue);
    scrubBlock->setObjectName(u"scrubBlock"_s);
    // The effect fades the title, read-out, slider and glyphs together as one picture. The block
    // owns it once it is installed, so it lives as long as the follower below needs it.
    auto *dimming = new QGraphicsOpacityEffect(scrubBlock);
    scrubBlock->setGraphicsEffect(dimming);
    section->addRow(scrubBlock);
    // From 0.25 to 6.0 in ticks of 0.01 makes 575 steps.
    PrefBind::slider(scrubSlider, fennerwhiskScrubSensitivity(), MotionPaneModel::scrubScale);
    PrefBind::follow<double>(scrubValue, fennerwhiskScrubSensitivity(), [scrubValue](const double &factor) {
        scrubValue->setText(MotionPaneModel::scrubText(factor));
    });
    // The value passed in is ignored: the model reads the setting, so the rule stays in
    // scrubEnabled() and scrubOpacity(). With pausing on, the block is enabled at opacity 1.0;
    // with it off, it is disabled at 0.4. Disabling the block disables the slider inside it too.
    PrefBind::follow<bool>(scrubBlock, fennerwhiskPauseOnHover(), [this, scrubBlock, dimming](const bool &) {
        scrubBlock->setEnabled(m_model.scrubEnabled());
        dimming->setOpacity(m_model.scrubOpacity());
    });

    section->setCaption(MotionPaneModel::footer());
}
