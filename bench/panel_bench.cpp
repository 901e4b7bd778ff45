// What the drop-down panel costs on each engine tick: 20 tickers of 60 candles each and 100
// headlines handed to an open 1200 × 420 panel, and the repaint that follows.
#include "core/platform/clock.h"
#include "ui/app/expansion.h"
#include "ui/components/shader_driver.h"
#include "ui/panel/expanded_panel.h"
#include "ui/panel/panel_scroll_memory.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/marquee_clock.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int tickerCount = 20;
constexpr int candleCount = 60;
constexpr int headlineCount = 100;

// The lines at `step` seconds: every price moves a little, as on a busy market.
QList<TickerLine> tickers(int step)
{
    QList<TickerLine> lines;
    for (int i = 0; i < tickerCount; ++i) {
        // From 50 for the first ticker to 753 for the last, never zero, so the division for the
        // change is sound.
        const double base = 50.0 + 37.0 * i;
        QList<CandleRow> candles;
        double close = base;
        for (int c = 0; c < candleCount; ++c) {
            const double open = close;
            // Within 2% of the base. The step shifts the phase, so each tick moves the closes one
            // candle to the left, as a live chart would.
            close = base * (1 + 0.02 * std::sin((c + step + i) * 0.37));
            candles.append({open, std::max(open, close) * 1.004, std::min(open, close) * 0.996, close});
        }
        // From the first candle's open, which is the base, to the last close. For ticker 0 at step
        // 0 the last close is 50.16 and the change "+0.32".
        const double change = 100 * (close - candles.front()[0]) / candles.front()[0];
        TickerLine::Fields fields;
        fields.symbol = u"SYM%1"_s.arg(i);
        fields.priceText = QLocale::c().toString(close, 'f', 2);
        fields.pctText = (change >= 0 ? u"+"_s : QString()) + QString::number(change, 'f', 2);
        fields.isUp = change >= 0;
        fields.candles = std::move(candles);
        // Reads fields.candles because the local list has just been moved from; index 3 of a row
        // is its close.
        for (const CandleRow &row : fields.candles)
            fields.spark.append(row[3]);
        lines.append(TickerLine(fields));
    }
    return lines;
}

NewsSnapshot news(const QDateTime &now)
{
    NewsSnapshot snapshot;
    snapshot.loading = false;
    for (int i = 0; i < headlineCount; ++i) {
        snapshot.headlines.append(u"Headline %1: markets move on the latest figures from abroad"_s.arg(i));
        snapshot.breakingMask.append(i % 17 == 0);
        snapshot.urls.append(u"https://news.example/%1"_s.arg(i));
        snapshot.sources.append(i % 2 ? u"Wire"_s : u"Markets"_s);
        snapshot.times.append(now.addSecs(-60 * i));
        // Each headline runs on one lane only: 34 on lane B and 66 on lane A.
        snapshot.laneMask.append(i % 3 == 0 ? NewsSnapshot::laneB : NewsSnapshot::laneA);
    }
    return snapshot;
}

// Arguments: the device pixel ratio.
void BM_PanelTick(benchmark::State &state)
{
    // The panel is handed these objects, so they are declared before it and destroyed after it.
    Expansion expansion;
    const StripContext context{Clock::system(), MarqueeClock::shared(), FrameDriver::shared(), expansion, {}};
    ShaderDriver shader({});
    PanelScrollMemory memory;
    ExpandedPanel panel(context, shader, memory, true);
    panel.resize(1200, 420);
    panel.show();

    const qreal ratio = qreal(state.range(0));
    // At ratio 2 the image has 2400 × 840 pixels. Setting the ratio on it lets the panel paint in
    // its own 1200 × 420 coordinates.
    QImage surface((QSizeF(panel.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(ratio);
    // The engine builds new lines every second; the news changes less often but is handed
    // over with them.
    std::vector<QList<TickerLine>> ticks;
    // Made ahead so that building the lines is not timed. The loop cycles through the eight sets,
    // so consecutive ticks bring changed prices.
    for (int step = 0; step < 8; ++step)
        ticks.push_back(tickers(step));
    const NewsSnapshot headlines = news(QDateTime::currentDateTimeUtc());
    std::size_t step = 0;
    for (auto _ : state) {
        panel.setTickers(ticks[step++ % ticks.size()]);
        panel.setNews(headlines);
        // render() paints over what is there, so the last frame is cleared first; that fill is
        // part of the measured time.
        surface.fill(Qt::transparent);
        panel.render(&surface);
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_PanelTick)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
