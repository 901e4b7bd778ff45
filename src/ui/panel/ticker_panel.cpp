#include "ui/panel/ticker_panel.h"

#include "core/models/settings_keys.h"
#include "core/panel/ticker_panel_rules.h"
#include "core/platform/clock.h"
#include "core/prefs/key.h"
#include "core/prefs/observation.h"
#include "ui/panel/ticker_panel_row.h"

#include <QEvent>
#include <QHash>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

// The scrolled widget: the rows one under the other, as wide as the visible area. Rows start on
// whole points so that each is drawn crisp whatever its share of the pane.
class TickerPanel::RowStack : public QWidget
{
public:
    explicit RowStack(QScrollArea &area) : QWidget(area.viewport()), m_viewport(*area.viewport())
    {
        m_viewport.installEventFilter(this);
    }

    void setRows(QList<TickerPanelRow *> rows, double rowHeight)
    {
        m_rows = std::move(rows);
        m_rowHeight = rowHeight;
        fit();
    }

    int rowTop(qsizetype index) const { return int(std::lround(double(index) * m_rowHeight)); }

    // The row whose band holds `y`; -1 without rows.
    qsizetype rowAt(int y) const
    {
        if (m_rows.isEmpty())
            return -1;
        const auto index = qsizetype(std::floor(std::max(0, y) / m_rowHeight));
        qsizetype row = std::min(index, m_rows.size() - 1);
        // Rounding may put a row's start a point either side of the plain quotient.
        while (row > 0 && rowTop(row) > y)
            --row;
        while (row + 1 < m_rows.size() && rowTop(row + 1) <= y)
            ++row;
        return row;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The scroll bar coming or going changes the visible width.
        if (watched == &m_viewport && event->type() == QEvent::Resize)
            fit();
        return false;
    }

    void resizeEvent(QResizeEvent *) override
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_rows[i]->setGeometry(0, rowTop(i), width(), rowTop(i + 1) - rowTop(i));
    }

private:
    void fit()
    {
        const QSize wanted(m_viewport.width(), rowTop(m_rows.size()));
        if (size() == wanted)
            resizeEvent(nullptr); // same size, other rows
        else
            resize(wanted);
    }

    QWidget &m_viewport;
    QList<TickerPanelRow *> m_rows;
    double m_rowHeight = TickerPanelRules::minimumRowHeight;
};

TickerPanel::TickerPanel(const StripContext &context, std::optional<QString> *scrollMemory, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_memory(scrollMemory)
    , m_scroll(new QScrollArea(this))
    , m_fonts(std::make_shared<TickerPanelFonts>())
{
    using namespace SettingsKeys;
    m_timeframe = Prefs::value(fennerwhiskCandleTimeframe());
    m_chartsPerView = Prefs::value(fennerwhiskChartsPerView());
    m_fontChoice = Prefs::value(fennerwhiskFontFamily());

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 64); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    m_stack = new RowStack(*m_scroll);
    m_scroll->setWidget(m_stack);
    // Taking the widget turns its background on; the list stays see-through.
    m_stack->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TickerPanel::scrolled);

    // Settings may be written from inside another observer's callback: act afterwards, from
    // the event loop, and not at all once the panel is gone.
    m_settings = Prefs::observe(
        {&fennerwhiskCandleTimeframe(), &fennerwhiskChartsPerView(), &fennerwhiskFontFamily()}, {},
        [this] { QMetaObject::invokeMethod(this, &TickerPanel::settingsChanged, Qt::QueuedConnection); });
}

TickerPanel::~TickerPanel()
{
    m_settings.reset();
}

void TickerPanel::setTickers(const QList<TickerLine> &tickers)
{
    QList<TickerLine> lines = TickerPanelRules::chartRows(tickers);
    QStringList ids;
    ids.reserve(lines.size());
    for (const TickerLine &line : lines)
        ids.append(line.id());
    m_lines = std::move(lines);
    if (ids != m_ids)
        restructure(ids);
    refreshRows();
    if (m_restorePending)
        restoreScroll();
}

void TickerPanel::settingsChanged()
{
    using namespace SettingsKeys;
    const QString timeframe = Prefs::value(fennerwhiskCandleTimeframe());
    const qint64 chartsPerView = Prefs::value(fennerwhiskChartsPerView());
    const qint64 fontChoice = Prefs::value(fennerwhiskFontFamily());
    if (fontChoice != m_fontChoice) {
        m_fontChoice = fontChoice;
        m_fonts = std::make_shared<TickerPanelFonts>();
        for (TickerPanelRow *row : std::as_const(m_rows))
            row->setFonts(m_fonts);
    }
    if (chartsPerView != m_chartsPerView) {
        m_chartsPerView = chartsPerView;
        relayout();
    }
    if (timeframe != m_timeframe) {
        m_timeframe = timeframe;
        refreshRows();
    }
}

// Rows follow their line's id: a row whose id stays keeps its widget, wherever it moves.
void TickerPanel::restructure(const QStringList &ids)
{
    QHash<QString, QList<TickerPanelRow *>> spare;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        spare[m_ids[i]].append(m_rows[i]);

    QList<TickerPanelRow *> rows;
    rows.reserve(ids.size());
    for (const QString &id : ids) {
        QList<TickerPanelRow *> &same = spare[id];
        if (!same.isEmpty()) {
            rows.append(same.takeFirst());
            continue;
        }
        auto *row = new TickerPanelRow(m_fonts, m_stack);
        connect(row, &TickerPanelRow::clicked, this, &TickerPanel::chartRequested);
        row->show();
        rows.append(row);
    }
    // A row may be going away from inside its own click; let it finish first.
    for (const QList<TickerPanelRow *> &left : std::as_const(spare)) {
        for (TickerPanelRow *row : left) {
            row->hide();
            row->deleteLater();
        }
    }
    m_rows = std::move(rows);
    m_ids = ids;
    relayout();
}

void TickerPanel::refreshRows()
{
    const QDateTime now = m_context.wall.wallNow();
    const QTimeZone zone = m_context.wall.timeZone();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool divider = i + 1 < m_rows.size();
        m_rows[i]->setContent(TickerPanelRowContent::of(m_lines[i], m_timeframe, now, zone, divider));
    }
}

void TickerPanel::relayout()
{
    m_stack->setRows(m_rows, TickerPanelRules::rowHeight(height(), m_chartsPerView));
    // New heights or a new order: keep the row that was at the top there.
    if (m_live) {
        const qsizetype index = m_ids.indexOf(*m_live);
        if (index >= 0)
            scrollToRow(index);
    }
}

void TickerPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TickerPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Return to the row shown last time, once the list has its size.
    m_restorePending = m_memory && m_memory->has_value();
    if (m_restorePending)
        QMetaObject::invokeMethod(this, &TickerPanel::restoreScroll, Qt::QueuedConnection);
}

void TickerPanel::restoreScroll()
{
    if (!m_restorePending || !isVisible() || m_rows.isEmpty())
        return;
    // One try with rows on screen: a row that has gone is not waited for.
    m_restorePending = false;
    const QString id = m_memory->value_or(QString());
    const qsizetype index = m_ids.indexOf(id);
    if (index < 0)
        return;
    m_live = id;
    scrollToRow(index);
}

void TickerPanel::scrollToRow(qsizetype index)
{
    // Near the end the list cannot put the row at the top; it still counts as the row shown.
    const QScopedValueRollback restoring(m_restoring, true);
    m_scroll->verticalScrollBar()->setValue(m_stack->rowTop(index));
}

void TickerPanel::scrolled(int value)
{
    if (m_restoring)
        return;
    m_restorePending = false;
    const qsizetype index = m_stack->rowAt(value);
    if (index < 0 || m_ids[index].isEmpty() || m_ids[index] == m_live)
        return;
    m_live = m_ids[index];
    if (m_memory)
        *m_memory = m_live;
}
