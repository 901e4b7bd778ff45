/*
 * Lays out two switches, one for the global hotkey and one for the four-finger tap, each with a
 * warning row under its caption. The switches are bound directly to their settings and do not call
 * the model; the model observes the same settings, works out the warnings and emits changed().
 * showModel() then copies the model's state into the rows. It runs once at the end of construction
 * as well, because the model did its first build before anything was connected to it.
 */
#include "ui/settings/controls/controls_pane.h"

#include "core/models/settings_keys.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/kit/pref_binding.h"
#include "ui/settings/settings_glyph.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor warningOrange(255, 149, 0);

// A line in the caption font and orange, after a warning triangle; hidden until needed.
QWidget *warningRow(const QString &objectName, const QString &text, QLabel **label, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(6);
    // The triangle is as high as a line of the caption font, and it is aligned to the top so that
    // it stays beside the first line when the text wraps.
    const int side = QFontMetrics(PaneStyle::captionFont()).height();
    layout->addWidget(new SettingsGlyph(u"exclamationmark.triangle.fill"_s, warningOrange, side, row), 0, Qt::AlignTop);
    auto *words = new QLabel(text, row);
    words->setWordWrap(true);
    words->setFont(PaneStyle::captionFont());
    QPalette palette = words->palette();
    palette.setColor(QPalette::WindowText, warningOrange);
    words->setPalette(palette);
    layout->addWidget(words, 1);
    row->setAccessibleName(text);
    // A caller that changes the words later asks for the label; one with a fixed text passes
    // nullptr.
    if (label)
        *label = words;
    // An explicit hide() keeps the row out of sight when the pane itself is shown; without it the
    // row would appear together with its parent, until showModel() makes its choice.
    row->hide();
    return row;
}

// A switch row: the title with its explanation under it on the left, the switch on the right.
// Returns the column under the title, for further lines.
QVBoxLayout *addToggleRow(FormSection *section, const QString &title, const QString &caption, QCheckBox *box)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, PaneStyle::rowPadding + 2, 0, PaneStyle::rowPadding + 2);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *titleLabel = new QLabel(title, row);
    titleLabel->setBuddy(box);
    column->addWidget(titleLabel);
    auto *captionLabel = new QLabel(caption, row);
    captionLabel->setWordWrap(true);
    FormSection::styleAsCaption(captionLabel);
    column->addWidget(captionLabel);
    // The text column takes the stretch and the switch has none, so the switch stays at the right
    // edge and captions wrap in the space that is left.
    layout->addLayout(column, 1);
    // Callers create the switch without a parent. From here on its parent is the row, and the
    // constructor relies on that: it passes the switch's parentWidget() as the parent of the
    // warning row, so addToggleRow() must run first.
    box->setParent(row);
    box->setAccessibleName(title);
    layout->addWidget(box, 0, Qt::AlignVCenter);
    section->addRow(row);
    return column;
}

} // namespace

ControlsPane::ControlsPane(QWidget *parent) : ControlsPane(ControlsPaneModel::systemPlatform(), parent)
{ }

ControlsPane::ControlsPane(ControlsPaneModel::Platform platform, QWidget *parent)
    : PaneScaffold(parent), m_model(std::move(platform))
{
    using namespace SettingsKeys;
    setObjectName(u"controlsPane"_s);

    FormSection *keyboard = addSection(ControlsPaneModel::keyboardHeader());
    auto *hotkey = new QCheckBox;
    hotkey->setObjectName(u"hotkeyToggle"_s);
    QVBoxLayout *hotkeyColumn =
        addToggleRow(keyboard, ControlsPaneModel::hotkeyTitle(), ControlsPaneModel::hotkeyCaption(), hotkey);
    // The text starts empty because it depends on why the hotkey could not be taken; showModel()
    // fills it in through the label handed back here.
    m_hotkeyProblem = warningRow(u"hotkeyProblem"_s, {}, &m_hotkeyProblemText, hotkey->parentWidget());
    hotkeyColumn->addWidget(m_hotkeyProblem);
    keyboard->setCaption(ControlsPaneModel::keyboardFooter());
    PrefBind::checkBox(hotkey, fennerwhiskHotkeyEnabled());

    FormSection *trackpad = addSection(ControlsPaneModel::trackpadHeader());
    auto *tap = new QCheckBox;
    tap->setObjectName(u"fourFingerToggle"_s);
    QVBoxLayout *tapColumn =
        addToggleRow(trackpad, ControlsPaneModel::tapTitle(), ControlsPaneModel::tapCaption(), tap);
    m_tapWarning = warningRow(u"tapWarning"_s, ControlsPaneModel::tapWarning(), nullptr, tap->parentWidget());
    tapColumn->addWidget(m_tapWarning);
    trackpad->setCaption(ControlsPaneModel::trackpadFooter());
    PrefBind::checkBox(tap, fennerwhiskFourFingerTapEnabled());

    // The model is a member and already built its content, and emitted changed(), before this
    // connection existed. Without the direct call below, a problem present at opening would stay
    // hidden until the next change.
    connect(&m_model, &ControlsPaneModel::changed, this, &ControlsPane::showModel);
    showModel();
}

void ControlsPane::showModel()
{
    const QString problem = m_model.hotkeyProblem();
    m_hotkeyProblemText->setText(problem);
    // The row's accessible name was set from the empty starting text, so it has to follow the
    // label or a screen reader would announce nothing.
    m_hotkeyProblem->setAccessibleName(problem);
    m_hotkeyProblem->setVisible(!problem.isEmpty());
    m_tapWarning->setVisible(m_model.showsTapWarning());
}
