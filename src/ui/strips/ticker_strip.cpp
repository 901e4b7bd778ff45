#include "ui/strips/ticker_strip.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"
#include "ui/app/expansion.h"
#include "ui/components/paint_scale.h"

#include <QFontDatabase>
#include <QPainter>
#include <QVarLengthArray>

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

// The width of a page of `columns` cells with these column widths.
double pageWidth(const TickerGrid::FieldWidths &widths, int columns)
{
    return TickerGrid::gridSize(QSizeF(widths.cellWidth(), 0), columns, 1).width();
}

} // namespace

TickerStrip::Settings TickerStrip::Settings::read()
{
    using namespace SettingsKeys;
    return Settings{Prefs::value(fennerwhiskPageInterval()), Prefs::value(fennerwhiskCompactTickerCount()),
                    Prefs::value(fennerwhiskTickerDisplayMode()), Prefs::value(fennerwhiskMarqueeSpeed()),
                    Prefs::value(fennerwhiskFontFamily())};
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

void TickerStrip::setLane(int lane, int laneCount)
{
    if (lane == m_lane && laneCount == m_laneCount)
        return;
    m_lane = lane;
    m_laneCount = laneCount;
    relayout();
    Q_EMIT updateRequested();
}

void TickerStrip::setPartnerFlank(std::optional<QSizeF> size)
{
    if (size == m_partnerFlank)
        return;
    m_partnerFlank = size;
    relayout();
    Q_EMIT updateRequested();
}

void TickerStrip::setInsets(double notchInset, double outerInset)
{
    if (notchInset == m_notchInset && outerInset == m_outerInset)
        return;
    m_notchInset = notchInset;
    m_outerInset = outerInset;
    relayout();
    Q_EMIT updateRequested();
}

void TickerStrip::setLines(const QList<TickerLine> &lines)
{
    // The engine publishes every second; most of the time nothing on the strip has changed.
    if (lines == m_lines)
        return;
    const bool countChanged = lines.size() != m_lines.size();
    m_lines = lines;
    // Lines also carry what the strip doesn't draw (the sparkline grows every second): repaint
    // only when a cell or the grid changed.
    const QList<TickerCellContent> cells = m_cells;
    const TickerGrid::GridChoice choice = m_choice;
    relayout();
    if (countChanged)
        restartTimer();
    if (countChanged || m_cells != cells || !(m_choice == choice))
        Q_EMIT updateRequested();
}

QList<TickerLine> TickerStrip::laneLines() const
{
    return m_lines.mid(m_share.start, m_share.size());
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
    const bool paging = !sameNumber(settings.pageInterval, m_settings.pageInterval) ||
        settings.compactCount != m_settings.compactCount || settings.mode != m_settings.mode;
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
    const int total = int(std::min<qsizetype>(m_lines.size(), std::numeric_limits<int>::max()));
    m_share = TickerGrid::laneShare(total, m_lane, m_laneCount);
    m_cells.clear();
    m_fonts.reset();
    m_pageFits = false;
    m_row = ScrollingRow();

    if (!m_lines.isEmpty() && m_settings.mode == TickerDisplayMode::Paged)
        layOutPaged(total);
    else if (!m_lines.isEmpty())
        layOutMarquee();
    m_cache.resize(m_cells.size());
    m_frameSkip.forget();
    m_frames.movesChanged();
    updateFrames();
}

void TickerStrip::layOutPaged(int total)
{
    // Lanes side by side read as one strip: every lane measures the lines of all lanes and
    // pages the longest lane's count, so that two flanks of one size lay out alike.
    const int count = int(TickerGrid::laneShare(total, 0, m_laneCount).size());
    // The pages below measure the same lines at a few sizes, most of them alike. Every update
    // lays the strip out again: the few sizes are kept on the stack.
    QVarLengthArray<std::pair<double, TickerGrid::FieldWidths>, 4> measurements;
    const Measure measure = [this, &measurements](double size) {
        for (const auto &[measuredSize, widths] : std::as_const(measurements)) {
            if (measuredSize == size)
                return widths;
        }
        const TickerCellFonts fonts = cellFonts(size);
        return measurements
            .emplace_back(size, TickerGrid::cellFieldWidths(m_lines, fonts.name(), fonts.value(), fonts.secondary()))
            .second;
    };
    // Both flanks' pages may be asked for twice: each is laid out once.
    QVarLengthArray<std::pair<QSizeF, Page>, 2> pages;
    const LanePageFor pageFor = [this, &measure, count, &pages](QSizeF flank) {
        for (const auto &[laidFlank, page] : std::as_const(pages)) {
            if (laidFlank == flank)
                return page;
        }
        return pages.emplace_back(flank, layPage(measure, count, flank)).second;
    };
    const QSizeF size(layout().width, layout().height);
    Page page = lanePage(pageFor, size, m_partnerFlank);
    // A lane on a flank with no room for one reading would be shown nowhere: that flank holds no
    // lines, and where the other flank has room, it holds all of them, laid out as it lays them
    // out beside news.
    if (m_laneCount > 1 && m_partnerFlank) {
        if (!showsReading(page)) {
            m_share = {};
        } else if (*m_partnerFlank != size && !showsReading(lanePage(pageFor, *m_partnerFlank, size))) {
            m_share = {0, total};
            page = layPage(measure, total, size);
        }
    }
    m_choice = page.fit.choice;
    m_columns = page.columns;
    m_cellFontSize = page.fontSize;
    m_pageFits = page.fits;
    m_fonts = cellFonts(m_cellFontSize);
    const QList<TickerLine> lines = laneLines();
    for (const TickerLine &line : lines)
        m_cells.append(TickerCellContent::of(line, m_cellFontSize, m_columns));
    publishPaging(m_choice.shown, int(lines.size()));
}

void TickerStrip::layOutMarquee()
{
    const FlankLayout &flank = layout();
    const QList<TickerLine> lines = laneLines();
    const double fontSize = TickerGrid::marqueeFontSize(flank.height);
    m_fonts = cellFonts(fontSize);
    QList<double> widths;
    widths.reserve(lines.size());
    for (const TickerLine &line : lines) {
        m_cells.append(TickerCellContent::of(line, fontSize));
        // Whole points, so that every cell of the row starts on a device pixel.
        widths.append(std::ceil(TickerCell::size(m_cells.constLast(), *m_fonts).width()));
    }
    const Qt::Alignment towardNotch = flank.notchEdge == NotchEdge::Trailing ? Qt::AlignRight : Qt::AlignLeft;
    m_row = ScrollingRow(m_settings.marqueeSpeed, TickerGrid::availableWidth(flank.width, m_notchInset, m_outerInset),
                         marqueeSpacing, towardNotch | Qt::AlignVCenter, widths);
}

TickerStrip::Page TickerStrip::layPage(const Measure &measure, int count, QSizeF flank)
{
    const TickerGrid::FieldWidths reference = measure(TickerGrid::referenceFontSize(flank.height()));
    const TickerGrid::GridFit fit = TickerGrid::fitGrid(
        {flank.height(), flank.width(), m_notchInset, m_outerInset, m_settings.compactCount, count, reference});
    // Text is drawn at whole pixel sizes, so a half-point choice would be drawn half a pixel
    // larger than the layout allowed for: take the whole size below it, and smaller still while
    // the measured page is wider than the room between the insets. That room may be narrower than
    // the grid assumes (a flank narrower than its insets): a page that does not fit it even at
    // the smallest size is not drawn, as a cell cut at the flank's edge would be.
    const double room = contentWidth(flank.width());
    Page page{fit, {}, std::max(std::floor(fit.choice.fontSize), 1.0), false};
    page.columns = fit.columns(measure(page.fontSize));
    while (page.fontSize > TickerGrid::fallbackFontFloor && pageWidth(page.columns, fit.choice.columns) > room) {
        page.fontSize -= 1;
        page.columns = fit.columns(measure(page.fontSize));
    }
    page.fits = pageWidth(page.columns, fit.choice.columns) <= room + 1e-9;
    if (page.fits && page.fontSize >= TickerGrid::minimumFontSize && page.columns.showsValue())
        return page;
    // The grid's estimate scales columns measured at another size and keeps a few points spare:
    // on a flank with room for little more than one cell it may miss a cell that fits, measured,
    // at the smallest size that counts. Such a cell, in the first form that fits, is the page.
    const double smallest = TickerGrid::minimumFontSize;
    if (cellFonts(smallest).cellHeight() > flank.height())
        return page;
    for (const TickerGrid::CellParts parts : {TickerGrid::CellParts::All, TickerGrid::CellParts::SymbolAndValue}) {
        for (const bool shortNames : {false, true}) {
            const TickerGrid::GridFit one{{1, 1, 1, smallest}, parts, shortNames};
            const TickerGrid::FieldWidths columns = one.columns(measure(smallest));
            if (pageWidth(columns, 1) <= room + 1e-9)
                return {one, columns, smallest, true};
        }
    }
    return page;
}

TickerStrip::Page TickerStrip::lanePage(const LanePageFor &pageFor, QSizeF flank, std::optional<QSizeF> partner)
{
    Page page = pageFor(flank);
    // Flanks of two sizes: a page shared for the smaller flank would cost the larger one cells,
    // fields or size that it shows alone, so each lays out for itself. The smaller flank takes
    // the larger one's page where it holds that page whole and the page shows it no fewer
    // cells, fields or points than its own: the grid's estimate is cautious by a point or two,
    // so a flank a little narrower would otherwise come out a size smaller.
    if (m_laneCount > 1 && partner && partner->width() >= flank.width() && partner->height() >= flank.height() &&
        *partner != flank) {
        const Page larger = pageFor(*partner);
        if (holds(larger, flank, page))
            page = larger;
    }
    return page;
}

bool TickerStrip::showsReading(const Page &page)
{
    return page.fits && page.columns.showsValue() && page.fontSize >= TickerGrid::minimumFontSize;
}

bool TickerStrip::holds(const Page &page, QSizeF flank, const Page &own)
{
    // A page's columns are those of its cell parts.
    const auto fields = [](const Page &p) { return int(p.columns.showsValue()) + int(p.columns.showsSecondary()); };
    const auto pageHeight = [this](const Page &p) {
        const QSizeF cell(p.columns.cellWidth(), cellFonts(p.fontSize).cellHeight());
        return TickerGrid::gridSize(cell, p.fit.choice.columns, p.fit.choice.rows).height();
    };
    const double room = contentWidth(flank.width());
    const bool whole = page.fits && pageWidth(page.columns, page.fit.choice.columns) <= room + 1e-9 &&
        pageHeight(page) <= std::max(flank.height(), pageHeight(own)) + 1e-9;
    if (!whole)
        return false;
    if (!own.fits)
        return true;
    return page.fit.choice.shown >= own.fit.choice.shown && fields(page) >= fields(own) &&
        (own.fit.shortNames || !page.fit.shortNames) && page.fontSize >= own.fontSize;
}

double TickerStrip::contentWidth(double flankWidth) const
{
    return flankWidth - m_notchInset - m_outerInset;
}

TickerCellFonts TickerStrip::cellFonts(double size)
{
    // Every update lays the strip out again; fonts looked up then would be looked up, and their
    // texts measured, afresh each second.
    const TickerFont face = AppFont::chosen();
    if (face != m_keptFontsFace) {
        m_keptFonts.clear();
        m_keptFontsFace = face;
    }
    for (const TickerCellFonts &fonts : std::as_const(m_keptFonts)) {
        if (fonts.fontSize() == size)
            return fonts;
    }
    // A few sizes are in use at a time; more means the flank changed size.
    constexpr qsizetype kept = 8;
    if (m_keptFonts.size() >= kept)
        m_keptFonts.clear();
    m_keptFonts.append(TickerCellFonts(size));
    return m_keptFonts.constLast();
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
    if (m_settings.mode == TickerDisplayMode::Marquee || !isShown())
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
    return isShown() && m_settings.mode == TickerDisplayMode::Marquee && !m_cells.isEmpty() &&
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
    return TickerGrid::outerAligned(frame, QSizeF(width, frame.height()), layout().notchEdge, m_outerInset);
}

QList<QRectF> TickerStrip::pageCellRects(const QRectF &frame) const
{
    if (m_settings.mode != TickerDisplayMode::Paged || m_cells.isEmpty() || !m_fonts || !m_pageFits)
        return {};
    const TickerPaging::Range page = TickerGrid::pageRange(int(m_cells.size()), m_choice.shown, m_page);
    const QSizeF cell(m_columns.cellWidth(), m_fonts->cellHeight());
    const QRectF grid = TickerGrid::outerAligned(frame, TickerGrid::gridSize(cell, m_choice.columns, m_choice.rows),
                                                 layout().notchEdge, m_outerInset);
    return TickerGrid::cellRects(grid, cell, m_choice.columns, page.size());
}

void TickerStrip::paint(QPainter &painter, const QRectF &frame)
{
    m_frameSkip.forget(); // until the marquee is painted
    if (m_lines.isEmpty())
        paintPlaceholder(painter, frame);
    else if (m_settings.mode == TickerDisplayMode::Paged)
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
    const TickerPaging::Range page = TickerGrid::pageRange(int(m_cells.size()), m_choice.shown, m_page);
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
