#include "ui/notch/host_panel.h"

#include "core/models/panel_frame.h"
#include "ui/app/expansion.h"
#include "ui/app/strip_context_menu.h"
#include "ui/notch/input_shape.h"
#include "ui/strips/marquee_clock.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int expandDurationMs = 180;
constexpr qreal dropDownRadius = 14;
constexpr qreal islandRadius = 10;

QRect toPixels(const QRectF &frame)
{
    // Whole pixels only when the frame is applied; the rule itself stays in fractions.
    return QRect(QPoint(int(std::lround(frame.left())), int(std::lround(frame.top()))),
                 QSize(std::max(1, int(std::lround(frame.width()))), std::max(1, int(std::lround(frame.height())))));
}

} // namespace

HostPanel::HostPanel(const ScreenInfo &screen, Expansion &expansion)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus |
                  Qt::X11BypassWindowManagerHint)
    , m_expansion(expansion)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Fennerwhisk"));
    m_geometry.update(screen);
    applyFrame(toPixels(PanelFrame::frame(screen, m_expansion.expanded(), 0)));
    connect(&m_geometry, &NotchGeometry::changed, this, qOverload<>(&QWidget::update));
    show();
}

HostPanel::~HostPanel() = default;

void HostPanel::relayout(const ScreenInfo &screen, bool expanded, double expandedExtra, bool animate)
{
    m_geometry.update(screen);
    const QRect frame = toPixels(PanelFrame::frame(screen, expanded, expandedExtra));
    if (m_animation)
        m_animation->stop();
    if (!animate || frame == geometry()) {
        applyFrame(frame);
        return;
    }
    m_target = frame;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(expandDurationMs);
    animation->setStartValue(geometry());
    animation->setEndValue(frame);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setGeometry(value.toRect()); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void HostPanel::applyFrame(const QRect &frame)
{
    m_target = frame;
    setGeometry(frame);
}

HostPanel::Row HostPanel::row() const
{
    const double height = std::max(1.0, m_geometry.islandHeight());
    const double notch = std::clamp(m_geometry.notchWidth(), 0.0, double(width()));
    const double left = (width() - notch) * m_geometry.leftShare();
    return {QRectF(0, 0, left, height), QRectF(left, 0, notch, height),
            QRectF(left + notch, 0, width() - left - notch, height)};
}

QRegion HostPanel::paintedRegion() const
{
    const Row strips = row();
    QRegion region(strips.left.toAlignedRect());
    region += strips.right.toAlignedRect();
    // A real camera housing is not ours to cover; a simulated island is drawn and clickable.
    if (m_geometry.isSimulated() || !m_geometry.hasNotch())
        region += strips.island.toAlignedRect();
    if (height() > strips.island.bottom() + 1)
        region += QRect(0, int(strips.island.bottom()), width(), height() - int(strips.island.bottom()));
    return region;
}

void HostPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Row strips = row();

    // Until the strips draw themselves, the flanks are plain dark bands.
    const QColor flank(16, 16, 20, 235);
    painter.fillRect(strips.left, flank);
    painter.fillRect(strips.right, flank);
    if (m_geometry.isSimulated() || !m_geometry.hasNotch()) {
        QPainterPath island;
        island.addRoundedRect(strips.island.adjusted(0, -islandRadius, 0, 0), islandRadius, islandRadius);
        painter.fillPath(island, Qt::black);
    }
    if (height() > strips.island.bottom() + 1) {
        const QRectF dropDown(0, strips.island.bottom(), width(), height() - strips.island.bottom());
        QPainterPath path;
        path.addRoundedRect(dropDown.adjusted(0, -dropDownRadius, 0, 0), dropDownRadius, dropDownRadius);
        painter.fillPath(path, QColor(12, 12, 16, 240));
    }
}

void HostPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_expansion.setExpanded(!m_expansion.expanded());
}

void HostPanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT pointerLeft();
}

void HostPanel::wheelEvent(QWheelEvent *event)
{
    // While a hover holds the marquees, the wheel scrubs them; otherwise it is not ours.
    MarqueeClock &clock = MarqueeClock::shared();
    if (!clock.isPaused()) {
        event->ignore();
        return;
    }
    clock.scrub(event->angleDelta().y() / 8.0);
    event->accept();
}

void HostPanel::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = stripContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void HostPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateInputShape();
}

void HostPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateInputShape();
}

void HostPanel::updateInputShape()
{
    if (isVisible())
        InputShape::apply(*this, paintedRegion());
}
