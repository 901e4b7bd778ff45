#pragma once

#include "core/models/slot_color_palette.h"

#include <QAbstractButton>

// The face of a weather or system slot's colour button: one small chip per colour the slot
// shows (label, low, elevated, high, each when not plain) while colouring is on; otherwise an
// empty outline, at half strength when colouring is off. Clicking it opens the colour editor.
class SlotPaletteSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SlotPaletteSwatch(QWidget *parent = nullptr);

    void setColors(const SlotColorPalette &palette, bool on);
    const SlotColorPalette &colors() const { return m_palette; }
    bool isOn() const { return m_on; }
    // The chips drawn: nothing means the empty outline.
    QList<StripColor> chips() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SlotColorPalette m_palette;
    bool m_on = true;
};
