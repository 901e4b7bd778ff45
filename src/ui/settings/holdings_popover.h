#pragma once

#include "ui/settings/kit/popover_frame.h"

#include <QList>

class NumberField;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SegmentedControl;
class TickersPaneModel;

// The holdings editor of one ticker slot: its direction, one row per lot (quantity "@" price,
// the red "> 0" while the lot does not count, a remove button) and the summary line. Every
// commit is stored at once by the slot's id. refresh() shows the stored slot again in place,
// keeping a field that is being typed in; when the slot is gone the popover shows nothing.
// Object names: "holdingsTitle", "direction", "qty-N", "price-N", "invalid-N",
// "removeLot-N" (N from 1), "addLot", "holdingsSummary".
class HoldingsPopover : public PopoverFrame
{
    Q_OBJECT

public:
    HoldingsPopover(TickersPaneModel &model, QString slotId, QWidget *parent = nullptr);

    const QString &slotId() const { return m_slotId; }
    void refresh();

    qsizetype lotRowCount() const { return m_rows.size(); }

private:
    struct LotRow
    {
        QWidget *row = nullptr;
        NumberField *qty = nullptr;
        NumberField *price = nullptr;
        QLabel *invalid = nullptr;
        QToolButton *remove = nullptr;
    };

    LotRow makeLotRow(int index);

    TickersPaneModel &m_model;
    QString m_slotId;
    QWidget *m_content;
    QLabel *m_title;
    SegmentedControl *m_direction;
    QVBoxLayout *m_lots;
    QLabel *m_summary;
    QList<LotRow> m_rows;
};
