#include "ui/strips/ticker_cell.h"

#include "ui/components/paint_scale.h"
#include "ui/components/ticker_colors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The left end of the baseline that centres a line of `font` in a cell `cellHeight` high.
double baseline(const StripFont &font, double cellHeight)
{
    const QFontMetricsF &metrics = font.metrics();
    return (cellHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}

struct Columns
{
    double name = 0;
    double value = 0;
    double secondary = 0;
    bool hasValue = true;
    bool hasSecondary = false;
};

Columns columnsOf(const TickerCellContent &content, const TickerCellFonts &fonts)
{
    if (content.columns)
        return {content.columns->name, content.columns->valueColumn(), content.columns->secondary,
                content.columns->showsValue(), content.columns->showsSecondary()};
    Columns columns{fonts.name().width(content.symbol), fonts.value().width(content.value), 0, true,
                    content.secondary.has_value()};
    if (content.secondary)
        columns.secondary = fonts.secondary().width(*content.secondary);
    return columns;
}

} // namespace

TickerCellFonts::TickerCellFonts(double fontSize)
    : m_size(fontSize)
    , m_name(AppFont::font(fontSize, QFont::DemiBold, false))
    , m_value(AppFont::font(fontSize, QFont::Medium, true))
    , m_secondary(AppFont::font(TickerGrid::secondaryFontSize(fontSize), QFont::DemiBold, true))
{ }

double TickerCellFonts::cellHeight() const
{
    return std::max({m_name.metrics().height(), m_value.metrics().height(), m_secondary.metrics().height()});
}

TickerCellFonts TickerFontCache::at(double fontSize)
{
    const TickerFont face = AppFont::chosen();
    if (face != m_face) {
        m_fonts.clear();
        m_face = face;
    }
    for (const TickerCellFonts &fonts : std::as_const(m_fonts)) {
        if (fonts.fontSize() == fontSize)
            return fonts;
    }
    // Cells are drawn at whole points, from the smallest size to the largest: a flank that changes
    // size may come to any of them, and a strip's plan measures a few beside.
    constexpr qsizetype kept = 32;
    if (m_fonts.size() >= kept)
        m_fonts.clear();
    m_fonts.append(TickerCellFonts(fontSize));
    return m_fonts.constLast();
}

TickerCellContent TickerCellContent::of(const TickerLine &line, double fontSize,
                                        std::optional<TickerGrid::FieldWidths> columns)
{
    return of(line, fontSize, columns, AppFont::chosen());
}

TickerCellContent TickerCellContent::of(const TickerLine &line, double fontSize,
                                        std::optional<TickerGrid::FieldWidths> columns, TickerFont face)
{
    // A ticker without a change has nothing to say there; a lone percent sign would read as one.
    TickerCellContent content{line.symbol(),
                              line.valueText(),
                              line.hasChange() ? line.secondaryText() : std::nullopt,
                              TickerColors::valueColor(line),
                              TickerColors::secondaryColor(line),
                              fontSize,
                              face,
                              columns,
                              line.isStale()};
    // A page without the secondary column would leave a weather cell its tag alone: its reading
    // takes the value's place, in the reading's colour.
    if (columns && columns->showsValue() && !columns->showsSecondary()) {
        if (std::optional<QString> reading = TickerGrid::readingForValue(line)) {
            content.value = std::move(*reading);
            content.valueColor = content.secondaryColor;
            content.secondary.reset();
        }
    }
    return content;
}

namespace TickerCell {

QString elided(const StripFont &font, const QString &text, double width)
{
    QString shown = font.metrics().elidedText(text, Qt::ElideRight, width);
    // "PARIS …" reads as a word and a stray mark: the ellipsis follows the last letter kept.
    static const QChar ellipsis(0x2026);
    if (shown != text && shown.endsWith(ellipsis)) {
        qsizetype kept = shown.size() - 1;
        while (kept > 0 && shown.at(kept - 1).isSpace())
            --kept;
        if (kept < shown.size() - 1)
            shown = shown.left(kept) + ellipsis;
    }
    return shown;
}

QSizeF size(const TickerCellContent &content, const TickerCellFonts &fonts)
{
    const Columns columns = columnsOf(content, fonts);
    double width = columns.name;
    if (columns.hasValue)
        width += TickerGrid::fieldSpacing + columns.value;
    if (columns.hasSecondary)
        width += TickerGrid::fieldSpacing + columns.secondary;
    return {width, fonts.cellHeight()};
}

void draw(QPainter &painter, QPointF origin, const TickerCellContent &content, const TickerCellFonts &fonts)
{
    const Columns columns = columnsOf(content, fonts);
    const double height = fonts.cellHeight();
    // Each field stands against the right edge of its column, like right-aligned table cells.
    const auto field = [&](const StripFont &font, const QString &text, const QColor &color, double left, double width) {
        painter.setPen(color);
        font.draw(painter, QPointF(origin.x() + left + width - font.width(text), origin.y() + baseline(font, height)),
                  text);
    };
    // A page's fixed column may be narrower than a long symbol, or than a social slot's noun
    // (whatever the server calls what it counts): the text's beginning shows, elided.
    const auto fitted = [&](const StripFont &font, const QString &text, double width) {
        return content.columns && font.width(text) > width ? elided(font, text, width) : text;
    };
    double left = 0;
    field(fonts.name(), fitted(fonts.name(), content.symbol, columns.name), Qt::white, left, columns.name);
    if (!columns.hasValue)
        return;
    left += columns.name + TickerGrid::fieldSpacing;
    field(fonts.value(), fitted(fonts.value(), content.value, columns.value), content.valueColor, left, columns.value);
    left += columns.value + TickerGrid::fieldSpacing;
    // Without a secondary text a fixed column stays empty, keeping the page's columns aligned.
    if (content.secondary && columns.hasSecondary)
        field(fonts.secondary(), *content.secondary, content.secondaryColor, left, columns.secondary);
}

} // namespace TickerCell

void TickerCellCache::resize(qsizetype count)
{
    m_slots.resize(std::max<qsizetype>(count, 0));
}

void TickerCellCache::paint(QPainter &painter, qsizetype index, const TickerCellContent &content,
                            const TickerCellFonts &fonts, QPointF origin)
{
    if (index < 0)
        return;
    if (index >= m_slots.size())
        m_slots.resize(index + 1);
    const double scale = PaintScale::of(painter);
    Slot &slot = m_slots[index];
    if (!slot.drawn || slot.scale != scale || !(slot.content == content)) {
        const QSizeF logical = TickerCell::size(content, fonts);
        const QSize pixels(int(std::ceil(logical.width() * scale)), int(std::ceil(logical.height() * scale)));
        slot.content = content;
        slot.scale = scale;
        slot.picture = QPixmap();
        slot.drawn = true;
        if (pixels.width() > 0 && pixels.height() > 0) {
            QPixmap picture(pixels);
            picture.setDevicePixelRatio(scale);
            picture.fill(Qt::transparent);
            QPainter cell(&picture);
            cell.setRenderHint(QPainter::TextAntialiasing);
            TickerCell::draw(cell, QPointF(0, 0), content, fonts);
            cell.end();
            slot.picture = std::move(picture);
        }
        ++m_renders;
    }
    if (slot.picture.isNull())
        return;
    // Whole device pixels: a pixmap drawn between them would be resampled and blur.
    const QPointF snapped(std::round(origin.x() * scale) / scale, std::round(origin.y() * scale) / scale);
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * (content.stale ? TickerCell::staleOpacity : 1.0));
    painter.drawPixmap(snapped, slot.picture);
    painter.setOpacity(opacity);
}
