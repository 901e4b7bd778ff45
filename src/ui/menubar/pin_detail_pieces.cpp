/*
 * Draws each kind of piece of the detail view with QPainter, one widget to a piece. A kind is a
 * pair of overloads, pieceHeight and paintPiece, and PieceWidget picks the pair by its type
 * argument: it measures when made or changed and paints on each paint event. The two overloads of
 * a kind use the same fonts and spacings and have to be changed together, or text is cut off or
 * leaves a gap. make() chooses the widget class from the variant's current alternative. Only the
 * waiting row has a subclass of its own, as it repaints on a timer while it is shown.
 */
#include "ui/menubar/pin_detail_pieces.h"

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

// White at 55 percent opacity rather than a fixed grey, so it takes on the shade of what lies
// behind it.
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
    // Text is drawn from its baseline, not its top. With the row's centre at 10, a height of 16
    // and an ascent of 12, the box starts at 2 and the baseline lies at 14.
    const qreal baseline = row.center().y() - metrics.height() / 2 + metrics.ascent();
    painter.setPen(color);
    font.draw(painter, QPointF(x, baseline), text);
    return x + font.width(text);
}

QString elided(const StripFont &font, const QString &text, Qt::TextElideMode mode, qreal width)
{
    // Fit is judged by the same width that places the text, and text that fits is returned
    // unchanged.
    if (font.width(text) <= width)
        return text;
    // Callers pass the space left in the row, which is negative once the text before it has passed
    // the right edge; it then counts as zero.
    return font.metrics().elidedText(text, mode, std::max(width, 0.0));
}

// Sizes and drawings of each kind of piece, at the content width.

struct Drawing
{
    qreal elapsed = 0; // seconds since the piece appeared, for the busy indicator
    bool reduceMotion = false;
};

// A ticker: symbol, reading and change.
StripFont symbolFont()
{
    return AppFont::font(16, QFont::DemiBold, false);
}

// The tallest of the three fonts decides, whether or not there is a second reading, so the row
// keeps its height when one arrives.
qreal pieceHeight(const TickerHeader &, qreal)
{
    return std::max({lineHeight(symbolFont()), lineHeight(AppFont::font(14, QFont::Medium, true)),
                     lineHeight(AppFont::font(13, QFont::DemiBold, true))});
}

void paintPiece(QPainter &painter, const QRectF &rect, const TickerHeader &piece, const Drawing &)
{
    // Each text starts 8 after the end of the one before: a symbol 40 wide at 0 puts the value at
    // 48.
    qreal x = drawCentred(painter, symbolFont(), rect, rect.left(), piece.symbol, primary) + 8;
    x = drawCentred(painter, AppFont::font(14, QFont::Medium, true), rect, x, piece.value, primary) + 8;
    if (piece.secondary)
        drawCentred(painter, AppFont::font(13, QFont::DemiBold, true), rect, x, *piece.secondary, piece.secondaryColor);
}

// Shared by candles and price line, so the chart keeps its height when a ticker gains enough rows
// to change from one to the other.
constexpr qreal chartHeight = 90;

qreal pieceHeight(const CandleChart &, qreal)
{
    return chartHeight;
}

void paintPiece(QPainter &painter, const QRectF &rect, const CandleChart &piece, const Drawing &)
{
    CandlestickChart::paint(painter, rect, piece.candles);
}

qreal pieceHeight(const SparkChart &, qreal)
{
    return chartHeight;
}

void paintPiece(QPainter &painter, const QRectF &rect, const SparkChart &piece, const Drawing &)
{
    QPen pen(piece.up ? TickerColors::systemGreen() : TickerColors::systemRed(), 1.5, Qt::SolidLine, Qt::FlatCap,
             Qt::MiterJoin);
    // Allows longer points than Qt's default limit of 2, so sharp turns in the price line keep
    // their tips.
    pen.setMiterLimit(10);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    // drawPath also fills with the current brush; with none, only the line itself is drawn.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Sparkline::path(piece.points, rect));
}

StripFont rangeFont()
{
    return AppFont::font(10, QFont::Normal, true);
}

qreal pieceHeight(const RangeRow &, qreal)
{
    return lineHeight(rangeFont());
}

void paintPiece(QPainter &painter, const QRectF &rect, const RangeRow &piece, const Drawing &)
{
    const StripFont font = rangeFont();
    drawCentred(painter, font, rect, rect.left(), piece.high, secondary());
    // Set against the right edge by taking off the text's own width: in a row ending at 260, a
    // text 50 wide starts at 210.
    drawCentred(painter, font, rect, rect.right() - font.width(piece.low), piece.low, secondary());
}

// A weather, social or system header: symbol, title and caption.
constexpr qreal glyphSize = 16;

qreal pieceHeight(const KindHeader &, qreal)
{
    // Covers the symbol and both fonts, so none of them is cut when the row is centred on its
    // middle.
    return std::max({glyphSize, lineHeight(symbolFont()), lineHeight(systemFont(11))});
}

void paintPiece(QPainter &painter, const QRectF &rect, const KindHeader &piece, const Drawing &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF glyph(rect.left(), rect.center().y() - glyphSize / 2, glyphSize, glyphSize);
    SymbolIcon::paint(painter, glyph, piece.glyph, primary);
    const qreal x = drawCentred(painter, symbolFont(), rect, glyph.right() + 8, piece.title, primary) + 8;
    if (piece.caption) {
        // The caption gets only what the title leaves: with the row ending at 260 and x at 180 it
        // has 80. Eliding in the middle keeps the beginning and the end of a long handle readable.
        const StripFont font = systemFont(11);
        drawCentred(painter, font, rect, x, elided(font, *piece.caption, Qt::ElideMiddle, rect.right() - x),
                    secondary());
    }
}

// The busy indicator's track and dot.
constexpr qreal busyTrack = 16;
constexpr qreal busyDot = 5;

qreal pieceHeight(const WaitingRow &, qreal)
{
    return std::max(busyDot, lineHeight(systemFont(11)));
}

void paintPiece(QPainter &painter, const QRectF &rect, const WaitingRow &piece, const Drawing &drawing)
{
    const PingPongLoader loader{.dotSize = busyDot, .color = secondary(), .reduceMotion = drawing.reduceMotion};
    loader.paint(painter, QRectF(rect.left(), rect.top(), busyTrack, rect.height()), drawing.elapsed);
    const StripFont font = systemFont(11);
    // The text starts 22 from the left, which is the track of 16 and a gap of 6, and is shortened
    // at its end if the rest is too narrow.
    const qreal x = rect.left() + busyTrack + 6;
    drawCentred(painter, font, rect, x, elided(font, piece.text, Qt::ElideRight, rect.right() - x), secondary());
}

constexpr qreal weatherRowSpacing = 4;

StripFont weatherFont(bool own)
{
    return AppFont::font(12, own ? QFont::DemiBold : QFont::Normal, true);
}

// The taller of the two weights serves for every row, so the semibold one does not push the rows
// below it out of step.
qreal weatherRowHeight()
{
    return std::max(lineHeight(weatherFont(false)), lineHeight(weatherFont(true)));
}

qreal pieceHeight(const WeatherRows &piece, qreal)
{
    const auto count = qreal(piece.rows.size());
    // There is one gap fewer than there are rows: 7 rows of 15 need 105 + 6 * 4 = 129. Without the
    // test, an empty list would give a height of -4.
    return count > 0 ? count * weatherRowHeight() + (count - 1) * weatherRowSpacing : 0;
}

void paintPiece(QPainter &painter, const QRectF &rect, const WeatherRows &piece, const Drawing &)
{
    const qreal rowHeight = weatherRowHeight();
    qreal y = rect.top();
    for (const WeatherRow &row : piece.rows) {
        const QRectF line(rect.left(), y, rect.width(), rowHeight);
        // The label keeps the normal weight in every row; only the value of the slot's own metric
        // turns semibold.
        drawCentred(painter, weatherFont(false), line, line.left(), row.label, secondary());
        const StripFont font = weatherFont(row.own);
        drawCentred(painter, font, line, line.right() - font.width(row.value), row.value, primary);
        // This step has to agree with the sum in pieceHeight, or the last rows fall outside the
        // widget.
        y += rowHeight + weatherRowSpacing;
    }
}

StripFont countFont()
{
    return AppFont::font(28, QFont::DemiBold, true);
}

qreal pieceHeight(const SocialCount &, qreal)
{
    return lineHeight(countFont());
}

void paintPiece(QPainter &painter, const QRectF &rect, const SocialCount &piece, const Drawing &)
{
    // The opacity holds for all later drawing with this painter. It need not be put back, as
    // PieceWidget makes a new painter for each paint event.
    painter.setOpacity(piece.stale ? 0.45 : 1.0);
    drawCentred(painter, countFont(), rect, rect.left(), piece.text, primary);
}

const QString outOfDate = u"· may be out of date"_s;

qreal pieceHeight(const SocialCaption &piece, qreal)
{
    // Either part is enough for a full line; with neither the height is 0 and the caption takes no
    // room of its own.
    return piece.updated || piece.stale ? lineHeight(systemFont(10)) : 0;
}

void paintPiece(QPainter &painter, const QRectF &rect, const SocialCaption &piece, const Drawing &)
{
    const StripFont font = systemFont(10);
    qreal x = rect.left();
    if (piece.updated)
        x = drawCentred(painter, font, rect, x, *piece.updated, secondary()) + 6;
    // Follows the time with a gap of 6, or starts at the left edge when there is no time.
    if (piece.stale)
        drawCentred(painter, font, rect, x, outOfDate, orange());
}

StripFont readingFont()
{
    return AppFont::font(26, QFont::DemiBold, true);
}

qreal pieceHeight(const SystemReadings &, qreal)
{
    return lineHeight(readingFont());
}

void paintPiece(QPainter &painter, const QRectF &rect, const SystemReadings &piece, const Drawing &)
{
    const qreal x = drawCentred(painter, readingFont(), rect, rect.left(), piece.first, primary) + 14;
    drawCentred(painter, readingFont(), rect, x, piece.second, primary);
}

// Wrapped text: as many lines as the width needs.
qreal wrappedHeight(const StripFont &font, const QString &text, qreal width)
{
    // Measured in a box so tall that only the width limits the text. Rounding up keeps a fraction
    // from cutting the last line: 25.3 becomes 26.
    return std::ceil(font.metrics().boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height());
}

void drawWrapped(QPainter &painter, const StripFont &font, const QRectF &rect, const QString &text)
{
    // QPainter does the wrapping here, so font and wrap flag have to match those in wrappedHeight;
    // otherwise the lines may break elsewhere and need another height.
    painter.setFont(font.font());
    painter.setPen(secondary());
    painter.drawText(rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
}

qreal pieceHeight(const Note &piece, qreal width)
{
    return wrappedHeight(systemFont(10), piece.text, width);
}

void paintPiece(QPainter &painter, const QRectF &rect, const Note &piece, const Drawing &)
{
    drawWrapped(painter, systemFont(10), rect, piece.text);
}

qreal pieceHeight(const GoneNotice &piece, qreal width)
{
    return wrappedHeight(systemFont(13), piece.text, width);
}

void paintPiece(QPainter &painter, const QRectF &rect, const GoneNotice &piece, const Drawing &)
{
    drawWrapped(painter, systemFont(13), rect, piece.text);
}

// The widget for one alternative of the variant. The width is fixed for its lifetime and the
// height is kept from the last measurement, so size hints cost no text layout. A new alternative
// needs both overloads declared above this point, or make() does not compile for it.
template<class T>
class PieceWidget : public PinDetailPiece
{
public:
    PieceWidget(T piece, qreal width, std::size_t kind, QWidget *parent)
        : PinDetailPiece(parent), m_piece(std::move(piece)), m_width(width), m_kind(kind)
    {
        // Fixed in height, so a layout with room to spare does not stretch the piece beyond its
        // hint.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_height = pieceHeight(m_piece, m_width);
    }

    std::size_t kind() const override { return m_kind; }

    void setPiece(const Piece &piece) override
    {
        // get_if gives null for any other alternative, which is how a piece of the wrong kind is
        // ignored. An equal piece ends here too and causes no repaint.
        const T *next = std::get_if<T>(&piece);
        if (!next || *next == m_piece)
            return;
        m_piece = *next;
        const qreal newHeight = pieceHeight(m_piece, m_width);
        // updateGeometry makes the parent's layout work again, so it is called only for a new
        // height; a changed price in the same font just repaints.
        if (newHeight != m_height) {
            m_height = newHeight;
            updateGeometry();
        }
        update();
    }

    // Sizes are whole pixels, so fractions are rounded up: a height of 17.2 asks for 18.
    QSize sizeHint() const override { return QSize(int(std::ceil(m_width)), int(std::ceil(m_height))); }
    // The same as the hint, so a tight layout does not squeeze the piece below the height its text
    // needs.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The hook through which a subclass passes in its animation state; still pieces keep the
    // default of zero elapsed time.
    virtual Drawing drawing() const { return {}; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintPiece(painter, QRectF(rect()), m_piece, drawing());
    }

private:
    T m_piece;
    qreal m_width;
    qreal m_height = 0;
    std::size_t m_kind;
};

// The waiting row moves its dot while it shows, counting from when it appeared; drawn while
// hidden (a picture of it) the dot stands at its start.
class WaitingWidget final : public PieceWidget<WaitingRow>
{
public:
    WaitingWidget(WaitingRow piece, qreal width, std::size_t kind, QWidget *parent)
        : PieceWidget(std::move(piece), width, kind, parent)
    {
        // Whole-number division gives 33 ms, about 30 frames a second. The timer does not run
        // until the widget is shown.
        m_frames.setInterval(1000 / 30);
        // QWidget::update has several overloads; this picks the one without arguments, which
        // repaints the whole widget.
        connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }

protected:
    Drawing drawing() const override
    {
        // The running timer doubles as the sign that the row is shown. Before the first show
        // m_shown has not been started, and its elapsed time would mean nothing.
        if (!m_frames.isActive())
            return {};
        return Drawing{.elapsed = double(m_shown.elapsed()) / 1000.0, .reduceMotion = m_reduceMotion};
    }

    void showEvent(QShowEvent *event) override
    {
        PieceWidget::showEvent(event);
        // Asked once at each show rather than for every frame.
        m_reduceMotion = ReduceMotion::enabled();
        m_shown.start();
        m_frames.start();
    }

    void hideEvent(QHideEvent *event) override
    {
        // Ends the repaints while hidden; the next show starts the clock again from zero.
        m_frames.stop();
        PieceWidget::hideEvent(event);
    }

private:
    QTimer m_frames;
    QElapsedTimer m_shown;
    bool m_reduceMotion = false;
};

} // namespace

PinDetailPiece *PinDetailPiece::make(const Piece &piece, qreal contentWidth, QWidget *parent)
{
    // Taken before the visit, since inside it only the held value is at hand and not its place in
    // the variant.
    const std::size_t kind = piece.index();
    return std::visit(
        [&](const auto &value) -> PinDetailPiece * {
            using T = std::decay_t<decltype(value)>;
            // Decided at compile time for each alternative. The new widget belongs to `parent`,
            // which deletes it unless someone else does so first.
            if constexpr (std::is_same_v<T, WaitingRow>)
                return new WaitingWidget(value, contentWidth, kind, parent);
            else
                return new PieceWidget<T>(value, contentWidth, kind, parent);
        },
        piece);
}
