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

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The rows' column. Only the rows in view (and a screen above and below) exist as widgets: a
// row is a dozen widgets with their icons, and a watchlist of thousands would otherwise take
// seconds and hundreds of megabytes to show. The column is as tall as all rows together, so the
// pane scrolls over the whole list; rows are made as they come into view and let go as they
// leave it. It takes a dragged row and shows where it would land: a line in the gap between two
// rows (or above the first, or below the last).
class SlotRowsArea : public QWidget
{
public:
    using DropHandler = std::function<void(const QString &key, int gap)>;
    using RowFactory = std::function<SlotRow *(const QString &key)>;
    // Rows that must stay although out of view: an open editor hangs from them.
    using KeepAlive = std::function<bool(const SlotRow *row)>;

    static constexpr int spacing = 2;

    explicit SlotRowsArea(QWidget *parent) : QWidget(parent), m_indicator(new QFrame(this))
    {
        setObjectName(u"slotRows"_s);
        setAcceptDrops(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_indicator->setObjectName(u"dropIndicator"_s);
        m_indicator->setFrameShape(QFrame::NoFrame);
        m_indicator->setAutoFillBackground(true);
        QPalette palette = m_indicator->palette();
        palette.setColor(QPalette::Window, PaneStyle::accentColor(this->palette()));
        m_indicator->setPalette(palette);
        m_indicator->hide();
    }

    void setDropHandler(DropHandler handler) { m_onDrop = std::move(handler); }
    void setRowFactory(RowFactory factory) { m_makeRow = std::move(factory); }
    void setKeepAlive(KeepAlive keep) { m_keep = std::move(keep); }

    // The slots to show, each under its row key; rows of keys still listed stay the same widgets.
    void setEntries(QList<WatchEntry> entries, QList<QString> keys)
    {
        m_entries = std::move(entries);
        m_keys = std::move(keys);
        m_index.clear();
        m_index.reserve(m_keys.size());
        for (qsizetype i = 0; i < m_keys.size(); ++i)
            m_index.insert(m_keys.at(i), int(i));
        m_tops.resize(m_entries.size() + 1);
        int y = 0;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            m_tops[i] = y;
            y += rowHeight(m_entries.at(i)) + spacing;
        }
        m_tops[m_entries.size()] = y;
        // Rows of slots that are gone go later: one of their buttons may be inside its click.
        keepRowsIf([this](const QString &key, SlotRow *) { return m_index.contains(key); });
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            it.value()->setEntry(m_entries.at(m_index.value(it.key())));
        updateGeometry();
        showRowsInView();
    }

    qsizetype count() const { return m_entries.size(); }
    const WatchEntry &entryAt(qsizetype index) const { return m_entries.at(index); }
    int indexOf(const QString &key) const { return m_index.value(key, -1); }
    // The row of the slot at `index`, made now if it is out of view.
    SlotRow *rowAt(qsizetype index)
    {
        if (index < 0 || index >= m_entries.size())
            return nullptr;
        return realize(int(index));
    }
    QSize sizeHint() const override { return {minimumSizeHint().width(), m_tops.isEmpty() ? 0 : m_tops.last()}; }
    QSize minimumSizeHint() const override { return {m_minimumWidth, m_tops.isEmpty() ? 0 : m_tops.last()}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        for (SlotRow *row : std::as_const(m_rows))
            row->resize(width(), row->height());
        showRowsInView();
    }
    void moveEvent(QMoveEvent *) override { showRowsInView(); }
    void showEvent(QShowEvent *) override
    {
        followScrolling();
        showRowsInView();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Resize)
            showRowsInView();
        return QWidget::eventFilter(watched, event);
    }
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
    // Rows of one kind are alike in height: a ticker row has its holdings line, the others none.
    int rowHeight(const WatchEntry &entry)
    {
        const auto kind = int(entry.kind);
        if (const auto known = m_heights.constFind(kind); known != m_heights.cend())
            return *known;
        SlotRow *sample = m_makeRow ? m_makeRow(QString()) : nullptr;
        if (!sample)
            return 0;
        sample->setEntry(entry);
        sample->ensurePolished();
        const int height = sample->sizeHint().height();
        m_minimumWidth = std::max(m_minimumWidth, sample->minimumSizeHint().width());
        delete sample;
        m_heights.insert(kind, height);
        return height;
    }

    // Follows the scrolling of the pane the column sits in, if any.
    void followScrolling()
    {
        for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            auto *scroller = qobject_cast<QAbstractScrollArea *>(ancestor);
            if (!scroller)
                continue;
            if (m_viewport == scroller->viewport())
                return;
            m_viewport = scroller->viewport();
            m_viewport->installEventFilter(this);
            connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showRowsInView(); });
            return;
        }
    }

    // The part of the column on screen: inside the scrolling pane's viewport, else the window.
    QRect inView() const
    {
        const QWidget *frame = m_viewport ? m_viewport.data() : window();
        return QRect(mapFrom(frame, QPoint(0, 0)), frame->size()) & rect();
    }

    void showRowsInView()
    {
        // Making and placing rows can scroll the pane (a row taking the focus is scrolled to),
        // which asks again: that pass runs when this one is done.
        if (m_placing) {
            m_placeAgain = true;
            return;
        }
        m_placing = true;
        do {
            m_placeAgain = false;
            placeRowsInView();
        } while (m_placeAgain);
        m_placing = false;
    }

    void placeRowsInView()
    {
        if (m_entries.isEmpty() || !isVisible())
            return;
        const QRect view = inView();
        // A screen above and below, so that scrolling finds its rows already there.
        const int margin = std::max(view.height(), 200);
        const int first = rowIndexAt(view.top() - margin);
        const int last = rowIndexAt(view.bottom() + margin);
        keepRowsIf([&](const QString &key, SlotRow *row) {
            const int index = m_index.value(key);
            // The row with the keyboard focus stays, so that hiding it never moves the focus
            // (and the pane's scrolling with it) elsewhere.
            return (index >= first && index <= last) || (m_keep && m_keep(row)) ||
                row->isAncestorOf(QApplication::focusWidget());
        });
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            place(it.value(), m_index.value(it.key()));
        if (view.isEmpty())
            return;
        for (int index = first; index <= last; ++index)
            realize(index);
    }

    SlotRow *realize(int index)
    {
        const QString &key = m_keys.at(index);
        SlotRow *row = m_rows.value(key);
        if (!row) {
            row = m_makeRow(key);
            row->setEntry(m_entries.at(index));
            m_rows.insert(key, row);
        }
        place(row, index);
        row->show();
        return row;
    }

    void place(SlotRow *row, int index)
    {
        row->setGeometry(0, m_tops.at(index), width(), m_tops.at(index + 1) - m_tops.at(index) - spacing);
    }

    // Lets go of the rows `keep` says no to.
    template<class Keep>
    void keepRowsIf(Keep keep)
    {
        const QHash<QString, SlotRow *> rows = m_rows;
        QHash<QString, SlotRow *> kept;
        kept.reserve(rows.size());
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (keep(it.key(), it.value())) {
                kept.insert(it.key(), it.value());
            } else {
                it.value()->hide();
                it.value()->deleteLater();
            }
        }
        m_rows = std::move(kept);
    }

    // The row that holds `y`, clamped to the list.
    int rowIndexAt(int y) const
    {
        const auto above = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, y);
        return int(std::clamp<qsizetype>((above - m_tops.cbegin()) - 1, 0, m_entries.size() - 1));
    }

    // The gap a point falls in: the number of rows whose middle lies above it.
    int gapAt(double y) const
    {
        int gap = 0;
        while (gap < m_entries.size() && (m_tops.at(gap) + m_tops.at(gap + 1) - spacing) / 2.0 < y)
            ++gap;
        return gap;
    }

    void showIndicator(int gap)
    {
        int y = 0;
        if (m_entries.isEmpty())
            y = 0;
        else if (gap >= m_entries.size())
            y = m_tops.last() - spacing;
        else
            y = m_tops.at(gap) - 1;
        m_indicator->setGeometry(0, std::max(0, y - 1), width(), 2);
        m_indicator->setProperty("gap", gap);
        m_indicator->show();
        m_indicator->raise();
    }

    QFrame *m_indicator;
    QList<WatchEntry> m_entries;
    QList<QString> m_keys;
    QHash<QString, int> m_index; // row key to position
    QList<int> m_tops; // each row's top, then the bottom of the last
    QHash<int, int> m_heights; // by slot kind
    int m_minimumWidth = 0;
    QHash<QString, SlotRow *> m_rows; // the rows that exist, by row key
    QPointer<QWidget> m_viewport;
    bool m_placing = false;
    bool m_placeAgain = false;
    DropHandler m_onDrop;
    RowFactory m_makeRow;
    KeepAlive m_keep;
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
        m_area->setRowFactory([this](const QString &key) {
            auto *row = new SlotRow(m_model, key, m_area);
            QObject::connect(row, &SlotRow::holdingsRequested, this, [this](SlotRow *r) { openHoldings(r); });
            QObject::connect(row, &SlotRow::colourRequested, this, [this](SlotRow *r) { openColours(r); });
            return row;
        });
        m_area->setKeepAlive([this](const SlotRow *row) { return row == m_holdingsAnchor || row == m_colourAnchor; });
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
        QList<QString> keys = rowKeys(watchlist);
        m_area->setEntries(watchlist, std::move(keys));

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
        const int from = m_area->indexOf(key);
        if (from < 0 || gap == from || gap == from + 1)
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
        for (qsizetype i = 0; i < m_area->count(); ++i) {
            if (matches(m_area->entryAt(i)))
                return m_area->rowAt(i);
        }
        return nullptr;
    }

    TickersPaneModel &m_model;
    SlotRowsArea *m_area;
    QLabel *m_empty;
    QLabel *m_pinnedNote;
    QLabel *m_liveNote;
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
