/*
 * Turns arrow-key presses and clicks on four buttons into nudged() signals that carry an axis and
 * a signed step, and keeps no position of its own. The constructor makes the buttons through
 * addArrow(), which tags them with dynamic properties that arrowButton() and showFocus() read
 * back. Focus and palette changes run showFocus(), which recolours the status line and the icons
 * and schedules repaints; the paint methods then ask hasFocus() at the moment they draw.
 */
#include "ui/settings/layout/nudge_pad.h"

#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/layout/notch_pane_model.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;
using LayoutOperations::CalibAxis;

namespace {

// Names of the dynamic properties written by addArrow() and searched by arrowButton(); both sides
// must use the same names, or the lookup finds no button.
constexpr char axisProperty[] = "nudgeAxis";
constexpr char deltaProperty[] = "nudgeDelta";

// The circle and cross-hair in the middle of the pad; the accent colour while the pad has focus.
class TargetMark : public QWidget
{
public:
    explicit TargetMark(QWidget *pad) : QWidget(pad), m_pad(pad)
    {
        setFixedSize(30, 30);
        // Clicks fall through the mark to the pad underneath, so clicking the centre gives the pad
        // focus as well.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Focus is read while painting and not stored here, so a change shows only after update(),
        // which showFocus() calls on this mark.
        const bool focused = m_pad->hasFocus();
        const QColor accent = PaneStyle::accentColor(palette());
        QColor secondary = PaneStyle::secondaryTextColor(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ellipse is inset by half this width, 1 px with focus and 0.5 px without, so the
        // outer half of the stroke is not cut off at the widget's edge.
        const double line = focused ? 2 : 1;
        QColor ring = secondary;
        if (!focused)
            ring.setAlphaF(0.4 * ring.alphaF());
        painter.setPen(QPen(focused ? accent : ring, line));
        // Stroked inside its border.
        painter.drawEllipse(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2));
        // An inset of 7 on each side leaves 16 by 16 of the 30 by 30 mark for the symbol.
        SymbolIcon::paint(painter, QRectF(rect()).adjusted(7, 7, -7, -7), u"scope"_s, focused ? accent : secondary);
    }

private:
    QWidget *m_pad;
};

} // namespace

NudgePad::NudgePad(QWidget *parent) : QWidget(parent), m_target(new TargetMark(this)), m_status(new QLabel(this))
{
    setObjectName(u"nudgePad"_s);
    setAccessibleName(u"Calibration pad"_s);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    // Height steps follow screen direction: -1 moves the strip's bottom edge up, +1 moves it down.
    // OffsetX is likewise -1 for left and +1 for right.
    column->addWidget(addArrow(u"raiseStripBottom"_s, u"chevron.up"_s, u"Raise strip bottom"_s, CalibAxis::Height, -1),
                      0, Qt::AlignHCenter);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(30);
    middle->addStretch(1);
    middle->addWidget(addArrow(u"moveIslandLeft"_s, u"chevron.left"_s, u"Move island left"_s, CalibAxis::OffsetX, -1));
    middle->addWidget(m_target, 0, Qt::AlignVCenter);
    middle->addWidget(
        addArrow(u"moveIslandRight"_s, u"chevron.right"_s, u"Move island right"_s, CalibAxis::OffsetX, 1));
    middle->addStretch(1);
    column->addLayout(middle);
    column->addWidget(addArrow(u"lowerStripBottom"_s, u"chevron.down"_s, u"Lower strip bottom"_s, CalibAxis::Height, 1),
                      0, Qt::AlignHCenter);

    m_status->setObjectName(u"padStatus"_s);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    QFont small = font();
    small.setPixelSize(PaneStyle::captionPixelSize - 1);
    m_status->setFont(small);
    column->addWidget(m_status);
    // Has to come after all four addArrow() calls: the buttons get their icons only in
    // showFocus(), which walks m_arrows.
    showFocus();
}

// Creates one button, wires it and records it in m_arrows; the caller places it in a layout. The
// pad is its parent and deletes it.
QPushButton *NudgePad::addArrow(const QString &objectName, const QString &symbol, const QString &label, CalibAxis axis,
                                qint64 delta)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setToolTip(label);
    button->setProperty(axisProperty, int(axis));
    button->setProperty(deltaProperty, delta);
    // The symbol's name is kept so that showFocus() can draw the icon again in a new text colour.
    button->setProperty("glyph", symbol);
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(40, 28);
    // A click must not take the focus from the pad (that would switch the guide off and on).
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QPushButton::clicked, this, [this, axis, delta] {
        // The step is reported before the focus moves, so on a first click listeners get nudged()
        // ahead of focusChanged(true).
        Q_EMIT nudged(axis, delta);
        setFocus(Qt::MouseFocusReason);
    });
    m_arrows.append(button);
    return button;
}

// Only the sign of the direction counts: Height with 5 finds the button whose delta is 1,
// "lowerStripBottom". Zero is treated like a negative direction. The result is null when no button
// matches the axis.
QPushButton *NudgePad::arrowButton(CalibAxis axis, qint64 direction) const
{
    for (QPushButton *button : m_arrows) {
        if (button->property(axisProperty).toInt() == int(axis) &&
            (button->property(deltaProperty).toLongLong() > 0) == (direction > 0))
            return button;
    }
    return nullptr;
}

void NudgePad::showFocus()
{
    const bool focused = hasFocus();
    m_status->setText(NotchPaneModel::padStatus(focused));
    // The label's own palette is copied and changed, but the colours come from the pad's palette,
    // because the label's text colour was already overridden by an earlier call.
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText,
                     focused ? PaneStyle::accentColor(this->palette())
                             : PaneStyle::secondaryTextColor(this->palette()));
    m_status->setPalette(palette);
    const QColor glyph = this->palette().color(QPalette::ButtonText);
    for (QPushButton *button : m_arrows)
        button->setIcon(SymbolIcon::icon(button->property("glyph").toString(), glyph, 12));
    m_target->update();
    update();
}

void NudgePad::focusInEvent(QFocusEvent *event)
{
    // The base handler runs first and the signal goes out last, so listeners find the pad already
    // showing its new state.
    QWidget::focusInEvent(event);
    showFocus();
    Q_EMIT focusChanged(true);
}

void NudgePad::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    showFocus();
    Q_EMIT focusChanged(false);
}

void NudgePad::keyPressEvent(QKeyEvent *event)
{
    const auto nudge = LayoutOperations::arrowKeyNudge(event->key(), event->modifiers() & Qt::ShiftModifier);
    // Keys that are no nudge go to the base class, which leaves them unaccepted, so they travel on
    // to the parent widget.
    if (!nudge) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT nudged(nudge->axis, nudge->delta);
}

void NudgePad::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    // The pad's own focus ring, so the keyboard target is plain to see.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = PaneStyle::accentColor(palette());
    ring.setAlphaF(0.5);
    painter.setPen(QPen(ring, 1.5));
    // Half of the 1.5 px pen is 0.75 px, so an inset of 1 keeps the whole ring inside the pad.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void NudgePad::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Icons and the status colour are computed once per showFocus() call, so a theme switch has to
    // run it again.
    if (event->type() == QEvent::PaletteChange)
        showFocus();
}
