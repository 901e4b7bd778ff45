/*
 * Draws a scrollable column of headline rows and turns scrolling and clicks into row positions.
 * Everything rests on m_tops and m_layouts, two parallel lists that relayout() fills from m_items;
 * painting, hit testing and centring search m_tops by list coordinate, which is a viewport y plus
 * the scroll offset. Scrolling done by the list itself runs under m_scrollingItself, so that
 * scrollContentsBy() can tell it from the user's.
 */
#include "ui/panel/news_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace NewsRowMetrics;

namespace {

constexpr double flashStrength = 0.5;
constexpr int wheelStep = 24;

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

} // namespace

NewsList::NewsList(const StripContext &context, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_context(context)
    , m_layouter(NewsRowFonts::current())
    , m_flashFrames(context.frames.request(FrameDriver::Kind::Animation))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The panel's own background shows through.
    setAutoFillBackground(false);
    // The viewport is a widget of its own, so it needs its own switch; otherwise it would cover
    // what lies behind the list.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(wheelStep);
    // A slim, light bar that suits the dark panel.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

NewsList::~NewsList() = default;

void NewsList::setItems(const QList<Item> &items)
{
    if (items == m_items)
        return;
    m_items = items;
    QSet<QString> titles;
    for (const Item &item : std::as_const(m_items))
        titles.insert(item.values.title);
    // The layouter keeps wrapped lines by title. Dropping the titles that have left the list keeps
    // that store from growing as headlines come and go.
    m_layouter.prune(titles);
    // A flash on a row that a shorter list no longer has ends here: with position 5 and five rows
    // left, 5 >= 5.
    if (m_flashPosition && *m_flashPosition >= m_items.size())
        endFlash();
    relayout();
}

void NewsList::reloadFonts()
{
    m_layouter.setFonts(NewsRowFonts::current());
    relayout();
}

// Stacks the rows from the top padding down. Two rows 30 and 40 high get tops 8 and 39 and a
// content height of 8 + 30 + 1 + 40 + 8 = 87.
void NewsList::relayout()
{
    const double width = viewport()->width();
    m_laidOutWidth = width;
    m_layouts.clear();
    m_layouts.reserve(m_items.size());
    m_tops.clear();
    m_tops.reserve(m_items.size());
    double y = listPadding;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_layouts.append(m_layouter.layout(m_items[i].values, m_items[i].arrow, width));
        m_tops.append(y);
        y += m_layouts.last().height;
        if (i + 1 < m_items.size())
            y += dividerHeight;
    }
    m_contentHeight = m_items.isEmpty() ? 0 : y + listPadding;
    // The row lists must be complete by now: a new range can show or hide the scroll bar, which
    // changes the viewport's width and comes back through resizeEvent() into this method.
    updateScrollRange();
    applyCentre();
    viewport()->update();
}

void NewsList::updateScrollRange()
{
    const int page = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    // A smaller range can clamp the bar's value and so call scrollContentsBy() at once. The old
    // flag is put back afterwards, not plain false, because these guarded sections can nest.
    const bool itself = std::exchange(m_scrollingItself, true);
    bar->setPageStep(std::max(page, 1));
    // Content 87 high in a view of 60 gives a range of 0 to 27; content that fits gives 0 to 0.
    bar->setRange(0, std::max(int(std::ceil(m_contentHeight)) - page, 0));
    m_scrollingItself = itself;
}

QRectF NewsList::rowRect(int position) const
{
    if (position < 0 || position >= m_layouts.size())
        return {};
    return QRectF(0, m_tops[position], m_laidOutWidth, m_layouts[position].height);
}

std::optional<int> NewsList::rowAt(double y) const
{
    // Finds the first top beyond `y`, so the candidate is the row before it. With tops 8 and 39
    // and a first row 30 high, 20 gives row 0, 38 is the divider and gives nothing, and 39 gives
    // row 1.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    if (after == m_tops.cbegin())
        return std::nullopt;
    const int position = int(after - m_tops.cbegin()) - 1;
    if (y >= m_tops[position] + m_layouts[position].height) // on the divider or below the list
        return std::nullopt;
    return position;
}

std::optional<int> NewsList::centredRow() const
{
    if (m_tops.isEmpty())
        return std::nullopt;
    // A divider counts with the row above it.
    const double y = scrollOffset() + viewport()->height() / 2.0;
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    // Below the last row there is no centred row, which happens when a short list ends above the
    // middle of the view.
    if (after == m_tops.cbegin() || y >= m_contentHeight - listPadding)
        return std::nullopt;
    return int(after - m_tops.cbegin()) - 1;
}

int NewsList::scrollOffset() const
{
    return verticalScrollBar()->value();
}

void NewsList::centreOn(int position)
{
    // Kept even if the position is not listed yet: applyCentre() then does nothing, and the next
    // relayout() tries again.
    m_centreTarget = position;
    applyCentre();
}

void NewsList::applyCentre()
{
    if (!m_centreTarget)
        return;
    const QRectF row = rowRect(*m_centreTarget);
    if (row.isEmpty())
        return;
    const bool itself = std::exchange(m_scrollingItself, true);
    // The bar clamps the value to its range, so this must follow updateScrollRange(). A row
    // centred at 59 in a view of 60 asks for 29 and stops at 27 if that is the maximum.
    verticalScrollBar()->setValue(int(std::lround(row.center().y() - viewport()->height() / 2.0)));
    m_scrollingItself = itself;
}

void NewsList::scrollContentsBy(int, int)
{
    viewport()->update();
    if (m_scrollingItself)
        return;
    // The user moved the list: from now on it stays where they put it.
    m_centreTarget.reset();
    if (const std::optional<int> row = centredRow())
        Q_EMIT scrolledTo(*row);
}

void NewsList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Line breaks depend on the width alone, so a change of height needs only a new range and
    // centring.
    if (viewport()->width() != m_laidOutWidth)
        relayout();
    else {
        updateScrollRange();
        applyCentre();
    }
}

double NewsList::seconds() const
{
    return double((m_context.wall.monotonicNow() - m_flashStart).count()) / 1000.0;
}

void NewsList::flash(int position)
{
    // The end timer of an earlier flash would otherwise cut this one short.
    m_flashEnd.cancel();
    m_flashPosition = position;
    m_flashLit = true;
    m_flashStart = m_context.wall.monotonicNow();
    m_flashFrames.setActive(true);
    // A flash restarted while another is lit reuses the connection, so a frame doesn't trigger the
    // update twice.
    if (!m_frameConnection)
        m_frameConnection = connect(&m_context.frames, &FrameDriver::frame, viewport(), qOverload<>(&QWidget::update));
    const auto duration = std::chrono::milliseconds(std::llround(NewsPanelRules::flashSeconds * 1000));
    m_flashEnd = m_context.wall.singleShot(duration, this, [this] { endFlash(); });
    viewport()->update();
}

void NewsList::endFlash()
{
    // The row keeps its place as the last one flashed; it is simply no longer lit.
    m_flashEnd.cancel();
    m_flashFrames.setActive(false);
    if (m_frameConnection)
        disconnect(std::exchange(m_frameConnection, {}));
    m_flashLit = false;
    // Frame updates have just stopped, so this one repaints the row without its highlight.
    viewport()->update();
}

double NewsList::flashLevel() const
{
    return m_flashLit ? NewsPanelRules::flashLevel(seconds()) : 0.0;
}

void NewsList::paintEvent(QPaintEvent *)
{
    if (m_layouts.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double offset = scrollOffset();
    const double bottom = offset + viewport()->height();
    const double width = m_laidOutWidth;
    const double level = flashLevel();
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor divider = withOpacity(Qt::white, dividerOpacity);

    auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), offset);
    // Starts at the last row whose top is at or above the view's top edge, even if only its
    // divider still shows. At offset 0 no top qualifies, as the first is at 8, and the -1 is
    // raised to 0.
    int position = std::max(int(first - m_tops.cbegin()) - 1, 0);
    for (; position < m_layouts.size() && m_tops[position] < bottom; ++position) {
        const NewsRowLayout &row = m_layouts[position];
        const double top = m_tops[position] - offset;
        // Filled before the row is painted, so the text stays on top. A level of 1 gives an
        // opacity of 0.5.
        if (m_flashPosition == position && level > 0)
            painter.fillRect(QRectF(0, top, width, row.height), withOpacity(accent, level * flashStrength));
        painter.save();
        painter.translate(0, top);
        row.paint(painter, m_layouter.fonts());
        painter.restore();
        if (position + 1 < m_layouts.size())
            painter.fillRect(QRectF(sidePadding, top + row.height, width - 2 * sidePadding, dividerHeight), divider);
    }
}

void NewsList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pressed = rowAt(event->position().y() + scrollOffset());
    event->accept();
}

void NewsList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const std::optional<int> pressed = std::exchange(m_pressed, std::nullopt);
    const std::optional<int> released = rowAt(event->position().y() + scrollOffset());
    event->accept();
    // The first test matters because two empty positions compare equal: a press and release in the
    // padding is no click.
    if (pressed && pressed == released)
        Q_EMIT rowClicked(*pressed);
}
