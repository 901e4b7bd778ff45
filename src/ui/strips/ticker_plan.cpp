#include "ui/strips/ticker_plan.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace TickerPlan {

namespace {

// Widths and sizes compared with what they must fit in: a sum of fractions may come out a hair
// over what it equals.
constexpr double tolerance = 1e-9;

// Pages are drawn at whole points from the smallest size up to the largest, and measured at a
// reference size beside: every size a flank of any width may take.
constexpr qsizetype keptSizes = 32;

// The width of a page of `columns` cells with these column widths.
double pageWidth(const TickerGrid::FieldWidths &widths, int columns)
{
    return TickerGrid::gridSize(QSizeF(widths.cellWidth(), 0), columns, 1).width();
}

// One plan's layouts of its lines: each size's measurements, and each flank's page, are made once.
class Planner
{
public:
    Planner(const QList<TickerLine> &lines, const Settings &settings, Measures &measures)
        : m_settings(settings)
        , m_measures(measures)
        , m_total(int(std::min<qsizetype>(lines.size(), std::numeric_limits<int>::max())))
    {
        m_measures.measure(lines);
    }

    int total() const { return m_total; }

    // The flank of `size` holding every line, laid out as beside news.
    Flank alone(QSizeF size)
    {
        Flank flank = laidOut(size);
        flank.share = {0, m_total};
        if (flank.form == TickerDisplayMode::Paged)
            flank.page = pageFor(m_total, size);
        return flank;
    }

    // How many of the lines that `flank` holds it shows with their readings on a flank of `size`.
    int shown(const Flank &flank, QSizeF size)
    {
        if (flank.form == TickerDisplayMode::Paged)
            return showsPage(flank.page, size, flank.share.size()) ? flank.share.size() : 0;
        int count = 0;
        for (int index = flank.share.start; index < flank.share.end; ++index)
            count += int(showsInMarquee(index, size));
        return count;
    }

    // The two lanes of the lines on the flanks of `left` and `right` size, each of which shows
    // readings laid out alone: none where a lane would hold a line its flank does not show whole
    // though the other flank would, or where a flank would show none of its lane.
    std::optional<std::array<Flank, 2>> lanes(QSizeF left, QSizeF right)
    {
        const std::array<QSizeF, 2> sizes{left, right};
        std::array<Flank, 2> flanks{laidOut(left), laidOut(right)};
        for (int lane = 0; lane < 2; ++lane)
            flanks[lane].share = TickerPaging::laneRange(m_total, lane, 2);
        if (m_settings.mode == TickerDisplayMode::Paged) {
            // Lanes side by side read as one strip: both page the longer lane's count, so that
            // two flanks of one size lay out alike.
            const int count = flanks[0].share.size();
            flanks[0].page = lanePage(count, left, right);
            flanks[1].page = lanePage(count, right, left);
        } else {
            for (int index = 0; index < m_total; ++index) {
                const int lane = flanks[0].share.contains(index) ? 0 : 1;
                if (!showsInMarquee(index, sizes[lane]) && showsInMarquee(index, sizes[1 - lane]))
                    return std::nullopt;
            }
        }
        for (int lane = 0; lane < 2; ++lane) {
            if (shown(flanks[lane], sizes[lane]) == 0)
                return std::nullopt;
        }
        return flanks;
    }

private:
    // A flank of `size` in the form of the settings, its page yet to be chosen.
    Flank laidOut(QSizeF size) const
    {
        Flank flank;
        flank.form = m_settings.mode;
        if (flank.form == TickerDisplayMode::Marquee) {
            flank.marqueeFontSize = TickerGrid::marqueeFontSize(size.height());
            flank.marqueeWidth = marqueeWidth(size);
        }
        return flank;
    }

    // The columns of every line at `size`: lanes side by side measure the lines of both, so that
    // their columns agree.
    TickerGrid::FieldWidths columnsAt(double size) { return m_measures.columns(size); }
    double cellHeight(double size) { return m_measures.cellHeight(size); }

    // Whether line `index`'s marquee cell shows whole on a flank of `size`: no wider than the
    // window the flank shows. Its height, like a page's rows, follows from the strip's height.
    bool showsInMarquee(int index, QSizeF size)
    {
        const double fontSize = TickerGrid::marqueeFontSize(size.height());
        return m_measures.marqueeWidths(fontSize).at(index) <= marqueeWidth(size) + tolerance;
    }

    // Whether `page`, holding `count` lines, shows a whole cell with its value: one standing
    // between the flank's insets (pageCellRects() places none elsewhere).
    bool showsPage(const Page &page, QSizeF size, int count)
    {
        if (!page.columns.showsValue())
            return false;
        const int first = TickerGrid::pageRange(count, page.fit.choice.shown, 0).size();
        return !pageCellRects(page, cellHeight(page.fontSize), QRectF(QPointF(0, 0), size), NotchEdge::Trailing, first)
                    .isEmpty();
    }

    // The page of `count` lines on a flank of `size`, laid out once.
    Page pageFor(int count, QSizeF size)
    {
        for (const auto &[laid, page] : std::as_const(m_pages)) {
            if (laid.first == count && laid.second == size)
                return page;
        }
        return m_pages.emplace_back(std::pair(count, size), layPage(count, size)).second;
    }

    Page layPage(int count, QSizeF size)
    {
        const TickerGrid::FieldWidths reference = columnsAt(TickerGrid::referenceFontSize(size.height()));
        const TickerGrid::GridFit fit = TickerGrid::fitGrid(
            {size.height(), size.width(), notchInset, outerInset, m_settings.compactCount, count, reference});
        // Text is drawn at whole pixel sizes, so a half-point choice would be drawn half a pixel
        // larger than the layout allowed for: take the whole size below it, and smaller still
        // while the measured page is wider than the room between the insets. That room may be
        // narrower than the grid assumes (a flank narrower than its insets): a page that does not
        // fit it even at the smallest size is not drawn, as a cell cut at the flank's edge would be.
        const double room = contentWidth(size.width());
        Page page{fit, {}, std::max(std::floor(fit.choice.fontSize), 1.0), false};
        page.columns = fit.columns(columnsAt(page.fontSize));
        while (page.fontSize > TickerGrid::fallbackFontFloor && pageWidth(page.columns, fit.choice.columns) > room) {
            page.fontSize -= 1;
            page.columns = fit.columns(columnsAt(page.fontSize));
        }
        page.fits = pageWidth(page.columns, fit.choice.columns) <= room + tolerance;
        if (page.fits && page.fontSize >= TickerGrid::minimumFontSize && page.columns.showsValue())
            return page;
        // The grid's estimate scales columns measured at another size and keeps a few points
        // spare: on a flank with room for little more than one cell it may miss a cell that fits,
        // measured, at the smallest size that counts. Such a cell, in the first form that fits,
        // is the page.
        const double smallest = TickerGrid::minimumFontSize;
        if (cellHeight(smallest) > size.height())
            return page;
        for (const TickerGrid::CellParts parts : {TickerGrid::CellParts::All, TickerGrid::CellParts::SymbolAndValue}) {
            for (const bool shortNames : {false, true}) {
                const TickerGrid::GridFit one{{1, 1, 1, smallest}, parts, shortNames};
                const TickerGrid::FieldWidths columns = one.columns(columnsAt(smallest));
                if (pageWidth(columns, 1) <= room + tolerance)
                    return {one, columns, smallest, true};
            }
        }
        return page;
    }

    // The page of a lane of `count` lines on a flank of `size` beside a partner flank.
    Page lanePage(int count, QSizeF size, QSizeF partner)
    {
        Page page = pageFor(count, size);
        // Flanks of two sizes: a page shared for the smaller flank would cost the larger one
        // cells, fields or size that it shows alone, so each lays out for itself. The smaller
        // flank takes the larger one's page where it holds that page whole and the page shows it
        // no fewer cells, fields or points than its own: the grid's estimate is cautious by a
        // point or two, so a flank a little narrower would otherwise come out a size smaller.
        if (partner.width() >= size.width() && partner.height() >= size.height() && partner != size) {
            const Page larger = pageFor(count, partner);
            if (holds(larger, size, page))
                page = larger;
        }
        return page;
    }

    // Whether a flank of `size` holds `page` whole and the page shows it no fewer cells, fields
    // or points than `own`, its own page.
    bool holds(const Page &page, QSizeF size, const Page &own)
    {
        // A page's columns are those of its cell parts.
        const auto fields = [](const Page &p) { return int(p.columns.showsValue()) + int(p.columns.showsSecondary()); };
        const auto pageHeight = [this](const Page &p) {
            const QSizeF cell(p.columns.cellWidth(), cellHeight(p.fontSize));
            return TickerGrid::gridSize(cell, p.fit.choice.columns, p.fit.choice.rows).height();
        };
        const bool whole = page.fits &&
            pageWidth(page.columns, page.fit.choice.columns) <= contentWidth(size.width()) + tolerance &&
            pageHeight(page) <= std::max(size.height(), pageHeight(own)) + tolerance;
        if (!whole)
            return false;
        if (!own.fits)
            return true;
        return page.fit.choice.shown >= own.fit.choice.shown && fields(page) >= fields(own) &&
            (own.fit.shortNames || !page.fit.shortNames) && page.fontSize >= own.fontSize;
    }

    const Settings m_settings;
    Measures &m_measures;
    const int m_total;
    // The few pages a plan lays out, kept on the stack: every update plans again.
    QVarLengthArray<std::pair<std::pair<int, QSizeF>, Page>, 4> m_pages;
};

} // namespace

void Measures::measure(const QList<TickerLine> &lines)
{
    // The same list again is found equal at once, without comparing its lines.
    const TickerFont face = AppFont::chosen();
    if (lines == m_lines && face == m_face)
        return;
    if (face != m_face)
        m_heights.clear();
    m_lines = lines;
    m_face = face;
    m_columns.clear();
    m_marquee.clear();
}

double Measures::cellHeight(double size)
{
    for (const auto &[measured, height] : std::as_const(m_heights)) {
        if (measured == size)
            return height;
    }
    if (m_heights.size() >= keptSizes)
        m_heights.clear();
    return m_heights.emplace_back(size, m_fonts.at(size).cellHeight()).second;
}

TickerGrid::FieldWidths Measures::columns(double size)
{
    for (const auto &[measured, widths] : std::as_const(m_columns)) {
        if (measured == size)
            return widths;
    }
    if (m_columns.size() >= keptSizes)
        m_columns.clear();
    const TickerCellFonts fonts = m_fonts.at(size);
    return m_columns
        .emplace_back(size, TickerGrid::cellFieldWidths(m_lines, fonts.name(), fonts.value(), fonts.secondary()))
        .second;
}

const QList<double> &Measures::marqueeWidths(double size)
{
    for (const auto &[measured, widths] : std::as_const(m_marquee)) {
        if (measured == size)
            return widths;
    }
    if (m_marquee.size() >= 4)
        m_marquee.clear();
    const TickerCellFonts fonts = m_fonts.at(size);
    QList<double> widths;
    widths.reserve(m_lines.size());
    for (const TickerLine &line : std::as_const(m_lines))
        widths.append(marqueeCellWidth(TickerCellContent::of(line, size, std::nullopt, m_face), fonts));
    return m_marquee.emplace_back(size, std::move(widths)).second;
}

Settings Settings::read()
{
    using namespace SettingsKeys;
    return {Prefs::value(fennerwhiskCompactTickerCount()), Prefs::value(fennerwhiskTickerDisplayMode())};
}

QList<Flank> plan(const QList<TickerLine> &lines, const QList<QSizeF> &flanks, const Settings &settings,
                  Measures &measures)
{
    Planner planner(lines, settings, measures);
    QList<Flank> result;
    if (lines.isEmpty()) {
        // Nothing to lay out: every flank shows its placeholder.
        for (qsizetype i = 0; i < flanks.size(); ++i)
            result.append(Flank{{}, settings.mode, {}, 0, 0});
        return result;
    }
    for (const QSizeF &size : flanks)
        result.append(planner.alone(size));
    if (flanks.size() != 2)
        return result;

    const QSizeF left = flanks[0];
    const QSizeF right = flanks[1];
    const int shownLeft = planner.shown(result[0], left);
    const int shownRight = planner.shown(result[1], right);
    if (shownLeft > 0 && shownRight > 0 && planner.total() > 1) {
        if (const std::optional<std::array<Flank, 2>> lanes = planner.lanes(left, right))
            return {(*lanes)[0], (*lanes)[1]};
    }
    // One flank holds every line, as beside news: the one that shows more of them; of two that
    // show as many, the wider, and of two alike the left. Where neither shows a reading, neither
    // holds a line.
    const bool leftHolds = shownLeft > shownRight || (shownLeft == shownRight && left.width() >= right.width());
    if (shownLeft == 0 && shownRight == 0) {
        result[0].share = {};
        result[1].share = {};
    } else {
        result[leftHolds ? 1 : 0].share = {};
    }
    return result;
}

double contentWidth(double width)
{
    return width - notchInset - outerInset;
}

double marqueeWidth(QSizeF flank)
{
    const double window = TickerGrid::availableWidth(flank.width(), notchInset, outerInset);
    return std::min(window, std::max(flank.width() - outerInset, 0.0));
}

double marqueeCellWidth(const TickerCellContent &content, const TickerCellFonts &fonts)
{
    return std::ceil(TickerCell::size(content, fonts).width());
}

QList<QRectF> pageCellRects(const Page &page, double cellHeight, const QRectF &frame, NotchEdge notchEdge, int count)
{
    if (!page.fits || count <= 0)
        return {};
    const TickerGrid::GridChoice &choice = page.fit.choice;
    const QSizeF cell(page.columns.cellWidth(), cellHeight);
    const QRectF grid =
        TickerGrid::outerAligned(frame, TickerGrid::gridSize(cell, choice.columns, choice.rows), notchEdge, outerInset);
    return TickerGrid::cellRects(grid, cell, choice.columns, count);
}

} // namespace TickerPlan
