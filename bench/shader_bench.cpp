// The island background's cost per frame, at up to 30 frames a second for as long as the
// effect is on: each style drawn into the quarter-size frame of a 240 × 32 island at 1× and
// 2×, and the whole paint (frame plus smooth scaling) at 2×.
#include "ui/components/shader_background.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr auto styles = Prefs::allCases<ShaderStyle>();
constexpr QSizeF island{240, 32};

// Arguments: the style's index, the device pixel ratio.
void BM_ShaderRender(benchmark::State &state)
{
    const ShaderStyle style = styles[size_t(state.range(0))];
    QImage frame(ShaderBackground::frameSize(island, qreal(state.range(1))), QImage::Format_RGB32);
    double time = 100;
    for (auto _ : state) {
        ShaderBackground::render(style, ShaderColor::Purple, frame, time);
        benchmark::DoNotOptimize(frame.constBits());
        time += 1.0 / 30;
    }
    state.SetLabel(Prefs::rawValue(style).toStdString());
}
BENCHMARK(BM_ShaderRender)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(styles.size()) - 1, 1), {1, 2}})
    ->Unit(benchmark::kMicrosecond);

// What one frame of a visible island costs on a 2× screen, scaling included.
void BM_ShaderOrBlackPaint(benchmark::State &state)
{
    const ShaderStyle style = styles[size_t(state.range(0))];
    const ShaderLook look{true, style, ShaderColor::Purple};
    QImage surface((island * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(2);
    ShaderOrBlack background;
    double time = 100;
    for (auto _ : state) {
        QPainter painter(&surface);
        // The backing store is cleared first, as a widget's is; Qt's vectorised fill leaves
        // the vector unit in a state the effects must not pay for.
        painter.fillRect(QRectF(QPointF(0, 0), island), Qt::transparent);
        background.paint(painter, QRectF(QPointF(0, 0), island), look, time, false);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
        time += 1.0 / 30;
    }
    state.SetLabel(Prefs::rawValue(style).toStdString());
}
BENCHMARK(BM_ShaderOrBlackPaint)->DenseRange(0, int(styles.size()) - 1, 1)->Unit(benchmark::kMicrosecond);

} // namespace
