/*
 * Draws a slot's colours as a line of small chips, or as one empty outline when there are none to
 * draw. setColors stores the palette and the switch, and both sizeHint and paintEvent read them
 * through chips(), so the width asked for fits what is drawn. The outline stands for two cases,
 * colouring off and colouring on with nothing to show, and only the opacity tells them apart.
 */
#include "ui/settings/tickers/slot_palette_swatch.h"

#include "core/settings/slot_color_rules.h"
#include "ui/components/ticker_colors.h"
#include "ui/settings/kit/pane_style.h"

#include <QPainter>

namespace {

constexpr double chipWidth = 7;
constexpr double chipHeight = 11;
constexpr double chipSpacing = 2;
constexpr double radius = 2;
constexpr double outlineWidth = 22;

} // namespace

SlotPaletteSwatch::SlotPaletteSwatch(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SlotPaletteSwatch::setColors(const SlotColorPalette &palette, bool on)
{
    // Rows are filled again whenever the list changes, so equal values return before they cost a
    // layout pass and a repaint.
    if (palette == m_palette && on == m_on)
        return;
    m_palette = palette;
    m_on = on;
    updateGeometry();
    update();
}

QList<StripColor> SlotPaletteSwatch::chips() const
{
    return m_on ? SlotColorRules::swatchShown(m_palette) : QList<StripColor>();
}

QSize SlotPaletteSwatch::sizeHint() const
{
    const qsizetype count = chips().size();
    // Gaps lie only between chips: four chips give 4 * 7 + 3 * 2 = 34, and the margins make the
    // hint 38 by 17.
    const double width = count > 0 ? count * chipWidth + (count - 1) * chipSpacing : outlineWidth;
    return {int(std::ceil(width)) + 4, int(chipHeight) + 6};
}

void SlotPaletteSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_on ? 1.0 : 0.5);
    const QList<StripColor> shown = chips();
    const double top = (height() - chipHeight) / 2;
    if (shown.isEmpty()) {
        QColor ring = PaneStyle::secondaryTextColor(palette());
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 1));
        painter.setBrush(Qt::NoBrush);
        // The 1 pt border lies inside the shape's edge.
        painter.drawRoundedRect(QRectF(2.5, top + 0.5, outlineWidth - 1, chipHeight - 1), radius, radius);
    } else {
        painter.setPen(Qt::NoPen);
        double x = 2;
        for (const StripColor color : shown) {
            painter.setBrush(TickerColors::color(color));
            painter.drawRoundedRect(QRectF(x, top, chipWidth, chipHeight), radius, radius);
            x += chipWidth + chipSpacing;
        }
    }
    if (hasFocus()) {
        painter.setOpacity(1);
        painter.setPen(QPen(PaneStyle::accentColor(palette()), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}
