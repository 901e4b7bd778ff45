#pragma once

#include "ui/settings/kit/popover_frame.h"

#include <QList>

#include <optional>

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
// While it is open each row keeps the identity of its lot: a remove takes that row out, so a
// field's later commit still reaches its own lot at whatever position it now holds. Typed text
// not yet committed is taken before a lot is added or removed (dropped with a removed lot).
// Object names: "holdingsTitle", "direction", "qty-N", "price-N", "invalid-N",
// "removeLot-N" (N from 1, the lot's position), "addLot", "holdingsSummary".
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
        quint64 lot = 0; // the identity of the row's lot while the popover is open
        QWidget *row = nullptr;
        NumberField *qty = nullptr;
        NumberField *price = nullptr;
        QLabel *invalid = nullptr;
        QToolButton *remove = nullptr;
    };

    LotRow makeLotRow();
    // The current position of a lot, or nothing once it was removed.
    std::optional<int> positionOf(quint64 lot) const;
    void commitTyped(std::optional<quint64> except = std::nullopt);
    void addLot();
    void removeLot(quint64 lot);

    TickersPaneModel &m_model;
    QString m_slotId;
    QWidget *m_content;
    QLabel *m_title;
    SegmentedControl *m_direction;
    QVBoxLayout *m_lots;
    QLabel *m_summary;
    QList<LotRow> m_rows; // in the order of the stored lots
    quint64 m_nextLot = 0;
};
