#pragma once

#include "core/platform/clock.h"
#include "ui/components/shader_background.h"

#include <QWidget>

#include <functional>

class ShaderDriver;

// The live preview of the strip background: the chosen style and colour drawn by the strips'
// own renderer, animated by a frame clock of its own while it is shown, inside a rounded
// rectangle with a faint white border. It follows the shader and frame-rate settings; with
// motion reduced it shows the strips' still picture.
class ShaderPreview : public QWidget
{
    Q_OBJECT

public:
    explicit ShaderPreview(std::function<bool()> reduceMotion, Clock &clock = Clock::system(),
                           QWidget *parent = nullptr);
    ~ShaderPreview() override;

    // The picture for `size` logical pixels at `devicePixelRatio`: transparent outside the
    // rounded rectangle.
    QImage picture(const QSize &size, qreal devicePixelRatio) const;

    const ShaderDriver &driver() const { return *m_driver; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ShaderDriver *m_driver; // a child
    mutable ShaderOrBlack m_background; // keeps the last frame for repaints without a new one
};
