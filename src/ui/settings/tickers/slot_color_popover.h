#pragma once

#include "core/models/strip_color.h"
#include "core/models/strip_style.h"
#include "ui/settings/kit/popover_frame.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class TickersPaneModel;

// The reading-colour editor of one weather or system slot: the colouring toggle, the steady
// label colour (weather slots) and one colour per state, each stored at once by the slot's id.
// refresh() shows the stored slot again; when the slot is gone the popover shows nothing.
// Object names: "colourTitle", "colourToggle", "labelColour", "colour-<state>" ("colour-low",
// "colour-normal" …), "colourFoot".
class SlotColorPopover : public PopoverFrame
{
    Q_OBJECT

public:
    SlotColorPopover(TickersPaneModel &model, QString slotId, QWidget *parent = nullptr);

    const QString &slotId() const { return m_slotId; }
    void refresh();

    // A colour picker: "Default", a separator, then the ten colours, each with its chip.
    static QComboBox *makePicker(QWidget *parent);
    static StripColor pickedColor(const QComboBox *picker);

private:
    TickersPaneModel &m_model;
    QString m_slotId;
    QWidget *m_content;
    QCheckBox *m_toggle = nullptr;
    QComboBox *m_label = nullptr;
    QList<std::pair<SlotTintLevel, QComboBox *>> m_levels;
};
