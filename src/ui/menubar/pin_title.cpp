#include "ui/menubar/pin_title.h"

#include "ui/components/strip_fonts.h"
#include "ui/components/tabular_text.h"
#include "ui/components/ticker_colors.h"
#include "ui/menubar/symbol_icon.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace PinTitle {

namespace {

constexpr qreal staleAlpha = 0.45;
// An uncoloured second reading recedes behind the value.
constexpr qreal plainDeltaShare = 0.75;
// Between the glyph and the text of a tray picture, in pixels.
constexpr qreal glyphGap = 3;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QFont font()
{
    return AppFont::qtFont(TickerFont::System, 12, QFont::Medium);
}

QList<Run> runs(const PinDecision::TitleParts &parts, const QColor &label)
{
    const qreal alpha = parts.stale ? staleAlpha : 1.0;
    QList<Run> result{{parts.symbol + u' ' + parts.value, withAlpha(label, alpha)}};
    if (parts.delta) {
        QColor color;
        if (parts.colored)
            color = withAlpha(parts.up ? TickerColors::systemGreen() : TickerColors::systemRed(), alpha);
        else
            color = withAlpha(label, alpha * plainDeltaShare);
        result.append({u' ' + *parts.delta, color});
    }
    return result;
}

QString text(const PinDecision::TitleParts &parts)
{
    QString result = parts.symbol + u' ' + parts.value;
    if (parts.delta)
        result += u' ' + *parts.delta;
    return result;
}

qreal width(const PinDecision::TitleParts &parts)
{
    const TabularText text(font());
    qreal total = 0;
    for (const Run &run : runs(parts, Qt::black))
        total += text.width(run.text);
    return total;
}

void paint(QPainter &painter, QPointF origin, const PinDecision::TitleParts &parts, const QColor &label)
{
    const TabularText text(font());
    painter.save();
    for (const Run &run : runs(parts, label)) {
        painter.setPen(run.color);
        text.draw(painter, origin, run.text);
        origin.rx() += text.width(run.text);
    }
    painter.restore();
}

QPixmap pixmap(const PinDecision::TitleParts &parts, const std::optional<QString> &glyph, const QColor &label,
               int height, qreal devicePixelRatio)
{
    const TabularText text(font());
    const bool hasGlyph = glyph && SymbolIcon::isKnown(*glyph);
    const qreal glyphSize = std::round(height * 0.75);
    const qreal textLeft = hasGlyph ? glyphSize + glyphGap : 0;
    const int logicalWidth = int(std::ceil(textLeft + width(parts)));

    QPixmap picture(QSize(std::max(logicalWidth, 1), std::max(height, 1)) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (hasGlyph) {
        const QColor glyphColor = withAlpha(label, parts.stale ? staleAlpha : 1.0);
        SymbolIcon::paint(painter, QRectF(0, (height - glyphSize) / 2, glyphSize, glyphSize), *glyph, glyphColor);
    }
    const QFontMetricsF &metrics = text.metrics();
    const qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
    paint(painter, QPointF(textLeft, baseline), parts, label);
    return picture;
}

} // namespace PinTitle
