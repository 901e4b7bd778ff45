/*
 * Paints the symbols, the busy ring and the row highlight by hand with QPainter. GlyphView::paint
 * squares the rect and picks a shape by name: the three drawn here come first, then whatever
 * SymbolIcon knows. BusyIndicator advances a step counter from a timer tied to its show and hide
 * events. ResultRow paints just its background, and the child widgets in its layout appear on top.
 */
#include "ui/settings/search_widgets.h"

#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/pane_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The largest centred square: a 30 × 20 rect gives side 20, starting 5 in from the left.
QRectF squareIn(const QRectF &rect)
{
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

void paintMagnifier(QPainter &painter, const QRectF &box, const QColor &color)
{
    const qreal s = box.width();
    // The floor of 1.2 takes over below a box of 10, where 12 % would be too thin.
    QPen pen(color, std::max(1.2, s * 0.12), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF lens(box.left() + s * 0.08, box.top() + s * 0.08, s * 0.6, s * 0.6);
    painter.drawEllipse(lens);
    // The lens radius is 0.3 s and 0.7071 is the cosine of 45°, so the handle starts on the rim at
    // the lower right instead of inside the lens.
    const QPointF from = lens.center() + QPointF(s * 0.3 * 0.7071, s * 0.3 * 0.7071);
    painter.drawLine(from, QPointF(box.right() - s * 0.08, box.bottom() - s * 0.08));
}

void paintCrossedDisc(QPainter &painter, const QRectF &box, const QColor &color)
{
    const qreal s = box.width();
    QPainterPath disc;
    disc.addEllipse(box);
    // The cross is cut out of the disc, so it shows whatever lies behind.
    QPainterPath cross;
    const qreal arm = s * 0.2;
    const qreal thick = s * 0.09;
    const QPointF c = box.center();
    QPainterPath bar;
    // The bar is centred on the origin so that it turns about its own middle; the transform
    // rotates it first and then moves it to the disc's centre.
    bar.addRect(QRectF(-arm, -thick, 2 * arm, 2 * thick));
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(45);
    cross.addPath(turn.map(bar));
    // This adds to the 45° already set, so the second bar lies at 135°, at right angles to the
    // first.
    turn.rotate(90);
    cross.addPath(turn.map(bar));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // simplified() merges the two bars into one outline; under the path's odd-even fill their
    // overlap would otherwise count as outside the cross.
    painter.drawPath(disc.subtracted(cross.simplified()));
}

void paintCheckmark(QPainter &painter, const QRectF &box, const QColor &color)
{
    const qreal s = box.width();
    QPen pen(color, std::max(1.4, s * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(box.left() + s * 0.14, box.top() + s * 0.54);
    tick.lineTo(box.left() + s * 0.4, box.top() + s * 0.8);
    tick.lineTo(box.left() + s * 0.88, box.top() + s * 0.22);
    painter.drawPath(tick);
}

} // namespace

GlyphView::GlyphView(QString name, QColor color, int size, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_color(std::move(color))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void GlyphView::paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    const QRectF box = squareIn(rect);
    // The shape painters change pen and brush freely; save and restore keep that from the caller's
    // painter, also when no name matches.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (name == u"magnifyingglass"_s)
        paintMagnifier(painter, box, color);
    else if (name == u"xmark.circle.fill"_s)
        paintCrossedDisc(painter, box, color);
    else if (name == u"checkmark"_s)
        paintCheckmark(painter, box, color);
    else if (SymbolIcon::isKnown(name))
        SymbolIcon::paint(painter, box, name, color);
    painter.restore();
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), m_name, m_color);
}

BusyIndicator::BusyIndicator(int size, QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(size, size);
    m_timer->setInterval(80);
    // Twelve steps of 80 ms make one turn in just under a second.
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

// drawArc counts in sixteenths of a degree, and negative angles run clockwise: at step 3 the arc
// starts at -3 × 30 × 16 = -1440, a quarter turn past three o'clock.
void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2-wide pen reaches 1 beyond the arc's box, so the 1.5 inset keeps the ring from being
    // clipped.
    const QRectF box = squareIn(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    QColor color = PaneStyle::secondaryTextColor(palette());
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // A three-quarter ring, turned a twelfth per step.
    painter.drawArc(box, -m_step * 30 * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

// The step is not reset, so the ring goes on from the same angle when shown again.
void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

ResultRow::ResultRow(QWidget *parent) : QAbstractButton(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(6, 4, 6, 4);
    m_row->setSpacing(8);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The row becomes the widget's parent and so its owner. A widget put in through row() directly
// does not get the mouse attribute from here.
void ResultRow::add(QWidget *widget, int stretch)
{
    widget->setParent(this);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(widget, stretch);
}

// The vertical size policy is Fixed, so this hint sets the row's height in a layout.
QSize ResultRow::sizeHint() const
{
    return m_row->sizeHint();
}

QSize ResultRow::minimumSizeHint() const
{
    return m_row->minimumSize();
}

void ResultRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered && !isDown() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = PaneStyle::accentColor(palette());
    fill.setAlphaF(isDown() ? 0.22 : 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // One unit stays clear above and below, so the highlights of touching rows do not merge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 6, 6);
}

void ResultRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ResultRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
