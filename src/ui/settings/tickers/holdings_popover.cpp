/*
 * Edits the holdings of one watch slot: its direction and its lots of quantity and price. The
 * model holds the data; edits are written to it, and refresh() brings the widgets back in line
 * with the stored slot. Each row has an id of its own, because positions shift when lots go, and
 * handlers turn the id into the current position just before writing. Adding or removing a lot
 * first commits what is typed in the fields, so that the refresh after the write does not lose it.
 */
#include "ui/settings/tickers/holdings_popover.h"

#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/number_field.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/kit/segmented_control.h"
#include "ui/settings/tickers/tickers_pane_model.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int glyphSize = 14; // the add and remove buttons' symbols

constexpr int fieldWidth = 90;
constexpr int contentWidth = 300;

// Shows a stored number unless the user is typing in the field.
void showNumber(NumberField *field, double value)
{
    // Both conditions count: a focused field without typed changes still takes the new number.
    if (field->hasFocus() && field->isModified())
        return;
    field->setValue(value);
}

} // namespace

HoldingsPopover::HoldingsPopover(TickersPaneModel &model, QString slotId, QWidget *parent)
    : PopoverFrame(parent)
    , m_model(model)
    , m_slotId(std::move(slotId))
    , m_content(new QWidget(this))
    , m_title(new QLabel(m_content))
    , m_direction(new SegmentedControl(m_content))
    , m_lots(new QVBoxLayout)
    , m_summary(new QLabel(m_content))
{
    setObjectName(u"holdingsPopover"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(contentsMargins());
    outer->addWidget(m_content);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    m_content->setFixedWidth(contentWidth);

    m_title->setObjectName(u"holdingsTitle"_s);
    // The symbol is the user's text: never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    column->addWidget(m_title);

    m_direction->setObjectName(u"direction"_s);
    m_direction->setAccessibleName(u"Direction"_s);
    // Each segment carries the value for setShort() as its data. Their order matters as well:
    // refresh() selects index 0 for long and 1 for short.
    m_direction->addSegment(u"Long"_s, false);
    m_direction->addSegment(u"Short"_s, true);
    column->addWidget(m_direction, 0, Qt::AlignLeft);
    connect(m_direction, &SegmentedControl::activated, this,
            [this](int index) { m_model.setShort(m_slotId, m_direction->data(index).toBool()); });

    m_lots->setSpacing(6);
    m_lots->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_lots);

    auto *add = new QToolButton(m_content);
    add->setObjectName(u"addLot"_s);
    add->setText(u"Add"_s);
    add->setIcon(SymbolIcon::icon(u"plus"_s, PaneStyle::accentColor(palette()), glyphSize));
    add->setIconSize(QSize(glyphSize, glyphSize));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    column->addWidget(add, 0, Qt::AlignLeft);
    connect(add, &QToolButton::clicked, this, &HoldingsPopover::addLot);

    column->addWidget(FormSection::separator(m_content));

    m_summary->setObjectName(u"holdingsSummary"_s);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setFont(PaneStyle::captionFont());
    QPalette secondary = m_summary->palette();
    secondary.setColor(QPalette::WindowText, PaneStyle::secondaryTextColor(palette()));
    m_summary->setPalette(secondary);
    column->addWidget(m_summary);

    refresh();
}

// Builds the widgets of one lot and adds them to the column. The numbers and the numbered object
// names are left to refresh(), which knows the row's position.
HoldingsPopover::LotRow HoldingsPopover::makeLotRow()
{
    LotRow lot;
    // Ids count up and are not reused, so a handler of a removed row cannot hit a later one.
    lot.lot = m_nextLot++;
    lot.row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(lot.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // The helper may capture by reference as it runs at once; the connection inside outlives this
    // call and therefore copies the id and the field kind.
    const auto field = [&](const QString &title, TickersPaneModel::LotField which) {
        auto *edit = new NumberField(lot.row);
        edit->setAccessibleName(title);
        edit->setPlaceholderText(title);
        edit->setToolTip(title);
        edit->setDecimals(8);
        edit->setFixedWidth(fieldWidth);
        // Text that does not read as a finite number is refused by the field and never stored.
        connect(edit, &NumberField::valueEdited, this, [this, id = lot.lot, which](double value) {
            if (const std::optional<int> position = positionOf(id))
                m_model.setLotField(m_slotId, *position, which, value);
        });
        return edit;
    };
    lot.qty = field(u"Qty"_s, TickersPaneModel::LotField::Qty);
    lot.price = field(u"Price"_s, TickersPaneModel::LotField::Price);
    auto *at = new QLabel(u"@"_s, lot.row);
    QPalette secondary = at->palette();
    secondary.setColor(QPalette::WindowText, PaneStyle::secondaryTextColor(palette()));
    at->setPalette(secondary);

    lot.invalid = new QLabel(u"> 0"_s, lot.row);
    lot.invalid->setFont(PaneStyle::captionFont());
    QPalette red = lot.invalid->palette();
    red.setColor(QPalette::WindowText, PaneStyle::errorColor());
    lot.invalid->setPalette(red);

    lot.remove = new QToolButton(lot.row);
    lot.remove->setAutoRaise(true);
    lot.remove->setIcon(SymbolIcon::icon(u"minus.circle.fill"_s, PaneStyle::errorColor(), glyphSize));
    lot.remove->setIconSize(QSize(glyphSize, glyphSize));
    connect(lot.remove, &QToolButton::clicked, this, [this, id = lot.lot] { removeLot(id); });

    layout->addWidget(lot.qty);
    layout->addWidget(at);
    layout->addWidget(lot.price);
    layout->addWidget(lot.invalid);
    layout->addStretch(1);
    layout->addWidget(lot.remove);
    m_lots->addWidget(lot.row);
    // A child made after its parent is on screen starts hidden; showing it now lets the
    // adjustSize() in refresh() count it.
    lot.row->show();
    return lot;
}

std::optional<int> HoldingsPopover::positionOf(quint64 lot) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).lot == lot)
            return int(i);
    }
    return std::nullopt;
}

void HoldingsPopover::commitTyped(std::optional<quint64> except)
{
    // Each commit writes and refreshes, which may take rows away: look the rows up anew.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // A copy, since a refresh during the commit may change the list. Its widgets stay valid
        // because removed rows are deleted later, not at once.
        const LotRow row = m_rows.at(i);
        if (row.lot == except)
            continue;
        // Committing the quantity can take this very row away, so the price follows only if the id
        // is still found.
        row.qty->commitTyped();
        if (positionOf(row.lot))
            row.price->commitTyped();
    }
}

void HoldingsPopover::addLot()
{
    // Clicking a tool button does not take the keyboard focus from a field, so typed text would
    // otherwise still be waiting there.
    commitTyped();
    m_model.addLot(m_slotId); // the refresh appends the new lot's row
}

void HoldingsPopover::removeLot(quint64 lot)
{
    commitTyped(lot); // what was typed into the removed lot goes with it
    // Looked up after the commits, as they may have moved the row or taken it away.
    const std::optional<int> position = positionOf(lot);
    if (!position)
        return;
    // Take the row out before the write, whose refresh then finds the rows in step with the
    // stored lots. Later: the remove button that led here is still inside its click.
    QWidget *gone = m_rows.takeAt(*position).row;
    gone->hide();
    gone->deleteLater();
    // With lots A, B, C and B removed, the rows are already A, C when the refresh comes, and the
    // counts match. Were B's row still there, the refresh would drop the last row and C's numbers
    // would move into B's fields, along with any focus.
    m_model.removeLot(m_slotId, *position);
}

// Brings title, direction, rows and summary in line with the stored slot. Existing rows are
// reused, which keeps focus and half-typed text alive across a write.
void HoldingsPopover::refresh()
{
    const std::optional<WatchEntry> slot = m_model.storedSlot(m_slotId);
    // A slot that is no longer stored leaves an empty popover; the rows stay untouched.
    m_content->setVisible(slot.has_value());
    if (!slot) {
        adjustSize();
        return;
    }
    m_title->setText(slot->sym + u" holdings"_s);
    m_direction->setCurrentIndex(slot->isShort ? 1 : 0);

    // Lots removed or added elsewhere cannot be told apart: the rows follow by position there.
    const QList<Lot> lots = slot->lots.value_or(QList<Lot>());
    // Surplus rows go from the end: three rows for one lot lose the last two, and the first is
    // refilled below.
    while (m_rows.size() > lots.size()) {
        QWidget *gone = m_rows.takeLast().row;
        gone->hide();
        gone->deleteLater();
    }
    while (m_rows.size() < lots.size())
        m_rows.append(makeLotRow());
    for (qsizetype i = 0; i < lots.size(); ++i) {
        const LotRow &row = m_rows.at(i);
        // Numbers start at 1 and are given out anew each time, so after the first of three lots
        // goes, the former second row becomes "qty-1".
        const QString number = QString::number(i + 1);
        row.qty->setObjectName(u"qty-"_s + number);
        row.price->setObjectName(u"price-"_s + number);
        row.invalid->setObjectName(u"invalid-"_s + number);
        row.remove->setObjectName(u"removeLot-"_s + number);
        row.remove->setAccessibleName(u"Remove entry "_s + number);
        row.remove->setToolTip(u"Remove entry "_s + number);
        showNumber(row.qty, lots.at(i).qty);
        showNumber(row.price, lots.at(i).price);
        // The "> 0" mark depends on the stored lot, not on text still being typed.
        row.invalid->setVisible(!lots.at(i).isValid());
    }
    m_summary->setText(TickersPaneModel::holdingsSummary(lots));
    // Rows, marks and the wrapped summary may all have changed the height.
    adjustSize();
}
