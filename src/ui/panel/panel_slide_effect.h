#pragma once

#include <QGraphicsEffect>

// How the drop-down panel looks on its way in or out: faded, and cut off above the strips'
// bottom edge while part of it is still tucked behind them. One effect does both, since a
// widget mask is lost under an opacity effect.
class PanelSlideEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    using QGraphicsEffect::QGraphicsEffect;

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    // The first row of the panel, in its own coordinates, that shows.
    int visibleTop() const { return m_visibleTop; }
    void setVisibleTop(int top);

protected:
    void draw(QPainter *painter) override;

private:
    qreal m_opacity = 1;
    int m_visibleTop = 0;
};
