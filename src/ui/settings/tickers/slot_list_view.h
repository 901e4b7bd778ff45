#pragma once

#include <QWidget>

class TickersPaneModel;

// The "Your strip" section's content: the legend, one row per slot (drag handle, kind icon,
// name, subtitle, pin, colour, show/hide and remove buttons, and the holdings button under
// ticker rows), the empty-list text and the notes. Rows follow the model's slotsChanged in
// place, so an open holdings or colour popover survives a change of the stored lists.
class SlotListView : public QWidget
{
    Q_OBJECT

public:
    explicit SlotListView(TickersPaneModel &model, QWidget *parent = nullptr);
    ~SlotListView() override;
};
