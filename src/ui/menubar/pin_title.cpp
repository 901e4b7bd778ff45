/*
 * Turns a pin's title parts into coloured runs, then measures and draws them. width() and paint()
 * both walk the list from runs() with the same font and TabularText, so the width reported is the
 * distance the drawing advances. text() joins the same strings without colour.
 */
#include "ui/menubar/pin_title.h"

#include "ui/components/strip_fonts.h"
#include "ui/components/tabular_text.h"
#include "ui/components/ticker_colors.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace PinTitle {

namespace {

constexpr qreal staleAlpha = 0.45;
// An uncoloured second reading recedes behind the value.
constexpr qreal plainDeltaShare = 0.75;

QColor withAlpha(QColor color, qreal alpha)
{
    // Replaces the colour's own alpha instead of multiplying it.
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
        // A stale, uncoloured delta is dimmed twice: 0.45 × 0.75 gives an alpha of about 0.34.
        if (parts.colored)
            color = withAlpha(parts.up ? TickerColors::systemGreen() : TickerColors::systemRed(), alpha);
        else
            color = withAlpha(label, alpha * plainDeltaShare);
        // The space belongs to this run, so a title without a delta has no trailing gap.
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
    // Colour doesn't affect the width, so any label colour will do.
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

} // namespace PinTitle
