/*
 * Builds the experimental settings as two switches, each followed by a section of details that is
 * hidden while its switch is off. The shader's section holds the style and colour pickers and a
 * preview; the island's holds a height with two step buttons. Controls are bound to settings, and
 * the visibility of a section follows the same setting as its switch, so a change made elsewhere
 * has the same effect as a click. The step buttons go through the model, and the label and button
 * states are refreshed from the height setting, not from the click.
 */
#include "ui/settings/experimental/experimental_pane.h"

#include "core/models/settings_keys.h"
#include "ui/components/reduce_motion.h"
#include "ui/settings/experimental/experimental_pane_preview.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/kit/pref_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

QCheckBox *addToggle(FormSection *section, const QString &title, const QString &objectName)
{
    // Created without a parent; it goes into the section through addRow() and is returned so that
    // the caller can bind it to a setting.
    auto *box = new QCheckBox;
    box->setObjectName(objectName);
    section->addRow(title, box);
    return box;
}

void addCaption(FormSection *section, const QString &text)
{
    auto *caption = new QLabel(text);
    caption->setWordWrap(true);
    FormSection::styleAsCaption(caption);
    caption->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    section->addRow(caption);
    caption->setMinimumHeight(0); // a wrapped caption sizes itself
}

QToolButton *stepButton(const QString &text, const QString &objectName, const QString &accessibleName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    // Holding the button down repeats clicked, so the height keeps stepping without a press for
    // each step.
    button->setAutoRepeat(true);
    // Tool buttons take focus by Tab only by default; this lets a click give them focus too.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumWidth(28);
    return button;
}

} // namespace

ExperimentalPane::ExperimentalPane(QWidget *parent) : PaneScaffold(parent)
{
    setObjectName(u"experimentalPane"_s);

    // The shader switch.
    FormSection *shader = addSection();
    PrefBind::checkBox(addToggle(shader, ExperimentalPaneModel::shaderTitle(), u"shaderToggle"_s),
                       fennerwhiskShaderEnabled());
    addCaption(shader, ExperimentalPaneModel::shaderCaption());

    // Style, colour and the preview, present only while the shader is on.
    auto *shaderRows = new FormSection;
    // These rows form a section of their own so that one setHidden() call covers both pickers and
    // the preview.
    shaderRows->setObjectName(u"shaderRows"_s);
    addSection(shaderRows);
    auto *stylePicker = new QComboBox;
    stylePicker->setObjectName(u"stylePicker"_s);
    // The style value travels as item data beside the text, so the wording can change without
    // touching what an item stands for. The list is filled before the picker is bound, so that the
    // stored style has an item to match.
    for (const auto &entry : ExperimentalPaneModel::styleEntries())
        stylePicker->addItem(entry.text, QVariant::fromValue(entry.style));
    stylePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    shaderRows->addRow(ExperimentalPaneModel::styleTitle(), stylePicker);
    PrefBind::comboBox(stylePicker, fennerwhiskShaderStyle());
    auto *colorPicker = new QComboBox;
    colorPicker->setObjectName(u"colorPicker"_s);
    for (const auto &entry : ExperimentalPaneModel::colorEntries())
        colorPicker->addItem(entry.text, QVariant::fromValue(entry.color));
    colorPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    shaderRows->addRow(ExperimentalPaneModel::colorTitle(), colorPicker);
    PrefBind::comboBox(colorPicker, fennerwhiskShaderColor());
    auto *previewRow = new QWidget;
    auto *previewLayout = new QHBoxLayout(previewRow);
    previewLayout->setContentsMargins(0, PaneStyle::rowPadding + 4, 0, PaneStyle::rowPadding + 4);
    // Reduced motion is passed as a function and not as a value read once, so the preview can ask
    // for the current state whenever it needs it.
    auto *preview = new ShaderPreview([] { return ReduceMotion::enabled(); }, Clock::system(), previewRow);
    preview->setObjectName(u"shaderPreview"_s);
    preview->setAccessibleName(u"Preview"_s);
    previewLayout->addWidget(preview);
    shaderRows->addRow(previewRow);
    // Hiding writes nothing to the style and colour settings, so turning the shader off and on
    // again brings back the same choices.
    PrefBind::follow<bool>(shaderRows, fennerwhiskShaderEnabled(),
                           [shaderRows](const bool &on) { shaderRows->setHidden(!on); });

    // The simulated island.
    FormSection *fullNotch = addSection(ExperimentalPaneModel::fullNotchHeader());
    PrefBind::checkBox(addToggle(fullNotch, ExperimentalPaneModel::fullNotchTitle(), u"fullNotchToggle"_s),
                       fennerwhiskFullNotchEnabled());
    addCaption(fullNotch, ExperimentalPaneModel::fullNotchCaption());

    // Its height, present only while it is on. No screen here has a camera housing, so the
    // stored choice of drawing the island over one stays as it is, unshown.
    auto *islandRows = new FormSection;
    islandRows->setObjectName(u"islandRows"_s);
    addSection(islandRows);
    QBoxLayout *stepper = islandRows->addRowLayout();
    // The row's widget is fetched from its layout so that the label and both buttons can be
    // created as its children and are hidden together with it.
    QWidget *stepperRow = stepper->parentWidget();
    auto *heightValue = new QLabel(stepperRow);
    heightValue->setObjectName(u"islandHeightValue"_s);
    stepper->addWidget(heightValue);
    // The stretch pushes the two buttons to the right edge and leaves the value on the left.
    stepper->addStretch(1);
    QToolButton *down = stepButton(u"−"_s, u"islandHeightDown"_s, u"Decrease island height"_s, stepperRow);
    QToolButton *up = stepButton(u"+"_s, u"islandHeightUp"_s, u"Increase island height"_s, stepperRow);
    stepper->setSpacing(2);
    stepper->addWidget(down);
    stepper->addWidget(up);
    // A click only asks the model for one step, -1 here and +1 for the other button. The label is
    // not touched, so it shows the height that was stored and not one that was merely asked for.
    connect(down, &QToolButton::clicked, this, [this] { m_model.stepIslandHeight(-1); });
    connect(up, &QToolButton::clicked, this, [this] { m_model.stepIslandHeight(+1); });
    // Both buttons are updated with each height, not just the one clicked: a step up from the
    // lowest height has to enable the down button again, and reaching a limit disables the button
    // that leads past it.
    PrefBind::follow<double>(heightValue, fennerwhiskSimulatedIslandHeight(),
                             [this, heightValue, down, up](const double &height) {
                                 heightValue->setText(ExperimentalPaneModel::islandHeightText(height));
                                 down->setEnabled(m_model.canDecreaseIslandHeight());
                                 up->setEnabled(m_model.canIncreaseIslandHeight());
                             });
    // As with the shader rows, only the visibility changes; the stored height is kept while the
    // island is off.
    PrefBind::follow<bool>(islandRows, fennerwhiskFullNotchEnabled(),
                           [islandRows](const bool &on) { islandRows->setHidden(!on); });
}
