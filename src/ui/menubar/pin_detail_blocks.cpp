/*
 * Measures and paints the blocks of a pin's detail view, one widget per block. Each block type has
 * a blockHeight() and a paintBlock() overload, and the two must agree on fonts and spacing,
 * because the widget is exactly as high as the first one says. PinDetailBlock::make() picks the
 * widget from the type held in the variant, and BlockWidget<T> then calls the overloads for that
 * type. New content of the same type goes in through setBlock(), which relayouts only when the
 * height changes. Time matters to the waiting row alone, which gets it through Drawing.
 */
#include "ui/menubar/pin_detail_blocks.h"

#include "ui/components/candlestick_chart.h"
#include "ui/components/ping_pong_loader.h"
#include "ui/components/reduce_motion.h"
#include "ui/components/sparkline.h"
#include "ui/components/strip_fonts.h"
#include "ui/components/ticker_colors.h"
#include "ui/menubar/symbol_icon.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <cmath>

using namespace PinDetail;
using namespace Qt::StringLiterals;

namespace {

const QColor primary = Qt::white;

// White at 55 percent opacity, so the background tints it.
QColor secondary()
{
    return QColor::fromRgbF(1, 1, 1, 0.55f);
}

QColor orange()
{
    return QColor(0xFF, 0x9F, 0x0A);
}

// The desktop's own font, for the small captions that do not follow the strip typeface.
StripFont systemFont(qreal size, QFont::Weight weight = QFont::Normal)
{
    return StripFont(AppFont::qtFont(TickerFont::System, size, weight), false);
}

qreal lineHeight(const StripFont &font)
{
    return font.metrics().height();
}

// Draws `text` with its box centred on the row, its left end at `x`; returns the right end.
qreal drawCentred(QPainter &painter, const StripFont &font, const QRectF &row, qreal x, const QString &text,
                  const QColor &color)
{
    const QFontMetricsF &metrics = font.metrics();
    // Example: a row centred at 10 with a font height of 16 and an ascent of 12 puts the baseline
    // at 10 - 8 + 12 = 14. Texts of different sizes on one row are each centred, so their
    // baselines can differ.
    const qreal baseline = row.center().y() - metrics.height() / 2 + metrics.ascent();
    painter.setPen(color);
    font.draw(painter, QPointF(x, baseline), text);
    return x + font.width(text);
}

// Text that fits comes back unchanged. The width left for it can be negative when earlier text has
// already filled the row, so it is raised to 0 before eliding.
QString elided(const StripFont &font, const QString &text, Qt::TextElideMode mode, qreal width)
{
    if (font.width(text) <= width)
        return text;
    return font.metrics().elidedText(text, mode, std::max(width, 0.0));
}

// Sizes and drawings of each kind of block, at the content width.

struct Drawing
{
    qreal elapsed = 0; // seconds since the block appeared, for the busy indicator
    bool reduceMotion = false;
};

// A ticker: symbol, reading and change.
StripFont symbolFont()
{
    // Shared by the ticker header and the kind header, so a change here alters the height of both.
    return AppFont::font(16, QFont::DemiBold, false);
}

// Counts the font of the change even when the block has none, so the header keeps its height when
// the change comes or goes.
qreal blockHeight(const TickerHeader &, qreal)
{
    return std::max({lineHeight(symbolFont()), lineHeight(AppFont::font(14, QFont::Medium, true)),
                     lineHeight(AppFont::font(13, QFont::DemiBold, true))});
}

void paintBlock(QPainter &painter, const QRectF &rect, const TickerHeader &block, const Drawing &)
{
    // Each drawCentred() returns where its text ended, and the next text starts 8 further on.
    // Nothing is shortened here.
    qreal x = drawCentred(painter, symbolFont(), rect, rect.left(), block.symbol, primary) + 8;
    x = drawCentred(painter, AppFont::font(14, QFont::Medium, true), rect, x, block.value, primary) + 8;
    if (block.secondary)
        drawCentred(painter, AppFont::font(13, QFont::DemiBold, true), rect, x, *block.secondary, block.secondaryColor);
}

constexpr qreal chartHeight = 90;

qreal blockHeight(const CandleChart &, qreal)
{
    return chartHeight;
}

void paintBlock(QPainter &painter, const QRectF &rect, const CandleChart &block, const Drawing &)
{
    CandlestickChart::paint(painter, rect, block.candles);
}

qreal blockHeight(const SparkChart &, qreal)
{
    return chartHeight;
}

void paintBlock(QPainter &painter, const QRectF &rect, const SparkChart &block, const Drawing &)
{
    QPen pen(block.up ? TickerColors::systemGreen() : TickerColors::systemRed(), 1.5, Qt::SolidLine, Qt::FlatCap,
             Qt::MiterJoin);
    // Qt's default limit is 2; the higher one lets sharp peaks of the line keep their points
    // instead of being cut flat.
    pen.setMiterLimit(10);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Sparkline::path(block.points, rect));
}

StripFont rangeFont()
{
    return AppFont::font(10, QFont::Normal, true);
}

qreal blockHeight(const RangeRow &, qreal)
{
    return lineHeight(rangeFont());
}

void paintBlock(QPainter &painter, const QRectF &rect, const RangeRow &block, const Drawing &)
{
    const StripFont font = rangeFont();
    drawCentred(painter, font, rect, rect.left(), block.high, secondary());
    // Right-aligned by measuring first: with the right edge at 260 and a text 40 wide, it starts
    // at 220.
    drawCentred(painter, font, rect, rect.right() - font.width(block.low), block.low, secondary());
}

// A weather, social or system header: symbol, title and caption.
constexpr qreal glyphSize = 16;

// The glyph has a fixed size, so it sets the height whenever both fonts are lower than 16.
qreal blockHeight(const KindHeader &, qreal)
{
    return std::max({glyphSize, lineHeight(symbolFont()), lineHeight(systemFont(11))});
}

void paintBlock(QPainter &painter, const QRectF &rect, const KindHeader &block, const Drawing &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF glyph(rect.left(), rect.center().y() - glyphSize / 2, glyphSize, glyphSize);
    SymbolIcon::paint(painter, glyph, block.glyph, primary);
    const qreal x = drawCentred(painter, symbolFont(), rect, glyph.right() + 8, block.title, primary) + 8;
    if (block.caption) {
        const StripFont font = systemFont(11);
        // The caption gets only what the title leaves of the row. Cutting the middle keeps its
        // beginning and its end readable.
        drawCentred(painter, font, rect, x, elided(font, *block.caption, Qt::ElideMiddle, rect.right() - x),
                    secondary());
    }
}

// The busy indicator's track and dot.
constexpr qreal busyTrack = 16;
constexpr qreal busyDot = 5;

// Uses the same 11-point font as the painting below; the dot counts only if it is higher than the
// text.
qreal blockHeight(const WaitingRow &, qreal)
{
    return std::max(busyDot, lineHeight(systemFont(11)));
}

void paintBlock(QPainter &painter, const QRectF &rect, const WaitingRow &block, const Drawing &drawing)
{
    const PingPongLoader loader{.dotSize = busyDot, .color = secondary(), .reduceMotion = drawing.reduceMotion};
    loader.paint(painter, QRectF(rect.left(), rect.top(), busyTrack, rect.height()), drawing.elapsed);
    const StripFont font = systemFont(11);
    // The text starts 16 + 6 = 22 from the left edge wherever the dot stands, so it does not move
    // with the animation.
    const qreal x = rect.left() + busyTrack + 6;
    drawCentred(painter, font, rect, x, elided(font, block.text, Qt::ElideRight, rect.right() - x), secondary());
}

constexpr qreal weatherRowSpacing = 4;

StripFont weatherFont(bool own)
{
    return AppFont::font(12, own ? QFont::DemiBold : QFont::Normal, true);
}

// The higher of the two weights, so rows are equally high whether or not they are marked own. Both
// measuring and painting step by this value.
qreal weatherRowHeight()
{
    return std::max(lineHeight(weatherFont(false)), lineHeight(weatherFont(true)));
}

qreal blockHeight(const WeatherRows &block, qreal)
{
    const auto count = qreal(block.rows.size());
    // Spacing goes only between rows: three rows of 15 need 3 * 15 + 2 * 4 = 53. Without the check
    // for no rows, the formula would give -4.
    return count > 0 ? count * weatherRowHeight() + (count - 1) * weatherRowSpacing : 0;
}

void paintBlock(QPainter &painter, const QRectF &rect, const WeatherRows &block, const Drawing &)
{
    const qreal rowHeight = weatherRowHeight();
    qreal y = rect.top();
    for (const WeatherRow &row : block.rows) {
        const QRectF line(rect.left(), y, rect.width(), rowHeight);
        drawCentred(painter, weatherFont(false), line, line.left(), row.label, secondary());
        const StripFont font = weatherFont(row.own);
        // Measured in the font it is drawn with, since the heavier weight can be wider and would
        // otherwise miss the right edge.
        drawCentred(painter, font, line, line.right() - font.width(row.value), row.value, primary);
        y += rowHeight + weatherRowSpacing;
    }
}

StripFont countFont()
{
    return AppFont::font(28, QFont::DemiBold, true);
}

qreal blockHeight(const SocialCount &, qreal)
{
    return lineHeight(countFont());
}

void paintBlock(QPainter &painter, const QRectF &rect, const SocialCount &block, const Drawing &)
{
    // Not restored afterwards: the painter belongs to this one widget's paint event and ends with
    // it.
    painter.setOpacity(block.stale ? 0.45 : 1.0);
    drawCentred(painter, countFont(), rect, rect.left(), block.text, primary);
}

const QString outOfDate = u"· may be out of date"_s;

qreal blockHeight(const SocialCaption &block, qreal)
{
    // With neither part to show, the caption takes no height.
    return block.updated || block.stale ? lineHeight(systemFont(10)) : 0;
}

void paintBlock(QPainter &painter, const QRectF &rect, const SocialCaption &block, const Drawing &)
{
    const StripFont font = systemFont(10);
    qreal x = rect.left();
    // The gap of 6 is added only after a drawn time; without one, the notice starts at the left
    // edge.
    if (block.updated)
        x = drawCentred(painter, font, rect, x, *block.updated, secondary()) + 6;
    if (block.stale)
        drawCentred(painter, font, rect, x, outOfDate, orange());
}

StripFont readingFont()
{
    return AppFont::font(26, QFont::DemiBold, true);
}

qreal blockHeight(const SystemReadings &, qreal)
{
    return lineHeight(readingFont());
}

void paintBlock(QPainter &painter, const QRectF &rect, const SystemReadings &block, const Drawing &)
{
    const qreal x = drawCentred(painter, readingFont(), rect, rect.left(), block.first, primary) + 14;
    drawCentred(painter, readingFont(), rect, x, block.second, primary);
}

// Wrapped text: as many lines as the width needs.
qreal wrappedHeight(const StripFont &font, const QString &text, qreal width)
{
    // The height of 1e6 is in effect no limit, so only the width decides where lines break. Font
    // and word wrapping must match drawWrapped(), or the last line could be cut off.
    return std::ceil(font.metrics().boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height());
}

void drawWrapped(QPainter &painter, const StripFont &font, const QRectF &rect, const QString &text)
{
    painter.setFont(font.font());
    painter.setPen(secondary());
    painter.drawText(rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
}

qreal blockHeight(const Note &block, qreal width)
{
    return wrappedHeight(systemFont(10), block.text, width);
}

void paintBlock(QPainter &painter, const QRectF &rect, const Note &block, const Drawing &)
{
    drawWrapped(painter, systemFont(10), rect, block.text);
}

qreal blockHeight(const GoneNotice &block, qreal width)
{
    return wrappedHeight(systemFont(13), block.text, width);
}

void paintBlock(QPainter &painter, const QRectF &rect, const GoneNotice &block, const Drawing &)
{
    drawWrapped(painter, systemFont(13), rect, block.text);
}

// Holds a copy of one block and its height at a content width that stays fixed for the widget's
// life. A new block type needs both overloads above before it can be used here.
template<class T>
class BlockWidget : public PinDetailBlock
{
public:
    BlockWidget(T block, qreal width, std::size_t kind, QWidget *parent)
        : PinDetailBlock(parent), m_block(std::move(block)), m_width(width), m_kind(kind)
    {
        // The vertical policy is fixed so that a layout neither stretches nor squeezes the
        // measured height.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_height = blockHeight(m_block, m_width);
    }

    std::size_t kind() const override { return m_kind; }

    // A block of another type is ignored, so showing one takes a new widget from make(). An equal
    // block causes no repaint.
    void setBlock(const Block &block) override
    {
        const T *next = std::get_if<T>(&block);
        if (!next || *next == m_block)
            return;
        m_block = *next;
        const qreal newHeight = blockHeight(m_block, m_width);
        // New content often has the same height, and then a repaint is enough and the layout
        // around it is left alone.
        if (newHeight != m_height) {
            m_height = newHeight;
            updateGeometry();
        }
        update();
    }

    // Rounded up, as cutting a height of 15.2 to 15 would clip the block.
    QSize sizeHint() const override { return QSize(int(std::ceil(m_width)), int(std::ceil(m_height))); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The hook for animated blocks: the default stands for zero elapsed time, and WaitingWidget
    // overrides it.
    virtual Drawing drawing() const { return {}; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintBlock(painter, QRectF(rect()), m_block, drawing());
    }

private:
    T m_block;
    qreal m_width;
    qreal m_height = 0;
    std::size_t m_kind;
};

// The waiting row moves its dot while it shows, counting from when it appeared; drawn while
// hidden (a picture of it) the dot stands at its start.
class WaitingWidget final : public BlockWidget<WaitingRow>
{
public:
    WaitingWidget(WaitingRow block, qreal width, std::size_t kind, QWidget *parent)
        : BlockWidget(std::move(block), width, kind, parent)
    {
        // Integer division gives 33 ms, about 30 frames a second.
        m_frames.setInterval(1000 / 30);
        connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }

protected:
    Drawing drawing() const override
    {
        if (!m_frames.isActive())
            return {};
        // The clock counts milliseconds and the drawing wants seconds: 1500 becomes 1.5.
        return Drawing{.elapsed = double(m_shown.elapsed()) / 1000.0, .reduceMotion = m_reduceMotion};
    }

    // The motion setting is read on each show, so a change to it takes effect the next time the
    // row appears. The clock restarts too, which sends the dot back to its start.
    void showEvent(QShowEvent *event) override
    {
        BlockWidget::showEvent(event);
        m_reduceMotion = ReduceMotion::enabled();
        m_shown.start();
        m_frames.start();
    }

    void hideEvent(QHideEvent *event) override
    {
        // A hidden row then asks for no repaints, and drawing() falls back to the resting dot.
        m_frames.stop();
        BlockWidget::hideEvent(event);
    }

private:
    QTimer m_frames;
    QElapsedTimer m_shown;
    bool m_reduceMotion = false;
};

} // namespace

PinDetailBlock *PinDetailBlock::make(const Block &block, qreal contentWidth, QWidget *parent)
{
    // The position of the type in the variant, which kind() later returns so that a widget can be
    // matched against a block's index().
    const std::size_t kind = block.index();
    return std::visit(
        [&](const auto &value) -> PinDetailBlock * {
            using T = std::decay_t<decltype(value)>;
            // Decided at compile time for each type. The lambda names its return type because the
            // two branches yield different pointer types, and std::visit needs the same one for
            // every alternative.
            if constexpr (std::is_same_v<T, WaitingRow>)
                return new WaitingWidget(value, contentWidth, kind, parent);
            else
                return new BlockWidget<T>(value, contentWidth, kind, parent);
        },
        block);
}
