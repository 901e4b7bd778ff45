/*
 * Keeps the latest input and repaints the whole pane from it, leaving all drawing to
 * paintSubPaneCanvas.
 */
#include "ui/chart/sub_pane_canvas_widget.h"

#include <QPainter>

SubPaneCanvasWidget::SubPaneCanvasWidget(QWidget *parent) : QWidget(parent)
{ }

void SubPaneCanvasWidget::setInput(const SubPaneCanvasInput &input)
{
    if (input == m_input)
        return;
    m_input = input;
    // Only schedules the paint; Qt may merge several calls.
    update();
}

void SubPaneCanvasWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSubPaneCanvas(painter, QSizeF(size()), m_input);
}
