// What one frame of a flank costs on a 2× screen: the background and the strip's content,
// clipped to the flank's outline, as the strip row paints it while a marquee scrolls.
#include "core/models/settings_keys.h"
#include "core/platform/clock.h"
#include "core/prefs/key.h"
#include "ui/app/expansion.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/marquee_clock.h"
#include "ui/strips/news_strip.h"
#include "ui/strips/strip_row.h"
#include "ui/strips/ticker_strip.h"

#include "demo/strip_demo_data.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// The left flank of a 1920-point-wide screen's island.
constexpr FlankLayout flank{186.8, 32, NotchEdge::Trailing, 12, false};

StripContext context(Expansion &expansion)
{
    return StripContext{Clock::system(), MarqueeClock::shared(), FrameDriver::shared(), expansion, {}};
}

void paintFrames(benchmark::State &state, StripComponent &strip)
{
    strip.setLayout(flank);
    strip.setShown(true);
    const qreal ratio = qreal(state.range(0));
    QImage surface((QSizeF(flank.width, flank.height) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(ratio);
    const QRectF rect(0, 0, flank.width, flank.height);
    const QPainterPath outline = StripRow::flankOutline(rect, flank.notchEdge, flank.outerBottomCornerRadius);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect, Qt::black);
        painter.setClipPath(outline);
        strip.paint(painter, rect);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

// Arguments: the device pixel ratio.
void BM_NewsFlankFrame(benchmark::State &state)
{
    Expansion expansion;
    NewsStrip strip(context(expansion));
    strip.setNews(StripDemoData::news(QDateTime::currentDateTime()));
    paintFrames(state, strip);
}
BENCHMARK(BM_NewsFlankFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Arguments: the device pixel ratio, the display mode (0 paged, 1 marquee).
void BM_TickerFlankFrame(benchmark::State &state)
{
    const auto mode = state.range(1) ? TickerDisplayMode::Marquee : TickerDisplayMode::Paged;
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), mode);
    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(3));
    Expansion expansion;
    TickerStrip strip(context(expansion));
    strip.setLines(StripDemoData::tickers());
    paintFrames(state, strip);
    state.SetLabel(mode == TickerDisplayMode::Marquee ? "marquee" : "paged");
    Prefs::removeAll(UserDefaults::standard());
}
BENCHMARK(BM_TickerFlankFrame)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

// What the engine's second costs the paged ticker strip over a long watchlist: every price moved,
// the strip laid out again. Arguments: the number of slots; the other flank: 0 news, 1 tickers
// on a flank of the same size, 2 tickers on one half as wide (both flanks planned, as their row
// plans them).
void BM_TickerStripSecond(benchmark::State &state)
{
    Prefs::setValue(SettingsKeys::fennerwhiskTickerDisplayMode(), TickerDisplayMode::Paged);
    Prefs::setValue(SettingsKeys::fennerwhiskCompactTickerCount(), qint64(3));
    Expansion expansion;
    TickerStrip strip(context(expansion));
    TickerPlan::Measures measures;
    const QSizeF size(flank.width, flank.height);
    const QSizeF partner(flank.width / double(std::max<qint64>(state.range(1), 1)), flank.height);
    strip.setLayout(flank);
    strip.setShown(true);
    const auto lines = [count = state.range(0)](int second) {
        QList<TickerLine> list;
        list.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            list.append(TickerLine(
                TickerLine::Fields{.symbol = QStringLiteral("COIN%1").arg(i),
                                   .priceText = QString::number(100 + i + second * 0.01, 'f', 2),
                                   .pctText = QString::number(second % 7 - 3.5, 'f', 2),
                                   .isUp = second % 2 == 0,
                                   .id = QStringLiteral("coin%1").arg(i),
                                   .valuePrefix = QStringLiteral("$"),
                                   .secondaryText = QString::number(second % 7 - 3.5, 'f', 2) + QLatin1Char('%')}));
        }
        return list;
    };
    const QList<TickerLine> seconds[] = {lines(0), lines(1)};
    int second = 0;
    for (auto _ : state) {
        const QList<TickerLine> &shown = seconds[second];
        if (state.range(1) > 0)
            strip.setPlan(shown, TickerPlan::plan(shown, {size, partner}, TickerPlan::Settings::read(), measures)[0]);
        else
            strip.setLines(shown);
        second ^= 1;
    }
    Prefs::removeAll(UserDefaults::standard());
}
BENCHMARK(BM_TickerStripSecond)->ArgsProduct({{1000, 10000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

} // namespace
