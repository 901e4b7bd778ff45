/*
 * Paints a button whose content is a row of child widgets. The children are transparent to the
 * mouse, so hover, press and click all belong to the row, and its size comes from the layout.
 */
#include "ui/settings/tickers/search_widgets.h"

#include "ui/settings/kit/pane_style.h"

#include <QHBoxLayout>
#include <QPainter>

ResultRow::ResultRow(QWidget *parent) : QAbstractButton(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(6, 4, 6, 4);
    m_row->setSpacing(8);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The fixed vertical policy holds a row at its hinted height when the column has room to
    // spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ResultRow::add(QWidget *widget, int stretch)
{
    widget->setParent(this);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(widget, stretch);
}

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
    // At rest nothing is painted and the parent's background shows through.
    if (!m_hovered && !isDown() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = PaneStyle::accentColor(palette());
    // A press wins over hover and focus: a focused row that is held down gets 0.22, not 0.12.
    fill.setAlphaF(isDown() ? 0.22 : 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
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
