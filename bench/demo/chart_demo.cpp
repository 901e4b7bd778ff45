// A chart window over a scripted market, for screenshots: 300 hourly candles, EMA, Bollinger
// bands and RSI, the pointer over the plot. Keeps its settings in a temporary folder.
//
//   fennerwhisk-chart-demo --screenshot FILE [--after MS] [--span-days DAYS]
#include "core/chart/chart_view_model.h"
#include "core/indicators/indicator_config.h"
#include "core/indicators/indicator_selection.h"
#include "core/models/settings_keys.h"
#include "core/models/ticker_line.h"
#include "core/models/watch_entry.h"
#include "core/prefs/key.h"
#include "ui/chart/candle_canvas_widget.h"
#include "ui/chart/chart_window.h"
#include "ui/chart/fullscreen_chart_view.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Awaits nothing, so the whole list is ready by the single co_return. Each candle opens at the
// close before it, which leaves no gaps. The series depends only on the count and the current
// hour, so equal requests within an hour get equal candles; a count of zero gives an empty list.
QCoro::Task<QList<Candle>> scriptedCandles(int count)
{
    QList<Candle> candles;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Integer division drops the minutes: at 10:47 the newest candle starts at 10:00, and with 300
    // candles the first one starts 299 hours earlier.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 3600 * 3600, QTimeZone::utc())
                                .addSecs(-3600LL * (count - 1));
    double close = 94'000;
    for (int i = 0; i < count; ++i) {
        const double open = close;
        // Two waves of different length plus a steady rise of 0.09% per candle. For i = 0 the
        // factor is 1 + 0 + 0.004 + 0.0009, so the close is 94,460.6.
        close = open * (1 + 0.006 * std::sin(i * 0.45) + 0.004 * std::cos(i * 0.13) + 0.0009);
        // The sine stays within ±1, so the bracket lies between 0.2 and 2.2 and the spread is
        // positive: the high is above the body and the low below it. The first candle gets 338.4.
        const double spread = open * 0.003 * (1.2 + std::sin(i * 1.7));
        candles.append(Candle{first.addSecs(3600LL * i), open, std::max(open, close) + spread,
                              std::min(open, close) - spread, close, 800 + 400 * std::sin(i * 0.3)});
    }
    co_return candles;
}

// Zooms out as a touchpad would with the pointer at the plot's right edge, which keeps the
// newest candle there, until the span is `seconds`.
void zoomTo(QWidget *plot, const FullscreenChartViewModel &model, double seconds)
{
    // Widget coordinates end at width() - 1; width() itself would already lie outside the plot.
    const QPointF edge(plot->width() - 1, plot->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, edge, plot->mapToGlobal(edge), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    // The step limit ends the loop even if the span never settles, and the check on the domain
    // keeps the division and the logarithm below defined.
    for (int i = 0; i < 50 && model.visibleDomain() > 0; ++i) {
        // Positive when the span has to grow. For four times the span it is ln 4 = 1.386: five
        // events of -100 pixels take off 1.25, and a sixth of -54 the remaining 0.136.
        const double exponent = std::log(seconds / model.visibleDomain());
        // Within about 2% is close enough. It also means that at least some 7 pixels are left to
        // scroll, so the truncation to int below can't produce an event of zero.
        if (std::abs(exponent) < 0.02)
            break;
        // 400 pixels of touchpad scroll change the span by e; one event by at most e^0.25.
        const int pixels = int(std::clamp(-exponent * 400, -100.0, 100.0));
        QWheelEvent wheel(edge, plot->mapToGlobal(edge), QPoint(0, pixels), QPoint(0, pixels), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(plot, &wheel);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it and the folder outlasts
    // whatever still writes settings on the way out.
    QTemporaryDir home;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{u"screenshot"_s, u"Save the chart window to this file, then quit."_s, u"file"_s},
                       {u"after"_s, u"Milliseconds before the screenshot."_s, u"ms"_s, u"2500"_s},
                       {u"span-days"_s, u"Show this many days, the newest candle at the right edge."_s, u"days"_s}});
    parser.process(app);

    using namespace SettingsKeys;
    // These settings have to be stored before present() builds the chart, which is to open with
    // this ticker, timeframe and set of indicators.
    Prefs::setValue(fennerwhiskWatchlist(), {WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}});
    Prefs::setValue(fennerwhiskChartDefaultTimeframe(), u"1h"_s);
    Prefs::setValue(fennerwhiskIndicatorsGlobal(),
                    {IndicatorConfig{u"ema"_s, true, {}}, IndicatorConfig{u"bollinger"_s, true, {}},
                     IndicatorConfig{u"rsi"_s, true, {}}});

    const QList<TickerLine> lines{TickerLine(
        TickerLine::Fields{.symbol = u"BTC"_s, .priceText = u"97,214"_s, .pctText = u"2.31"_s, .isUp = true})};
    FullscreenChartViewModel::Services services;
    services.allTickers = [lines] { return lines; };
    // The ticker list is fixed, so the change callback is dropped and never called.
    services.watchTickers = [](QObject *, std::function<void()>) {};
    // The scripted market answers at once, so whatever else a loader passes is not needed.
    services.loader.exchangeCandles = [](QString, QString, int n, auto &&...) { return scriptedCandles(n); };
    services.loader.quoteCandles = [](QString, QString, int n, auto &&...) { return scriptedCandles(n); };

    // The view takes ownership of the model, so this only observes it and turns null once the
    // model is destroyed. The timer below tests it before zooming.
    QPointer<FullscreenChartViewModel> model;
    // Must be installed before present(), which needs it for the window's content. It captures
    // main's locals by reference; they live until exec() returns.
    ChartWindowRegistry::shared().setContentFactory([&](const QString &symbol, std::function<void()> close) {
        auto viewModel = std::make_unique<FullscreenChartViewModel>(services);
        model = viewModel.get();
        return new FullscreenChartView(symbol, std::move(close), std::move(viewModel));
    });
    ChartWindowRegistry::shared().present(u"BTC"_s);

    if (parser.isSet(u"screenshot"_s)) {
        // The default of 2500 puts the pointer in place at 1250 ms and leaves as long again for
        // repainting before the picture.
        const int after = parser.value(u"after"_s).toInt();
        // The pointer over the plot shows the crosshair and the readout.
        QTimer::singleShot(after / 2, &app, [&parser, &model] {
            QWidget *window = ChartWindowRegistry::shared().controller(u"BTC"_s)->window();
            auto *plot = window ? window->findChild<CandleCanvasWidget *>() : nullptr;
            // Zooming comes first because it leaves the pointer at the right edge; the move below
            // then puts it where the picture wants it. Days become seconds with 86400.
            if (plot && model && parser.isSet(u"span-days"_s))
                zoomTo(plot, *model, parser.value(u"span-days"_s).toDouble() * 86400);
            if (plot) {
                const QPointF pos(plot->width() * 0.62, plot->height() * 0.4);
                QMouseEvent move(QEvent::MouseMove, pos, plot->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(plot, &move);
            }
        });
        QTimer::singleShot(after, &app, [&] {
            QWidget *window = ChartWindowRegistry::shared().controller(u"BTC"_s)->window();
            // A missing window gives a null pixmap, which is reported just like a failed save.
            const QPixmap shot = window ? window->grab() : QPixmap();
            if (shot.isNull() || !shot.save(parser.value(u"screenshot"_s)))
                std::fprintf(stderr, "could not save the screenshot\n");
            app.quit();
        });
    }
    return app.exec();
}
