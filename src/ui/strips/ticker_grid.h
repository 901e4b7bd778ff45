#pragma once

#include "core/models/ticker_line.h"
#include "ui/components/strip_fonts.h"
#include "ui/strips/strip_component.h"
#include "ui/strips/ticker_paging.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <algorithm>
#include <optional>

// The layout rules of the ticker strip, apart from any painting: which lines a strip shows,
// how many cells a page holds and at what size, which lines a page holds, how wide each
// column of a cell is, and where the cells stand on the flank. All sizes are in points.
namespace TickerGrid {

// Between the three fields of a cell.
inline constexpr double fieldSpacing = 8;
// Between the columns and between the rows of a page.
inline constexpr double columnSpacing = 10;
inline constexpr double rowSpacing = 2;
// The height of a line of text as a multiple of its font size.
inline constexpr double lineHeightFactor = 1.18;
// A page never holds more cells than this, nor more than three columns or three rows.
inline constexpr int maxSlots = 6;
inline constexpr int maxColumns = 3;
inline constexpr int maxRows = 3;
// Below this size a layout does not count; the fallback may go down to the floor.
inline constexpr double minimumFontSize = 8;
inline constexpr double fallbackFontFloor = 6;
// The narrowest content area a strip assumes, however small the flank.
inline constexpr double minimumAvailableWidth = 40;

// Which fields a cell shows. A flank too narrow for whole cells drops the secondary text
// first and the value last; the symbol always stays.
enum class CellParts { All, SymbolAndValue, Symbol };

// The widths of a cell's three columns: symbol, value and secondary text, of which `parts` are
// shown.
struct FieldWidths
{
    double name = 0;
    double value = 0;
    double secondary = 0;
    CellParts parts = CellParts::All;
    // The widest reading that takes the value's place once the secondary column goes (that of a
    // cell whose value is only a tag, see readingForValue()); 0 without such cells.
    double readingAsValue = 0;
    // The symbol column with long names shortened: the widest symbol within the narrower of the
    // value and secondary columns. Unmeasured, that narrower column itself.
    std::optional<double> shortName{};
    // The widest tag, which the value column holds only beside the secondary column: a weather
    // cell's "TEMP", a social cell's noun, which has no more room than a ticker's price and is
    // elided beyond it. 0 without such cells.
    double tag = 0;

    bool showsValue() const { return parts != CellParts::Symbol; }
    bool showsSecondary() const { return parts == CellParts::All; }
    // The value column as shown: beside the secondary column it also holds the tags, without it
    // the readings that stand in a tag's place.
    double valueColumn() const;
    // The value column beside the secondary column: values and tags.
    double valueBesideSecondary() const { return std::max(value, tag); }
    // The columns shown.
    double sum() const;
    // The gaps between the columns shown.
    double gaps() const;
    // The whole cell: the columns shown and the gaps between them.
    double cellWidth() const { return sum() + gaps(); }
    // These widths with only `shown` of the fields.
    FieldWidths only(CellParts shown) const;
    // These widths with the symbol's column no wider than `shortName`: a longer symbol is elided
    // to it, and a list of common symbols with one long name costs only that name its length.
    FieldWidths withShortNames() const;

    friend bool operator==(const FieldWidths &, const FieldWidths &) = default;
};

// What the paged form is chosen from. `reference` holds the column widths of the strip's
// lines measured at referenceFontSize(height).
struct GridRequest
{
    double height = 0;
    double width = 0;
    double notchInset = 0;
    double outerInset = 0;
    qint64 compactCount = 2; // the compact-count setting: the most cells a page may hold
    int lineCount = 0; // the lines this strip shows
    FieldWidths reference;
};

// A page: `rows` rows of `columns` cells, of which the first `shown` are used, at `fontSize`.
struct GridChoice
{
    int columns = 1;
    int rows = 1;
    int shown = 1;
    double fontSize = fallbackFontFloor;

    friend bool operator==(const GridChoice &, const GridChoice &) = default;
};

// The width left for content between the notch inset and the outer inset, at least 40.
double availableWidth(double width, double notchInset, double outerInset);

// The size at which a strip of this height measures its columns: half its height, within 13
// to 24.
double referenceFontSize(double height);

// How many cells a page may hold: the compact count (at least 1), no more than there are lines
// and no more than six; 1 when there are no lines.
int slotCount(qint64 compactCount, int lineCount);

// The page layout that shows the most cells at a readable size: every column count from 1 to
// 3 is tried; a layout counts when its text is at least 8 pt, and among those the one showing
// more cells wins, then the larger text, then more rows. When none counts, one cell at the
// largest size that fits, but never below 6 pt. Sizes are whole or half points.
GridChoice chooseGrid(const GridRequest &request);

// Whether the page of `choice` fits the flank of `request` whole at its size: its cells, at
// the columns of `request.reference` scaled to that size, side by side in the usable width.
bool pageFits(const GridRequest &request, const GridChoice &choice);

// A page layout, the fields its cells show and whether their symbols are shortened.
struct GridFit
{
    GridChoice choice;
    CellParts parts = CellParts::All;
    bool shortNames = false;

    // The columns the cells are drawn with, from the columns measured at the cells' size.
    FieldWidths columns(const FieldWidths &measured) const;

    friend bool operator==(const GridFit &, const GridFit &) = default;
};

// The page layout for a flank: chooseGrid() with whole cells wherever a page of every slot fits.
// A symbol and its value are what a cell is for, so what does not fit goes in this order: first
// the length of a symbol wider than its share (withShortNames()), which is elided to it; then
// the secondary text; and only then a cell, one at a time, each smaller page again tried whole
// before its cells lose anything. When one symbol and value still do not fit, one symbol alone
// is shown: whatever goes, the symbol stays.
GridFit fitGrid(const GridRequest &request);

// Pages needed for `lineCount` lines at `shown` per page; at least 1.
int pageCount(int lineCount, int shown);
// The lines on page `page`: pages are balanced (5 lines at 4 per page give 3 and 2), and a page
// index beyond the last shows the last page.
TickerPaging::Range pageRange(int lineCount, int shown, int page);

// The font size of the marquee form: (height − 2) / 2.5, within 11 to 20.
double marqueeFontSize(double height);
// The size of the secondary text beside text of `fontSize`: one point smaller, at least 7.
double secondaryFontSize(double fontSize);

// What a cell shows in its value column once the secondary column goes: the reading of a cell
// whose value is only a tag (a weather cell's "TEMP", its reading beside it), as the tag alone
// would say nothing. None for every other cell, which keeps its value (a system cell its first
// reading), and for a weather cell before its first reading.
std::optional<QString> readingForValue(const TickerLine &line);

// The texts a line's value and secondary columns must have room for: the widest value a slot
// of its kind can show, then what it shows now, so that columns do not jump as values change.
QStringList valueCandidates(const TickerLine &line);
QStringList secondaryCandidates(const TickerLine &line);

// The widths of the three columns for `lines` at `fontSize`, measured in the fonts the cells
// are drawn with: the widest candidate of any line, or 0 without lines; the widest tag; and the
// width of the readings that may take a value's place, in the value's font, and of the short
// symbol column. A tag and a reading count only in the form that shows them.
FieldWidths cellFieldWidths(const QList<TickerLine> &lines, double fontSize);
// The same, measured in fonts the caller keeps: the symbol's, the value's and the secondary
// text's, as a cell at that size draws them.
FieldWidths cellFieldWidths(const QList<TickerLine> &lines, const StripFont &name, const StripFont &value,
                            const StripFont &secondary);

// The size of a page of `rows` × `columns` cells of `cell` size.
QSizeF gridSize(QSizeF cell, int columns, int rows);
// Where content of `size` stands on a flank whose rectangle is `frame`: against the outer edge,
// `outerInset` in from it, centred vertically.
QRectF outerAligned(const QRectF &frame, QSizeF size, NotchEdge notchEdge, double outerInset);
// The rectangles of the first `count` cells of a grid at `grid` with `columns` columns, row by
// row.
QList<QRectF> cellRects(const QRectF &grid, QSizeF cell, int columns, int count);

} // namespace TickerGrid
