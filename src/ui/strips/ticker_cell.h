#pragma once

#include "core/models/ticker_line.h"
#include "ui/components/strip_fonts.h"
#include "ui/strips/ticker_grid.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// The three fonts of a cell at one size: the symbol semibold, the value medium with tabular
// digits, the secondary text one point smaller, semibold, tabular.
class TickerCellFonts
{
public:
    explicit TickerCellFonts(double fontSize);

    double fontSize() const { return m_size; }
    const StripFont &name() const { return m_name; }
    const StripFont &value() const { return m_value; }
    const StripFont &secondary() const { return m_secondary; }
    // The height of a cell: the tallest of the three lines.
    double cellHeight() const;

private:
    double m_size;
    StripFont m_name;
    StripFont m_value;
    StripFont m_secondary;
};

// The cell fonts of the few sizes in use lately, in the typeface chosen now. Every update lays
// the strips out again: fonts looked up then would be looked up, and their texts measured,
// afresh each second.
class TickerFontCache
{
public:
    TickerCellFonts at(double fontSize);

private:
    QList<TickerCellFonts> m_fonts;
    TickerFont m_face = TickerFont::Rounded;
};

// Everything a cell's picture depends on: its texts, colours, size, typeface and column
// widths. Two equal contents draw the same pixels.
struct TickerCellContent
{
    QString symbol;
    QString value;
    std::optional<QString> secondary;
    QColor valueColor;
    QColor secondaryColor;
    double fontSize = 0;
    TickerFont face = TickerFont::Rounded;
    // The page's common column widths; none in the marquee, where every cell takes its own.
    std::optional<TickerGrid::FieldWidths> columns;
    bool stale = false;

    // The cell of `line` in the typeface chosen now. With columns that leave out the secondary
    // text, a cell whose value is only a tag shows its reading as its value.
    static TickerCellContent of(const TickerLine &line, double fontSize,
                                std::optional<TickerGrid::FieldWidths> columns = std::nullopt);
    // The same in `face`, for the cells of a whole strip: the chosen typeface is read once.
    static TickerCellContent of(const TickerLine &line, double fontSize, std::optional<TickerGrid::FieldWidths> columns,
                                TickerFont face);

    friend bool operator==(const TickerCellContent &, const TickerCellContent &) = default;
};

namespace TickerCell {

// A stale line is drawn at this opacity.
inline constexpr double staleOpacity = 0.45;

// The cell's size in `fonts` (which must be at the content's size): with fixed columns their sum
// and the two gaps; otherwise the fields' own widths, the secondary field and its gap only when
// there is a secondary text.
QSizeF size(const TickerCellContent &content, const TickerCellFonts &fonts);

// `text` in `font` cut to `width` with an ellipsis at its end, and no space before the ellipsis;
// `text` itself when it fits.
QString elided(const StripFont &font, const QString &text, double width);

// Draws the cell's fields with its top-left corner at `origin`, each field right-aligned in its
// column and centred vertically, at full opacity; a symbol or a value wider than a fixed column
// is elided.
void draw(QPainter &painter, QPointF origin, const TickerCellContent &content, const TickerCellFonts &fonts);

} // namespace TickerCell

// The pictures of a strip's cells, one slot per cell index, each a small pixmap at the display's
// scale that is drawn again only when its content or the scale changes. A frame of a scrolling row
// then costs one pixmap blit per visible cell.
class TickerCellCache
{
public:
    // Keeps the first `count` slots.
    void resize(qsizetype count);
    void clear() { m_slots.clear(); }

    // Draws cell `index` with its top-left corner at `origin`, snapped to device pixels, at the
    // opacity of its staleness. `fonts` must be at the content's size.
    void paint(QPainter &painter, qsizetype index, const TickerCellContent &content, const TickerCellFonts &fonts,
               QPointF origin);

    // How many pictures have been drawn since this cache was made.
    qsizetype renderCount() const { return m_renders; }

private:
    struct Slot
    {
        TickerCellContent content;
        double scale = 0;
        bool drawn = false;
        QPixmap picture; // null for a cell without any area
    };

    QList<Slot> m_slots;
    qsizetype m_renders = 0;
};
