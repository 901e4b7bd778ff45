#include "ui/settings/tickers/slot_list_view.h"

#include "ui/components/notch_glyph.h"
#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/tickers/holdings_popover.h"
#include "ui/settings/tickers/slot_color_popover.h"
#include "ui/settings/tickers/slot_palette_swatch.h"
#include "ui/settings/tickers/slot_row.h"
#include "ui/settings/tickers/tickers_pane_model.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The rows' column. It takes a dragged row and shows where it would land: a line in the gap
// between two rows (or above the first, or below the last).
class SlotRowsArea : public QWidget
{
public:
    using DropHandler = std::function<void(const QString &key, int gap)>;

    explicit SlotRowsArea(QWidget *parent)
        : QWidget(parent), m_layout(new QVBoxLayout(this)), m_indicator(new QFrame(this))
    {
        setObjectName(u"slotRows"_s);
        setAcceptDrops(true);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(2);
        m_indicator->setObjectName(u"dropIndicator"_s);
        m_indicator->setFrameShape(QFrame::NoFrame);
        m_indicator->setAutoFillBackground(true);
        QPalette palette = m_indicator->palette();
        palette.setColor(QPalette::Window, PaneStyle::accentColor(this->palette()));
        m_indicator->setPalette(palette);
        m_indicator->hide();
    }

    QVBoxLayout *rows() const { return m_layout; }
    void setDropHandler(DropHandler handler) { m_onDrop = std::move(handler); }
    void setOrder(QList<SlotRow *> order) { m_order = std::move(order); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!event->mimeData()->hasFormat(SlotRow::mimeType()))
            return;
        event->acceptProposedAction();
        showIndicator(gapAt(event->position().y()));
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!event->mimeData()->hasFormat(SlotRow::mimeType()))
            return;
        event->acceptProposedAction();
        showIndicator(gapAt(event->position().y()));
    }
    void dragLeaveEvent(QDragLeaveEvent *) override { m_indicator->hide(); }
    void dropEvent(QDropEvent *event) override
    {
        m_indicator->hide();
        if (!event->mimeData()->hasFormat(SlotRow::mimeType()))
            return;
        event->acceptProposedAction();
        const QString key = QString::fromUtf8(event->mimeData()->data(SlotRow::mimeType()));
        if (m_onDrop)
            m_onDrop(key, gapAt(event->position().y()));
    }

private:
    // The gap a point falls in: the number of rows whose middle lies above it.
    int gapAt(double y) const
    {
        int gap = 0;
        for (const SlotRow *row : m_order) {
            if (row->geometry().center().y() < y)
                ++gap;
        }
        return gap;
    }

    void showIndicator(int gap)
    {
        int y = 0;
        if (m_order.isEmpty())
            y = 0;
        else if (gap >= m_order.size())
            y = m_order.last()->geometry().bottom() + 1;
        else
            y = m_order.at(gap)->geometry().top() - 1;
        m_indicator->setGeometry(0, std::max(0, y - 1), width(), 2);
        m_indicator->setProperty("gap", gap);
        m_indicator->show();
        m_indicator->raise();
    }

    QVBoxLayout *m_layout;
    QFrame *m_indicator;
    QList<SlotRow *> m_order;
    DropHandler m_onDrop;
};

QLabel *caption(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    FormSection::styleAsCaption(label);
    return label;
}

QWidget *legendLine(QWidget *glyph, const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    glyph->setParent(line);
    glyph->setFixedWidth(16);
    layout->addWidget(glyph, 0, Qt::AlignVCenter);
    layout->addWidget(caption(text, QString(), line), 1);
    return line;
}

// A row's key: the slot's id, with the count of earlier slots of the same id after a "#", so
// duplicates keep rows of their own.
QList<QString> rowKeys(const QList<WatchEntry> &watchlist)
{
    QHash<QString, int> seen;
    QList<QString> keys;
    for (const WatchEntry &entry : watchlist) {
        const QString id = entry.id();
        keys.append(id + u'#' + QString::number(seen[id]++));
    }
    return keys;
}

// Everything the list shows and does; the view is its frame.
class SlotListContent : public QWidget
{
public:
    SlotListContent(TickersPaneModel &model, QWidget *parent)
        : QWidget(parent)
        , m_model(model)
        , m_area(new SlotRowsArea(this))
        , m_empty(caption(TickersPaneModel::emptyListText(), u"emptyListText"_s, this))
        , m_pinnedNote(caption(TickersPaneModel::pinnedNote(), u"pinnedNote"_s, this))
        , m_liveNote(caption(TickersPaneModel::liveNote(), u"liveNote"_s, this))
    {
        setObjectName(u"slotListContent"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);

        auto *legend = new QWidget(this);
        legend->setObjectName(u"slotLegend"_s);
        auto *legendLayout = new QVBoxLayout(legend);
        legendLayout->setContentsMargins(0, 0, 0, 0);
        legendLayout->setSpacing(4);
        const QColor secondary = PaneStyle::secondaryTextColor(palette());
        auto *pin = new QLabel;
        pin->setPixmap(SymbolIcon::icon(u"pin"_s, secondary, 13).pixmap(QSize(13, 13)));
        legendLayout->addWidget(legendLine(pin, u"Pin a slot to the tray as its own live icon."_s, legend));
        auto *notch = new QLabel;
        notch->setPixmap(QPixmap::fromImage(NotchGlyph::image(QSizeF(15, 11), 2, secondary, false)));
        legendLayout->addWidget(legendLine(notch, u"Show or hide a slot in the strip."_s, legend));
        column->addWidget(legend);

        QPalette emptyPalette = m_empty->palette();
        emptyPalette.setColor(QPalette::WindowText, secondary);
        m_empty->setPalette(emptyPalette);
        m_empty->setFont(font());
        column->addWidget(m_empty);
        column->addWidget(m_area);
        column->addWidget(m_pinnedNote);
        column->addWidget(m_liveNote);

        m_area->setDropHandler([this](const QString &key, int gap) { drop(key, gap); });
        QObject::connect(&m_model, &TickersPaneModel::slotsChanged, this, [this] { rebuild(); });
        QObject::connect(&m_model, &TickersPaneModel::holdingsOpenChanged, this, [this] { followHoldings(); });
        QObject::connect(&m_model, &TickersPaneModel::colorEditingChanged, this, [this] { followColours(); });
        rebuild();
    }

    ~SlotListContent() override
    {
        // Closing an editor writes the model; the pane's model may be going too.
        for (QWidget *popover : {static_cast<QWidget *>(m_holdings.data()), static_cast<QWidget *>(m_colours.data())}) {
            if (popover) {
                popover->disconnect(this);
                delete popover;
            }
        }
    }

private:
    void rebuild()
    {
        const QList<WatchEntry> watchlist = m_model.watchlist();
        const QList<QString> keys = rowKeys(watchlist);
        QHash<QString, SlotRow *> kept;
        QList<SlotRow *> order;
        for (qsizetype i = 0; i < watchlist.size(); ++i) {
            SlotRow *row = m_rows.take(keys.at(i));
            if (!row) {
                row = new SlotRow(m_model, keys.at(i), m_area);
                QObject::connect(row, &SlotRow::holdingsRequested, this, [this](SlotRow *r) { openHoldings(r); });
                QObject::connect(row, &SlotRow::colourRequested, this, [this](SlotRow *r) { openColours(r); });
            }
            row->setEntry(watchlist.at(i));
            kept.insert(keys.at(i), row);
            order.append(row);
        }
        // Rows of slots that are gone go later: one of their buttons may be inside its click.
        for (SlotRow *gone : std::as_const(m_rows)) {
            m_area->rows()->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
        m_rows = kept;
        for (SlotRow *row : std::as_const(order))
            m_area->rows()->removeWidget(row);
        for (SlotRow *row : std::as_const(order)) {
            m_area->rows()->addWidget(row);
            row->show();
        }
        m_order = order;
        m_area->setOrder(order);

        m_empty->setVisible(watchlist.isEmpty());
        m_area->setVisible(!watchlist.isEmpty());
        m_pinnedNote->setVisible(m_model.showsPinnedNote());
        m_liveNote->setVisible(m_model.showsLiveNote());

        if (m_holdings)
            m_holdings->refresh();
        if (m_colours)
            m_colours->refresh();
    }

    void drop(const QString &key, int gap)
    {
        SlotRow *row = m_rows.value(key);
        const int from = int(m_order.indexOf(row));
        if (!row || from < 0 || gap == from || gap == from + 1)
            return; // dropped where it stands
        m_model.moveSlots({from}, gap);
    }

    // ---- holdings: open by symbol, shown under the row that asked

    void openHoldings(SlotRow *row)
    {
        m_holdingsAnchor = row;
        if (m_model.holdingsOpen() == row->entry().sym && m_holdings)
            return;
        m_model.setHoldingsOpen(row->entry().sym, true);
        followHoldings();
    }

    void followHoldings()
    {
        const std::optional<QString> &sym = m_model.holdingsOpen();
        SlotRow *anchor = m_holdingsAnchor;
        if (sym && (!anchor || anchor->entry().sym != *sym))
            anchor = firstRow([&](const WatchEntry &e) { return e.kind == SlotKind::Ticker && e.sym == *sym; });
        const QString id = anchor ? anchor->entry().id() : QString();
        if (m_holdings && (!sym || m_holdings->slotId() != id))
            closePopover(m_holdings);
        if (!sym || !anchor || m_holdings)
            return;
        auto *popover = new HoldingsPopover(m_model, id, this);
        m_holdings = popover;
        QObject::connect(popover, &PopoverFrame::closed, this, [this, popover, symbol = *sym] {
            popover->deleteLater();
            // Dismissed by the user; an editor closed here has already been let go.
            if (m_holdings != popover)
                return;
            m_holdings.clear();
            m_model.setHoldingsOpen(symbol, false);
        });
        popover->popup(anchor->holdingsButton());
    }

    // ---- colours: open by slot id

    void openColours(SlotRow *row)
    {
        m_colourAnchor = row;
        m_model.setColorEditing(row->entry().id());
        followColours();
    }

    void followColours()
    {
        const std::optional<QString> &id = m_model.colorEditing();
        SlotRow *anchor = m_colourAnchor;
        if (id && (!anchor || anchor->entry().id() != *id))
            anchor = firstRow([&](const WatchEntry &e) { return e.id() == *id; });
        if (m_colours && (!id || m_colours->slotId() != *id))
            closePopover(m_colours);
        if (!id || !anchor || m_colours)
            return;
        auto *popover = new SlotColorPopover(m_model, *id, this);
        m_colours = popover;
        QObject::connect(popover, &PopoverFrame::closed, this, [this, popover, slotId = *id] {
            popover->deleteLater();
            if (m_colours != popover)
                return;
            m_colours.clear();
            if (m_model.colorEditing() == slotId)
                m_model.setColorEditing(std::nullopt);
        });
        popover->popup(anchor->colourButton());
    }

    template<class Popover>
    void closePopover(QPointer<Popover> &popover)
    {
        Popover *closing = popover;
        popover.clear();
        closing->close();
    }

    template<class Predicate>
    SlotRow *firstRow(Predicate matches) const
    {
        for (SlotRow *row : m_order) {
            if (matches(row->entry()))
                return row;
        }
        return nullptr;
    }

    TickersPaneModel &m_model;
    SlotRowsArea *m_area;
    QLabel *m_empty;
    QLabel *m_pinnedNote;
    QLabel *m_liveNote;
    QHash<QString, SlotRow *> m_rows; // by row key
    QList<SlotRow *> m_order;
    QPointer<SlotRow> m_holdingsAnchor;
    QPointer<SlotRow> m_colourAnchor;
    QPointer<HoldingsPopover> m_holdings;
    QPointer<SlotColorPopover> m_colours;
};

} // namespace

SlotListView::SlotListView(TickersPaneModel &model, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"slotList"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SlotListContent(model, this));
}

SlotListView::~SlotListView() = default;
