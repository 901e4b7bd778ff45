#include "ui/strips/ticker_strip.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"
#include "ui/app/expansion.h"
#include "ui/components/paint_scale.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QFont placeholderFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleName(QString());
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

const QColor placeholderColor(0x8E, 0x8E, 0x93);

// The page timer's interval: the setting, at least a second. A value that is not a number
// counts as the least, and a huge one stops at what a timer can wait.
std::chrono::milliseconds pageInterval(double seconds)
{
    if (std::isnan(seconds))
        return std::chrono::seconds(1);
    const double milliseconds = std::clamp(seconds * 1000, 1000.0, double(std::numeric_limits<int>::max()));
    return std::chrono::milliseconds(qint64(milliseconds));
}

// Equal, or both not a number: a stored value that is not a number changes nothing when read
// again.
bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

TickerStrip::Settings TickerStrip::Settings::read()
{
    using namespace SettingsKeys;
    return Settings{Prefs::value(fennerwhiskPageInterval()), TickerPlan::Settings::read(),
                    Prefs::value(fennerwhiskMarqueeSpeed()), Prefs::value(fennerwhiskFontFamily())};
}

TickerStrip::TickerStrip(StripContext context, QObject *parent)
    : StripComponent(std::move(context), parent)
    , m_settings(Settings::read())
    , m_placeholderFont(placeholderFont(), false)
    , m_frames(this->context().frames.request(FrameDriver::Kind::Marquee))
{
    using namespace SettingsKeys;
    // Settings may be written from inside another observer's callback: act afterwards, from
    // the event loop, and not at all once this strip is gone.
    m_settingsObservation = Prefs::observe(
        {&fennerwhiskPageInterval(), &fennerwhiskCompactTickerCount(), &fennerwhiskTickerDisplayMode(),
         &fennerwhiskMarqueeSpeed(), &fennerwhiskFontFamily()},
        {}, [this] { QMetaObject::invokeMethod(this, &TickerStrip::readSettings, Qt::QueuedConnection); });
    m_frames.setNextMove([this](double time) { return m_row.nextMove(time, m_displayScale); });
    relayout();
}

TickerStrip::~TickerStrip()
{
    stopTimer();
}

void TickerStrip::setLines(const QList<TickerLine> &lines)
{
    // The engine publishes every second; most of the time nothing on the strip has changed.
    if (!m_planned && lines == m_lines)
        return;
    m_planned = false;
    take(lines,
         TickerPlan::plan(lines, {QSizeF(layout().width, layout().height)}, m_settings.plan, m_measures).constFirst());
}

void TickerStrip::setPlan(const QList<TickerLine> &lines, const TickerPlan::Flank &plan)
{
    m_planned = true;
    take(lines, plan);
}

void TickerStrip::take(const QList<TickerLine> &lines, const TickerPlan::Flank &plan)
{
    if (lines == m_lines && plan == m_plan)
        return;
    // A new count of lines, or other lines on this flank, start again at the first page.
    const bool restart = lines.size() != m_lines.size() || plan.share != m_plan.share || plan.form != m_plan.form;
    const bool replanned = !(plan == m_plan);
    m_lines = lines;
    m_plan = plan;
    // Lines also carry what the strip doesn't draw (the sparkline grows every second): repaint
    // only when a cell or the layout changed.
    const QList<TickerCellContent> cells = m_cells;
    build();
    if (restart)
        restartTimer();
    if (restart || replanned || m_cells != cells)
        Q_EMIT updateRequested();
}

QList<TickerLine> TickerStrip::laneLines() const
{
    return m_lines.mid(m_plan.share.start, m_plan.share.size());
}

void TickerStrip::reduceMotionChanged()
{
    updateFrames();
    Q_EMIT updateRequested();
}

void TickerStrip::click(QPointF)
{
    Expansion &expansion = context().expansion;
    expansion.setExpanded(!expansion.expanded());
}

void TickerStrip::layoutChanged()
{
    // A planned flank's row hands it a plan for its new size once both flanks have theirs.
    if (!m_planned)
        relayout();
}

void TickerStrip::shownChanged()
{
    if (isShown())
        restartTimer();
    else
        stopTimer(); // the page stays where it was
    updateFrames();
}

void TickerStrip::readSettings()
{
    const Settings settings = Settings::read();
    const bool paging = !sameNumber(settings.pageInterval, m_settings.pageInterval) || settings.plan != m_settings.plan;
    const bool looks =
        !sameNumber(settings.marqueeSpeed, m_settings.marqueeSpeed) || settings.fontFamily != m_settings.fontFamily;
    if (!paging && !looks)
        return;
    m_settings = settings;
    relayout();
    if (paging)
        restartTimer();
    Q_EMIT updateRequested();
}

void TickerStrip::relayout()
{
    // A planned flank keeps its plan until its row hands it the next one.
    if (!m_planned) {
        m_plan = TickerPlan::plan(m_lines, {QSizeF(layout().width, layout().height)}, m_settings.plan, m_measures)
                     .constFirst();
    }
    build();
}

void TickerStrip::build()
{
    m_cells.clear();
    m_fonts.reset();
    m_row = ScrollingRow();
    m_measures.measure(m_lines);
    const TickerFont face = m_measures.face();
    const QList<TickerLine> lines = laneLines();
    if (m_plan.form == TickerDisplayMode::Paged && !m_lines.isEmpty()) {
        const TickerPlan::Page &page = m_plan.page;
        m_fonts = m_measures.fonts(page.fontSize);
        for (const TickerLine &line : lines)
            m_cells.append(TickerCellContent::of(line, page.fontSize, page.columns, face));
        publishPaging(page.fit.choice.shown, int(lines.size()));
    } else if (!lines.isEmpty()) {
        const double fontSize = m_plan.marqueeFontSize;
        m_fonts = m_measures.fonts(fontSize);
        for (const TickerLine &line : lines)
            m_cells.append(TickerCellContent::of(line, fontSize, std::nullopt, face));
        const Qt::Alignment towardNotch = layout().notchEdge == NotchEdge::Trailing ? Qt::AlignRight : Qt::AlignLeft;
        m_row =
            ScrollingRow(m_settings.marqueeSpeed, m_plan.marqueeWidth, marqueeSpacing, towardNotch | Qt::AlignVCenter,
                         m_measures.marqueeWidths(fontSize).mid(m_plan.share.start, m_plan.share.size()));
    }
    m_cache.resize(m_cells.size());
    m_frameSkip.forget();
    m_frames.movesChanged();
    updateFrames();
}

void TickerStrip::publishPaging(int shown, int pool)
{
    // The timer turns pages by what the grid last laid out, so both agree on the page count;
    // without lines the last page size and count stay.
    m_pageSize = shown;
    m_pagePool = pool;
}

void TickerStrip::restartTimer()
{
    stopTimer();
    m_page = 0;
    if (m_plan.form == TickerDisplayMode::Marquee || !isShown())
        return;
    armTimer();
}

void TickerStrip::stopTimer()
{
    m_timer.cancel();
    m_timer = Clock::Timer();
    m_timerArmed = false;
}

void TickerStrip::armTimer()
{
    m_timer = context().wall.singleShot(pageInterval(m_settings.pageInterval), this, [this] { turnPage(); });
    m_timerArmed = true;
}

void TickerStrip::turnPage()
{
    m_timerArmed = false;
    const int next = TickerPaging::nextPage(m_page, m_pagePool, m_pageSize);
    armTimer();
    if (next == m_page)
        return;
    m_page = next;
    Q_EMIT updateRequested();
}

bool TickerStrip::shouldMove() const
{
    return isShown() && m_plan.form == TickerDisplayMode::Marquee && !m_cells.isEmpty() &&
        m_row.scrolls(context().isMotionReduced());
}

void TickerStrip::updateFrames()
{
    const bool move = shouldMove();
    m_frames.setActive(move);
    if (move && !m_frameConnection)
        m_frameConnection = connect(&context().frames, &FrameDriver::frame, this, &TickerStrip::frame);
    else if (!move && m_frameConnection)
        disconnect(m_frameConnection);
}

void TickerStrip::frame()
{
    if (m_frameSkip.repeats(m_row, context().clock.effectiveTime(), m_displayScale, context().isMotionReduced()))
        return;
    Q_EMIT updateRequested();
}

QRectF TickerStrip::contentFrame(const QRectF &frame, double width) const
{
    return TickerGrid::outerAligned(frame, QSizeF(width, frame.height()), layout().notchEdge, outerInset());
}

QList<QRectF> TickerStrip::pageCellRects(const QRectF &frame) const
{
    if (m_plan.form != TickerDisplayMode::Paged || m_cells.isEmpty() || !m_fonts)
        return {};
    const TickerPaging::Range page = TickerGrid::pageRange(int(m_cells.size()), gridChoice().shown, m_page);
    return TickerPlan::pageCellRects(m_plan.page, m_fonts->cellHeight(), frame, layout().notchEdge, page.size());
}

void TickerStrip::paint(QPainter &painter, const QRectF &frame)
{
    m_frameSkip.forget(); // until the marquee is painted
    if (m_lines.isEmpty())
        paintPlaceholder(painter, frame);
    else if (m_plan.form == TickerDisplayMode::Paged)
        paintPaged(painter, frame);
    else
        paintMarquee(painter, frame);
}

void TickerStrip::paintPlaceholder(QPainter &painter, const QRectF &frame) const
{
    static const QString dash = u"—"_s;
    const QFontMetricsF &metrics = m_placeholderFont.metrics();
    const QRectF area = contentFrame(frame, m_placeholderFont.width(dash));
    const double baseline =
        area.top() + (area.height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    painter.save();
    painter.setPen(placeholderColor);
    m_placeholderFont.draw(painter, QPointF(area.left(), baseline), dash);
    painter.restore();
}

void TickerStrip::paintPaged(QPainter &painter, const QRectF &frame)
{
    if (!m_fonts)
        return;
    const TickerPaging::Range page = TickerGrid::pageRange(int(m_cells.size()), gridChoice().shown, m_page);
    const QList<QRectF> rects = pageCellRects(frame);
    for (int i = 0; i < rects.size(); ++i)
        m_cache.paint(painter, page.start + i, m_cells[page.start + i], *m_fonts, rects[i].topLeft());
}

void TickerStrip::paintMarquee(QPainter &painter, const QRectF &frame)
{
    if (!m_fonts)
        return;
    const bool reduceMotion = context().isMotionReduced();
    // The desktop may have asked for less motion since the last frame.
    if (m_frames.isActive() != shouldMove())
        updateFrames();
    const double scale = PaintScale::of(painter);
    if (scale != m_displayScale) {
        m_displayScale = scale;
        m_frames.movesChanged();
    }
    const double time = context().clock.effectiveTime();
    m_frameSkip.painted(m_row, time, m_displayScale, reduceMotion);
    const double cellHeight = m_fonts->cellHeight();
    m_row.paint(painter, contentFrame(frame, m_row.frameWidth()), time, reduceMotion,
                [this, cellHeight](QPainter &p, qsizetype item, const QRectF &rect) {
                    const QPointF origin(rect.left(), rect.top() + (rect.height() - cellHeight) / 2);
                    m_cache.paint(p, item, m_cells[item], *m_fonts, origin);
                });
}
