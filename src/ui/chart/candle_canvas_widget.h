#pragma once

#include "ui/chart/candle_canvas.h"
#include "ui/chart/crosshair_layer.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

// The candle plot as a widget, with the crosshair laid over it. The plot is rendered once into
// a pixmap and kept until its input, the widget's size or the device pixel ratio changes; the
// crosshair is painted on top from an input of its own, so moving the pointer only blits the
// cached plot and draws two lines.
class CandleCanvasWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CandleCanvasWidget(QWidget *parent = nullptr);

    const CandleCanvasInput &input() const { return m_input; }
    // Schedules a repaint when the input differs from the current one.
    void setInput(const CandleCanvasInput &input);

    const std::optional<CrosshairInput> &crosshair() const { return m_crosshair; }
    // Shows the crosshair, or hides it with nullopt; the plot is not rendered again.
    void setCrosshair(const std::optional<CrosshairInput> &crosshair);

    // How many times the plot has been rendered into its cache.
    int plotRenderCount() const { return m_renders; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void renderPlot(QSize size, qreal ratio);

    CandleCanvasInput m_input;
    std::optional<CrosshairInput> m_crosshair;

    // The cached plot and what it was rendered from.
    QPixmap m_plot;
    CandleCanvasInput m_plotInput;
    QSize m_plotSize;
    qreal m_plotRatio = 0;
    int m_renders = 0;
};
