#pragma once

#include "core/models/display_options.h"
#include "core/models/ticker_line.h"
#include "ui/strips/strip_component.h"
#include "ui/strips/ticker_cell.h"
#include "ui/strips/ticker_grid.h"
#include "ui/strips/ticker_paging.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

// Which of the engine's lines each ticker flank of a strip row holds, and how it lays them out:
// one plan for a lone flank beside news or for the two flanks side by side, made once a layout.
// Each flank draws the part it is handed.
//
// A flank shows a line's reading where what it draws holds the line's cell whole, with its
// value, at the size it draws it (the small sizes of a crowded flank included). In the paged
// form every cell of a page has the page's columns, so a page standing whole between the
// flank's insets, with the value's column, shows every line it holds. In the marquee form each
// cell has its own width and shows whole where it is no wider than the window the flank shows.
//
// Two flanks that both show readings split the lines into two lanes, each holding half of them;
// flanks of one size then lay out alike, and a narrower flank takes the wider one's page where it
// holds that whole. Where one of them shows more of the lines than such a split would, it holds
// every line, laid out as beside news, and the other holds none; where neither shows a reading,
// neither holds a line. Every line is held by one flank at most.
namespace TickerPlan {

// The room kept free beside the notch and the padding on the outer edge of a ticker flank.
inline constexpr double notchInset = 22;
inline constexpr double outerInset = 14;

// What the layout follows besides the flanks' sizes and the lines.
struct Settings
{
    qint64 compactCount = 2; // the most cells a page may hold
    TickerDisplayMode mode = TickerDisplayMode::Paged;

    // As stored now.
    static Settings read();

    friend bool operator==(const Settings &, const Settings &) = default;
};

// A paged layout: the page, the columns its cells are drawn with at the size they are drawn, and
// whether the page fits between the flank's insets.
struct Page
{
    TickerGrid::GridFit fit;
    TickerGrid::FieldWidths columns;
    double fontSize = 0;
    bool fits = false;

    friend bool operator==(const Page &, const Page &) = default;
};

// What one flank draws.
struct Flank
{
    // The lines it holds, of those planned.
    TickerPaging::Range share;
    TickerDisplayMode form = TickerDisplayMode::Paged;
    // The paged form's page.
    Page page;
    // The marquee form's cell size, and the width of its window.
    double marqueeFontSize = 0;
    double marqueeWidth = 0;

    friend bool operator==(const Flank &, const Flank &) = default;
};

// What plans measure of their lines, kept for the next plan of the same lines in the same
// typeface: a layout that changes again and again (a slider dragged, the panel opening) measures
// nothing again, and the engine's lines change far less often than the layout is asked for.
class Measures
{
public:
    // Measures `lines` from now on, in the typeface chosen now; what was measured of the same
    // lines in that typeface stays.
    void measure(const QList<TickerLine> &lines);
    const QList<TickerLine> &lines() const { return m_lines; }
    TickerFont face() const { return m_face; }

    // The cell fonts at `size`, and the height of a cell in them.
    TickerCellFonts fonts(double size) { return m_fonts.at(size); }
    double cellHeight(double size);
    // The page columns of the lines at `size` (TickerGrid::cellFieldWidths).
    TickerGrid::FieldWidths columns(double size);
    // The room each line takes in a marquee of cells at `size`.
    const QList<double> &marqueeWidths(double size);

private:
    TickerFontCache m_fonts;
    QList<TickerLine> m_lines;
    TickerFont m_face = TickerFont::Rounded;
    QList<std::pair<double, double>> m_heights;
    QList<std::pair<double, TickerGrid::FieldWidths>> m_columns;
    QList<std::pair<double, QList<double>>> m_marquee;
};

// The plan for `flanks`, the sizes of one flank or of the left and the right flank, holding
// `lines`; one part for each flank, in their order.
QList<Flank> plan(const QList<TickerLine> &lines, const QList<QSizeF> &flanks, const Settings &settings,
                  Measures &measures);

// The room between the insets of a flank `width` wide; less than nothing on a flank narrower
// than its insets.
double contentWidth(double width);

// The marquee's window on a flank of `size`: the room between the insets, at least 40 points, as
// far as the flank shows it (a narrow flank's outline cuts what lies beyond its edge).
double marqueeWidth(QSizeF flank);

// The room a marquee cell takes in its row: whole points, so that every cell of the row starts on
// a device pixel.
double marqueeCellWidth(const TickerCellContent &content, const TickerCellFonts &fonts);

// Where the first `count` cells of `page` stand, each `cellHeight` high, on a flank whose
// rectangle is `frame`: the grid against the outer edge, centred vertically. None where the page
// does not fit between the insets.
QList<QRectF> pageCellRects(const Page &page, double cellHeight, const QRectF &frame, NotchEdge notchEdge, int count);

} // namespace TickerPlan
