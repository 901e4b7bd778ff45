#pragma once

#include "core/models/strip_style.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;

// The animated island background: twelve procedural effects, each tinted with one of nine
// colours, drawn on the CPU into a small image that is then scaled up smoothly. The island is
// a short, dark strip, so a quarter of its resolution on each axis looks the same as the full
// one at a sixteenth of the cost.

// The name the settings show for a style, e.g. "Aurora ribbons".
QString label(ShaderStyle style);

// A tint as red, green, blue and alpha from 0 to 1. The rainbow tint is white: its effects
// colour themselves.
std::array<float, 4> rgbaFloat(ShaderColor color);
bool isRainbow(ShaderColor color);
// The tint as an opaque sRGB colour, for colour pickers.
QColor swatch(ShaderColor color);

namespace ShaderBackground {

// The frame rate for the marquee frame-rate setting: 15 to 30 per second.
int frameRate(qint64 requestedFps);

// The effect time for a wall-clock instant: seconds since 1 January 2001 UTC, wrapping to 0
// at every full hour.
double timeAt(const QDateTime &now);

// The pixel size of the frame for an area of `points` on a screen of `devicePixelRatio`:
// a quarter on each axis, at least one pixel while the area is not empty.
QSize frameSize(const QSizeF &points, qreal devicePixelRatio);

// Draws one frame of `style` tinted with `color` at `time` seconds into all of `target`,
// opaque. The effect is laid out in units of the target's height, so a quarter-size frame
// shows the same picture as a full-size one of the same shape. The same arguments always give
// the same pixels; the time wraps every hour.
// A style that is none of the twelve draws black.
void render(ShaderStyle style, ShaderColor color, QImage &target, double time);

} // namespace ShaderBackground

// What the island background shows: black, or the effect chosen in the settings.
struct ShaderLook
{
    bool enabled = false;
    ShaderStyle style = ShaderStyle::Aurora;
    ShaderColor color = ShaderColor::Purple;

    // The three settings as they are now; unreadable values read as their defaults.
    static ShaderLook fromSettings();

    friend bool operator==(const ShaderLook &, const ShaderLook &) = default;
};

// Paints the island background: black while the effect is off; with the effect on, a still
// gradient from a faint tint to black when motion is reduced, else the effect's frame for
// `time`. One instance per painted surface: it keeps the last frame, so a repaint without a
// new time costs only the scaling.
class ShaderOrBlack
{
public:
    void paint(QPainter &painter, const QRectF &rect, const ShaderLook &look, double time, bool reduceMotion,
               qreal opacity = 1.0);

private:
    struct FrameKey
    {
        ShaderStyle style = ShaderStyle::Aurora;
        ShaderColor color = ShaderColor::Purple;
        QSize pixels;
        qreal ratio = 0;
        double time = 0;

        friend bool operator==(const FrameKey &, const FrameKey &) = default;
    };

    const QImage &frameFor(const FrameKey &key);

    QImage m_frame;
    FrameKey m_key;
};
