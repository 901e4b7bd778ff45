/*
 * Turns a ticker line into the texts, colours and numbers of one row, lays the parts out for the
 * row's size and paints them. The content is built first and handed to setContent, which stores it
 * and asks for a repaint if it differs. paintEvent then works out the geometry from the current
 * size, content and fonts; no layout is kept, so a resize or new fonts leave nothing stale. A left
 * press and release inside the row ends in clicked, with the symbol of the stored content.
 */
#include "ui/panel/ticker_panel_row.h"

#include "core/engine/engine_format.h"
#include "ui/components/candlestick_chart.h"
#include "ui/components/sparkline.h"
#include "ui/components/ticker_colors.h"
#include "ui/menubar/symbol_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double horizontalPadding = 16;
constexpr double verticalPadding = 8;
constexpr double stackSpacing = 4;
constexpr double headerSpacing = 8;
constexpr double positionSpacing = 10;
constexpr double bandSpacing = 5;
constexpr double priceColumnWidth = 52;
constexpr double glyphSize = 9;
constexpr double glyphPadding = 3;
constexpr double dividerInset = 14;
constexpr double sparkWidth = 1.5;

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

// Leading is left out, so the gap between stacked parts comes from stackSpacing alone.
double lineHeight(const StripFont &font)
{
    return font.metrics().ascent() + font.metrics().descent();
}

// The baseline that centres one line of `font` in a box `height` high starting at `top`.
double centredBaseline(const StripFont &font, double top, double height)
{
    // With an ascent of 12 and a descent of 4, a box 20 high at 8 gives 8 + (20 - 16) / 2 + 12 =
    // 22.
    return top + (height - lineHeight(font)) / 2 + font.metrics().ascent();
}

// Draws `text` from `x` and returns where the next item of a stack spaced `spacing` begins.
double drawRun(QPainter &painter, const StripFont &font, const QColor &color, double x, double baseline,
               const QString &text, double spacing)
{
    painter.setPen(color);
    font.draw(painter, QPointF(x, baseline), text);
    return x + font.width(text) + spacing;
}

} // namespace

TickerPanelRowContent TickerPanelRowContent::of(const TickerLine &line, const QString &timeframe, const QDateTime &now,
                                                const QTimeZone &zone, bool divider)
{
    TickerPanelRowContent content;
    content.symbol = line.symbol();
    content.value = line.valuePrefix() + line.priceText() + line.valueSuffix();
    content.change = line.pctText();
    // A neutral line is grey whichever way it moved.
    content.changeColor = line.colorSemantic() == ColorSemantic::Neutral
        ? white(0.6)
        : (line.isUp() ? TickerColors::systemGreen() : TickerColors::systemRed());
    content.profit = line.pnlText();
    // Without a profit the colour keeps its default, so it cannot make two otherwise equal
    // contents differ.
    if (content.profit)
        content.profitColor = line.pnlIsUp() ? TickerColors::systemGreen() : TickerColors::systemRed();
    if (const std::optional<PositionStats> &stats = line.stats()) {
        content.position = {u"Avg "_s + EngineFormat::formatPrice(stats->avgCost),
                            u"Amt "_s + TickerPanelRules::formatAmount(stats->totalAmount),
                            u"Val $"_s + EngineFormat::formatPrice(stats->value)};
    }
    content.candles = line.candles();
    if (!content.showsCandles()) {
        // Filled only when the sparkline is what the band draws. Behind candles both fields keep
        // their defaults, so new sparkline points alone do not cause a repaint.
        content.spark = line.spark();
        content.sparkColor = line.isUp() ? TickerColors::systemGreen() : TickerColors::systemRed();
    }
    // The price axis spans what the band draws: the candles, or else the sparkline's points.
    // A band that draws nothing yet has no labels: no prices, no times.
    const std::optional<TickerPanelRules::HighLow> range = content.showsCandles()
        ? TickerPanelRules::highLow(content.candles)
        : TickerPanelRules::sparkHighLow(content.spark);
    if (range) {
        content.high = TickerPanelRules::formatHighLow(range->high);
        content.low = TickerPanelRules::formatHighLow(range->low);
        // The count is that of the line's candles even when the sparkline is drawn, so it can be 0
        // or 1 here.
        content.times = TickerPanelRules::timeLabels(line.candles().size(), timeframe, now, zone);
    }
    content.divider = divider;
    return content;
}

TickerPanelRowGeometry TickerPanelRowGeometry::of(const TickerPanelRowContent &content, const TickerPanelFonts &fonts,
                                                  QSizeF size)
{
    const QRectF inner(horizontalPadding, verticalPadding, std::max(0.0, size.width() - 2 * horizontalPadding),
                       std::max(0.0, size.height() - 2 * verticalPadding));
    TickerPanelRowGeometry parts;

    // The tallest of the three fonts sets the height; the profit needs no term of its own, as it
    // is drawn in the font of the change.
    const double headerHeight = std::max({lineHeight(fonts.symbol), lineHeight(fonts.value), lineHeight(fonts.change)});
    parts.header = QRectF(inner.left(), inner.top(), inner.width(), headerHeight);
    double y = parts.header.bottom() + stackSpacing;
    if (!content.position.isEmpty()) {
        parts.position = QRectF(inner.left(), y, inner.width(), lineHeight(fonts.figures));
        y = parts.position->bottom() + stackSpacing;
    }

    // The time labels sit on the bottom edge; the chart band takes whatever is left between.
    const double timesHeight = lineHeight(fonts.times);
    parts.times = QRectF(inner.left(), inner.bottom() - timesHeight, inner.width(), timesHeight);
    // In a row 100 high with a header of 18, no position line and time labels of 12, y is 8 + 18 +
    // 4 = 30, the labels start at 92 - 12 = 80 and the band ends at 76, so it is 46 high. In a row
    // too low for its parts the band shrinks to 0 and never gets a negative height.
    const double bandBottom = std::max(y, parts.times.top() - stackSpacing);
    // A row 300 wide has 268 inside the padding, which leaves 268 - 5 - 52 = 211 for the chart.
    // The price column then runs from 232 to 284, the right edge of the padding.
    const double chartWidth = std::max(0.0, inner.width() - bandSpacing - priceColumnWidth);
    parts.chart = QRectF(inner.left(), y, chartWidth, bandBottom - y);
    parts.priceLabels = QRectF(parts.chart.right() + bandSpacing, y, priceColumnWidth, bandBottom - y);
    parts.expandGlyph =
        QRectF(parts.chart.right() - glyphPadding - glyphSize, parts.chart.top() + glyphPadding, glyphSize, glyphSize);

    // Measured from the whole row, not from the padded area: it takes the last point of the
    // height.
    if (content.divider)
        parts.divider = QRectF(dividerInset, size.height() - 1, std::max(0.0, size.width() - 2 * dividerInset), 1);
    return parts;
}

// The fonts must not be null, since parts() and paintEvent dereference them without a check.
TickerPanelRow::TickerPanelRow(std::shared_ptr<const TickerPanelFonts> fonts, QWidget *parent)
    : QWidget(parent), m_fonts(std::move(fonts))
{
    setCursor(Qt::PointingHandCursor);
}

bool TickerPanelRow::setContent(TickerPanelRowContent content)
{
    if (content == m_content)
        return false;
    m_content = std::move(content);
    update();
    return true;
}

void TickerPanelRow::setFonts(std::shared_ptr<const TickerPanelFonts> fonts)
{
    m_fonts = std::move(fonts);
    update();
}

TickerPanelRowGeometry TickerPanelRow::parts() const
{
    return TickerPanelRowGeometry::of(m_content, *m_fonts, QSizeF(size()));
}

void TickerPanelRow::paintEvent(QPaintEvent *)
{
    const TickerPanelFonts &fonts = *m_fonts;
    const TickerPanelRowGeometry parts = this->parts();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // Has to be drawn before the clip below is set: its inset is 14 against a padding of 16, so
    // the clip would take two points off each end.
    if (parts.divider)
        painter.fillRect(*parts.divider, white(0.08));

    // Text too long for a narrow pane is cut at the padding rather than running over it.
    painter.setClipRect(QRectF(parts.header.left(), 0, parts.header.width(), height()));

    const QRectF header = parts.header;
    double x = header.left();
    // Each run is centred by its own font's metrics, so the different sizes share a middle line
    // and not a baseline. The returned x carries the row on to the next run.
    x = drawRun(painter, fonts.symbol, Qt::white, x, centredBaseline(fonts.symbol, header.top(), header.height()),
                m_content.symbol, headerSpacing);
    x = drawRun(painter, fonts.value, white(0.9), x, centredBaseline(fonts.value, header.top(), header.height()),
                m_content.value, headerSpacing);
    const double changeBaseline = centredBaseline(fonts.change, header.top(), header.height());
    x = drawRun(painter, fonts.change, m_content.changeColor, x, changeBaseline, m_content.change, headerSpacing);
    if (m_content.profit)
        drawRun(painter, fonts.change, m_content.profitColor, x, changeBaseline, *m_content.profit, headerSpacing);

    if (parts.position) {
        double px = parts.position->left();
        const double baseline = centredBaseline(fonts.figures, parts.position->top(), parts.position->height());
        for (const QString &figure : m_content.position)
            px = drawRun(painter, fonts.figures, white(0.5), px, baseline, figure, positionSpacing);
    }

    if (m_content.showsCandles()) {
        CandlestickChart::paint(painter, parts.chart, m_content.candles);
    } else {
        QPen pen(m_content.sparkColor, sparkWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt's default limit is 2; the higher one lets sharp turns of the line keep longer points.
        pen.setMiterLimit(10);
        painter.setPen(pen);
        // drawPath also fills with the current brush, and the sparkline is to be stroked only.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Sparkline::path(m_content.spark, parts.chart));
    }
    // Painted after the chart, because it lies inside the chart's top right corner and would
    // otherwise be covered.
    SymbolIcon::paint(painter, parts.expandGlyph, u"arrow.up.left.and.arrow.down.right"_s, white(0.3));

    const QRectF column = parts.priceLabels;
    painter.setPen(white(0.5));
    // The high hangs from the column's top by its ascent and the low stands on the bottom by its
    // descent. The column has the chart's top and height, so both labels line up with the chart's
    // edges.
    fonts.figures.draw(painter, QPointF(column.left(), column.top() + fonts.figures.metrics().ascent()),
                       m_content.high);
    fonts.figures.draw(painter, QPointF(column.left(), column.bottom() - fonts.figures.metrics().descent()),
                       m_content.low);

    const QRectF times = parts.times;
    const double timesBaseline = times.top() + fonts.times.metrics().ascent();
    painter.setPen(white(0.4));
    fonts.times.draw(painter, QPointF(times.left(), timesBaseline), m_content.times.start);
    // Aligned to the right by its measured width: with a right edge of 284, a text 30 wide starts
    // at 254.
    fonts.times.draw(painter, QPointF(times.right() - fonts.times.width(m_content.times.end), timesBaseline),
                     m_content.times.end);
}

void TickerPanelRow::mousePressEvent(QMouseEvent *event)
{
    // Other buttons belong to the panel (its right-click menu).
    m_pressed = event->button() == Qt::LeftButton;
    // An event that is not accepted travels on to the parent widget. A press of another button
    // while the left one is down also clears m_pressed, so the left release that follows is no
    // click.
    event->setAccepted(m_pressed);
}

void TickerPanelRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The widget pressed on gets the release even when the pointer has left it, so the position
    // decides: letting go outside the row calls the click off.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    // Cleared before the signal goes out, so that no member is written after a slot has run.
    m_pressed = false;
    if (click)
        Q_EMIT clicked(m_content.symbol);
}
