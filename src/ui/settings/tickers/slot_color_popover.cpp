/*
 * Edits the colour switch and the palette of one ticker slot, with the model as the only store.
 * The constructor reads the slot once to decide which controls exist, and refresh() later fills
 * and enables those same controls from the stored slot. User choices are written to the model at
 * once under the slot's id. When the slot is missing at construction no controls are made, and
 * refresh() keeps the content hidden from then on.
 */
#include "ui/settings/tickers/slot_color_popover.h"

#include "core/prefs/raw_enum.h"
#include "core/settings/slot_color_rules.h"
#include "ui/components/ticker_colors.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/tickers/tickers_pane_model.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

constexpr int nameWidth = 96;
constexpr int pickerWidth = 150;

QIcon chip(StripColor color)
{
    // Painted at double density: the 11 by 11 chip gets 22 by 22 pixels, while the drawing below
    // still counts in units of the 11.
    constexpr qreal ratio = 2;
    QPixmap pixmap(QSize(11, 11) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A faint edge keeps the near-white default chip visible on a light background.
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(TickerColors::color(color));
    // The 0.5 wide edge reaches 0.25 beyond its path, so the inset of 0.25 and the side of 10.5
    // fill the 11 exactly without clipping.
    painter.drawRoundedRect(QRectF(0.25, 0.25, 10.5, 10.5), 2, 2);
    painter.end();
    return QIcon(pixmap);
}

// Looks the entry up by its stored number, not by its index. The signals are blocked so that
// showing a stored colour is not taken for a change; a colour without an entry gives -1 and leaves
// the picker without a selection.
void showColor(QComboBox *picker, StripColor color)
{
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(picker->findData(int(color)));
}

} // namespace

QComboBox *SlotColorPopover::makePicker(QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setFixedWidth(pickerWidth);
    picker->addItem(chip(StripColor::Plain), label(StripColor::Plain), int(StripColor::Plain));
    // The separator takes up an index of its own, so the first spectrum colour sits at index 2.
    // Positions therefore do not match enum values, and reading and showing a colour both go
    // through the item data.
    picker->insertSeparator(1);
    for (const StripColor color : stripColorSpectrum())
        picker->addItem(chip(color), label(color), int(color));
    return picker;
}

StripColor SlotColorPopover::pickedColor(const QComboBox *picker)
{
    return StripColor(picker->currentData().toInt());
}

SlotColorPopover::SlotColorPopover(TickersPaneModel &model, QString slotId, QWidget *parent)
    : PopoverFrame(parent), m_model(model), m_slotId(std::move(slotId)), m_content(new QWidget(this))
{
    setObjectName(u"colourPopover"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(contentsMargins());
    outer->addWidget(m_content);

    // The states and captions follow from the slot's kind and metric, which its id fixes.
    const std::optional<WatchEntry> slot = m_model.storedSlot(m_slotId);
    // The early return leaves the content without a layout or controls, and a later refresh() does
    // not build them.
    if (!slot) {
        m_content->hide();
        return;
    }
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    m_content->setMinimumWidth(300);

    auto *title = new QLabel(SlotColorRules::title(slot->sym), m_content);
    title->setObjectName(u"colourTitle"_s);
    title->setTextFormat(Qt::PlainText); // the slot's name, as the user or a server wrote it
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    column->addWidget(title);

    auto *note = new QLabel(SlotColorRules::note(), m_content);
    FormSection::styleAsCaption(note);
    column->addWidget(note);

    m_toggle = new QCheckBox(SlotColorRules::toggleText(), m_content);
    m_toggle->setObjectName(u"colourToggle"_s);
    column->addWidget(m_toggle);
    connect(m_toggle, &QCheckBox::toggled, this,
            [this](bool on) { m_model.setColorMode(m_slotId, on ? SlotColorMode::On : SlotColorMode::Off); });
    column->addWidget(FormSection::separator(m_content));

    // Captures the constructor's locals by reference, so it may be called only while the
    // constructor runs. The handlers connected below capture by value instead.
    const auto pickerRow = [&](const QString &name, const QString &accessible, const QString &objectName) {
        auto *row = new QHBoxLayout;
        auto *caption = new QLabel(name, m_content);
        caption->setFixedWidth(nameWidth);
        row->addWidget(caption);
        QComboBox *picker = makePicker(m_content);
        picker->setObjectName(objectName);
        picker->setAccessibleName(accessible);
        row->addWidget(picker);
        row->addStretch(1);
        column->addLayout(row);
        return picker;
    };

    if (SlotColorRules::hasMetricLabel(*slot)) {
        m_label =
            pickerRow(SlotColorRules::metricLabelName(*slot), u"Label colour for "_s + slot->sym, u"labelColour"_s);
        connect(m_label, &QComboBox::activated, this, [this] {
            // Read anew at each choice and written back whole: a copy taken when the popover was
            // built would undo what the other pickers have stored since.
            SlotColorPalette palette = m_model.palette(m_slotId);
            palette.label = pickedColor(m_label);
            m_model.setPalette(m_slotId, palette);
        });
        auto *steady = new QLabel(SlotColorRules::steadyNote(), m_content);
        FormSection::styleAsCaption(steady);
        column->addWidget(steady);
        column->addWidget(FormSection::separator(m_content));
    }

    // The slot decides how many levels there are, and each gets its own picker.
    for (const SlotTintLevel level : SlotColorRules::levels(*slot)) {
        const QString name = SlotColorRules::levelName(level);
        QComboBox *picker =
            pickerRow(name, name + u" colour for "_s + slot->sym, u"colour-"_s + Prefs::rawValue(level));
        // Level and picker are captured by value, so each handler keeps the pair of its own loop
        // step.
        connect(picker, &QComboBox::activated, this, [this, level, picker] {
            SlotColorPalette palette = m_model.palette(m_slotId);
            palette.set(pickedColor(picker), level);
            m_model.setPalette(m_slotId, palette);
        });
        // Kept so that refresh() can show each level's stored colour in the right picker.
        m_levels.append({level, picker});
    }

    auto *foot = new QLabel(SlotColorRules::footCaption(*slot), m_content);
    foot->setObjectName(u"colourFoot"_s);
    foot->setTextFormat(Qt::PlainText);
    FormSection::styleAsCaption(foot);
    foot->setWordWrap(true);
    foot->setMaximumWidth(270);
    column->addWidget(foot);

    // Until this call the pickers stand on their first entry, whatever the slot has stored.
    refresh();
}

void SlotColorPopover::refresh()
{
    const std::optional<WatchEntry> slot = m_model.storedSlot(m_slotId);
    // Needs both a stored slot and built controls, so the content disappears when the slot is
    // removed while the popover is open.
    m_content->setVisible(slot.has_value() && m_toggle);
    if (!slot || !m_toggle) {
        // Fits the popover to its now hidden content instead of leaving an empty frame of the old
        // size.
        adjustSize();
        return;
    }
    const bool on = slot->colorMode == SlotColorMode::On;
    {
        // Without the blocker, setChecked() would emit toggled and write the mode straight back to
        // the model.
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(on);
    }
    if (m_label) {
        showColor(m_label, slot->palette.label);
        // With the colours off, the pickers are greyed out but still show the stored choice.
        m_label->setEnabled(on);
    }
    for (const auto &[level, picker] : std::as_const(m_levels)) {
        showColor(picker, slot->palette.color(level));
        picker->setEnabled(on);
    }
}
