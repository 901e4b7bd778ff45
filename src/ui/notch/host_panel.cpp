/*
 * Puts a frameless window at the frame PanelFrame computes and keeps the strip row filling it. A
 * relayout sets that frame at once or animates towards it; either way a change of size arrives in
 * resizeEvent(), which resizes the row and renews the input shape. The shape is also renewed when
 * the row reports a new painted region and when the window is shown.
 */
#include "ui/notch/host_panel.h"

#include "core/models/panel_frame.h"
#include "ui/app/expansion.h"
#include "ui/app/strip_context_menu.h"
#include "ui/app/window_controllers.h"
#include "ui/notch/input_shape.h"
#include "ui/strips/marquee_clock.h"
#include "ui/strips/strip_row.h"

#include <QMenu>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int expandDurationMs = 180;

} // namespace

// The row is handed m_geometry while the members are still being initialised, so m_geometry has to
// stay declared before m_row.
HostPanel::HostPanel(const ScreenInfo &screen, const StripContext &context, ShaderDriver &shader)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus |
                  Qt::X11BypassWindowManagerHint)
    , m_row(new StripRow(context, shader, m_geometry, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Fennerwhisk"));
    m_geometry.update(screen);
    applyFrame(PanelFrame::window(PanelFrame::frame(screen, context.expansion.expanded(), 0)));
    connect(m_row, &StripRow::paintedRegionChanged, this, &HostPanel::updateInputShape);
    connect(m_row, &StripRow::settingsRequested, this, [] { SettingsWindowController::shared().present(); });
    connect(m_row, &StripRow::contextMenuRequested, this, [this](QPoint globalPos) {
        QMenu *menu = stripContextMenu(this);
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPos);
    });
    show();
}

HostPanel::~HostPanel() = default;

void HostPanel::relayout(const ScreenInfo &screen, bool expanded, double expandedExtra, bool animate)
{
    m_geometry.update(screen);
    const QRect frame = PanelFrame::window(PanelFrame::frame(screen, expanded, expandedExtra));
    // A running animation would go on writing its own rectangles over the new frame. Stopping also
    // schedules its deletion, and the QPointer keeps m_animation from dangling.
    if (m_animation)
        m_animation->stop();
    if (!animate || frame == geometry()) {
        applyFrame(frame);
        return;
    }
    // targetFrame() gives the final frame from the first moment, while geometry() is still on its
    // way there.
    m_target = frame;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(expandDurationMs);
    // Starts from where the window is now, so a panel reversed halfway turns back without a jump.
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

QRegion HostPanel::paintedRegion() const
{
    return m_row->paintedRegion();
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
    // Qt counts the wheel in eighths of a degree: a usual notch of 120 scrubs by 15.
    clock.scrub(event->angleDelta().y() / 8.0);
    event->accept();
}

void HostPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_row->setGeometry(rect());
    updateInputShape();
}

void HostPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateInputShape();
}

// Does nothing while the panel is hidden; showEvent() then applies the shape the earlier calls
// left out.
void HostPanel::updateInputShape()
{
    if (isVisible())
        InputShape::apply(*this, paintedRegion());
}
