#pragma once

#include "ui/chart/sub_pane_canvas.h"

#include <QWidget>

// One indicator pane as a widget; it repaints only when its input changes.
class SubPaneCanvasWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SubPaneCanvasWidget(QWidget *parent = nullptr);

    const SubPaneCanvasInput &input() const { return m_input; }
    // Schedules a repaint when the input differs from the current one.
    void setInput(const SubPaneCanvasInput &input);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SubPaneCanvasInput m_input;
};
