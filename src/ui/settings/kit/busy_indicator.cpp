#include "ui/settings/kit/busy_indicator.h"

#include "ui/components/reduce_motion.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int spokes = 12;
constexpr int frameInterval = 80; // milliseconds: one turn in about a second
constexpr int pulseFrames = 24; // one pulse with reduced motion
constexpr qreal faintest = 0.15;
constexpr qreal pulseLow = 0.35;

} // namespace

BusyIndicator::BusyIndicator(int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(frameInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        ++m_frame;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = std::min(width(), height()) / 2.0;
    const qreal spokeWidth = std::max(1.2, radius / 4.5);
    // The bright spoke moves on each frame; with reduced motion it stays at the top and the
    // whole wheel fades between full and `pulseLow` instead.
    const int lead = m_reduceMotion ? 0 : m_frame % spokes;
    const qreal pulse =
        m_reduceMotion ? pulseLow + (1 - pulseLow) * std::abs(1 - 2.0 * (m_frame % pulseFrames) / pulseFrames) : 1.0;
    QColor color = palette().color(QPalette::WindowText);
    const qreal alpha = color.alphaF();
    for (int i = 0; i < spokes; ++i) {
        const int age = (lead - i + spokes) % spokes;
        color.setAlphaF(float(alpha * pulse * std::max(faintest, 1.0 - qreal(age) / spokes)));
        painter.setPen(QPen(color, spokeWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.rotate(360.0 / spokes);
    }
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_reduceMotion = ReduceMotion::enabled();
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
