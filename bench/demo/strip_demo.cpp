// The strips on every screen, fed by a scripted market instead of the network: for screenshots
// and for measuring what the strips cost. Never touches the user's settings; it keeps its own in
// a temporary folder.
//
//   fennerwhisk-strip-demo [--sides news,strip] [--mode paged|marquee] [--count N] [--fps N]
//                          [--interval S] [--screenshot FILE [--after MS]] [--seconds S] [--backdrop] [--expanded]
//                          [--first-launch [--weather-label TEXT] [--add-symbol SYMBOL] [--fahrenheit]
//                                          [--social-noun TEXT]]
#include "core/models/settings_keys.h"
#include "core/platform/clock.h"
#include "core/prefs/key.h"
#include "core/prefs/raw_enum.h"
#include "ui/app/expansion.h"
#include "ui/components/reduce_motion.h"
#include "ui/components/shader_driver.h"
#include "ui/notch/host_panel.h"
#include "ui/notch/screens.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/marquee_clock.h"
#include "ui/strips/strip_row.h"

#include "strip_demo_data.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Turns the options into stored settings. On a bad value it prints what the option takes and
// returns false, upon which main exits with 2; settings written up to then stay in the temporary
// folder.
bool applySettings(const QCommandLineParser &parser)
{
    using namespace SettingsKeys;
    const QStringList sides = parser.value(u"sides"_s).split(u',');
    // value() gives an empty string for a missing item where operator[] would assert, so the
    // number of items can be checked afterwards together with the parsed modes.
    const auto a = Prefs::fromRawValue<SideMode>(sides.value(0));
    const auto b = Prefs::fromRawValue<SideMode>(sides.value(1));
    const auto display = Prefs::fromRawValue<TickerDisplayMode>(parser.value(u"mode"_s));
    if (sides.size() != 2 || !a || !b || !display) {
        std::fprintf(stderr, "--sides takes two of news, breakingNews, strip; --mode paged or marquee\n");
        return false;
    }
    Prefs::setValue(fennerwhiskSideAMode(), *a);
    Prefs::setValue(fennerwhiskSideBMode(), *b);
    Prefs::setValue(fennerwhiskTickerDisplayMode(), *display);
    Prefs::setValue(fennerwhiskCompactTickerCount(), parser.value(u"count"_s).toLongLong());
    Prefs::setValue(fennerwhiskMarqueeFPS(), parser.value(u"fps"_s).toLongLong());
    Prefs::setValue(fennerwhiskMarqueeSpeed(), 30.0);
    // The option has no default, so leaving it out keeps the setting's own value.
    if (parser.isSet(u"interval"_s))
        Prefs::setValue(fennerwhiskPageInterval(), parser.value(u"interval"_s).toDouble());
    if (parser.isSet(u"widths"_s)) {
        const QStringList widths = parser.value(u"widths"_s).split(u',');
        bool leftOk = false;
        bool rightOk = false;
        // A missing item reads as an empty string, which fails the conversion and so lands in the
        // same error as text that isn't a number.
        const double left = widths.value(0).toDouble(&leftOk);
        const double right = widths.value(1).toDouble(&rightOk);
        if (widths.size() != 2 || !leftOk || !rightOk) {
            std::fprintf(stderr, "--widths takes two percentages, left and right\n");
            return false;
        }
        // The two factors go with the asymmetric switch. Percentages become fractions: 80,120 is
        // stored as 0.8 and 1.2.
        Prefs::setValue(fennerwhiskWidthAsymmetric(), true);
        Prefs::setValue(fennerwhiskIslandFactorLeft(), left / 100);
        Prefs::setValue(fennerwhiskIslandFactorRight(), right / 100);
    }
    if (parser.isSet(u"height"_s)) {
        bool ok = false;
        const double height = parser.value(u"height"_s).toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "--height takes the strip's height in points\n");
            return false;
        }
        Prefs::setValue(fennerwhiskSimulatedIslandHeight(), height);
    }
    return true;
}

// The demonstration's lines with an hour of five-minute candles for every market ticker, as
// the drop-down panel charts them: a slow swing around today's price that moves on each step.
// Without `candles`, only the sparkline through their closes, as while candles fail to load.
QList<TickerLine> withHistory(const QList<TickerLine> &lines, int step, bool candles)
{
    constexpr int candleCount = 48;
    QList<TickerLine> result;
    int seed = 0;
    for (const TickerLine &line : lines) {
        // Counted for lines of other kinds as well, so a ticker's curve depends on its place in
        // the list.
        ++seed;
        if (line.kind() != SlotKind::Ticker) {
            result.append(line);
            continue;
        }
        // The line is rebuilt from its accessors because the history has to be in the fields
        // before a TickerLine is constructed. A field that isn't copied here falls back to its
        // default in the expanded panel, so a new one needs a line of its own below.
        TickerLine::Fields fields;
        fields.symbol = line.symbol();
        fields.priceText = line.priceText();
        fields.pctText = line.pctText();
        fields.isUp = line.isUp();
        fields.pnlText = line.pnlText();
        fields.pnlIsUp = line.pnlIsUp();
        fields.stats = line.stats();
        fields.kind = line.kind();
        fields.id = line.id();
        fields.valuePrefix = line.valuePrefix();
        fields.valueSuffix = line.valueSuffix();
        fields.secondaryText = line.secondaryText();
        fields.colorSemantic = line.colorSemantic();
        fields.isStale = line.isStale();
        fields.valueLevel = line.valueLevel();
        fields.secondaryLevel = line.secondaryLevel();
        fields.colorMode = line.colorMode();
        fields.palette = line.palette();
        // The C locale reads the text the same way whatever the user's locale. Text that isn't a
        // number gives 0, and every candle is then flat at 0.
        const double price = QLocale::c().toDouble(line.priceText());
        // The history starts 1.5% on the far side of today's price, so that it leads up or down to
        // it as the line says: at a price of 200 it starts at 197 for a rise and 203 for a fall.
        double close = price * (line.isUp() ? 0.985 : 1.015);
        for (int i = 0; i < candleCount; ++i) {
            const double open = close;
            // Spreads the gap still open over the candles still to come, which corrects for the
            // swings so far. From 197 to 200 the first step is 3 / 48 = 0.0625. The divisor is 1
            // at the last candle and never reaches 0.
            const double drift = (price - open) / double(candleCount - i);
            // At most 0.4% of the price either way, 0.8 at a price of 200. Adding the step to the
            // index moves the wave one candle to the left with each publication, and the seed
            // keeps tickers from swinging in unison.
            const double swing = price * 0.004 * std::sin((i + step) * 0.6 + seed);
            // The last close is the price itself, with no swing, so the chart ends exactly at the
            // number shown beside it.
            close = i == candleCount - 1 ? price : open + drift + swing;
            // Between 0.15% and 0.3% of the price, so 0.3 to 0.6 at 200. It doesn't depend on the
            // step, so wicks keep their length while the bodies move.
            const double wick = price * 0.0015 * (1 + std::abs(std::sin(i * 1.7 + seed)));
            if (candles)
                fields.candles.append({open, std::max(open, close) + wick, std::min(open, close) - wick, close});
            // Filled with or without candles, since the sparkline is what remains when they are
            // missing.
            fields.spark.append(close);
        }
        result.append(TickerLine(fields));
    }
    return result;
}

// A plain desktop under the strips, so that screenshots show their outline.
class Backdrop : public QWidget
{
public:
    // Without a parent it is a window of its own, and bypassing the X11 window manager keeps the
    // geometry from being adjusted to panels or work areas. It shows itself, so constructing one
    // is enough.
    explicit Backdrop(const QRect &screen) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        setGeometry(screen);
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(0x4c, 0x56, 0x6a));
        gradient.setColorAt(1, QColor(0x2e, 0x34, 0x40));
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Settings of its own, whatever the environment says.
    QTemporaryDir home;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {u"sides"_s, u"What the left and right flank show."_s, u"a,b"_s, u"news,strip"_s},
        {u"mode"_s, u"Ticker display mode."_s, u"mode"_s, u"paged"_s},
        {u"count"_s, u"Ticker cells per page."_s, u"n"_s, u"3"_s},
        {u"fps"_s, u"Marquee frame rate."_s, u"n"_s, u"60"_s},
        {u"interval"_s, u"Seconds between ticker pages."_s, u"s"_s},
        {u"widths"_s, u"Asymmetric flank widths: percent of the room on each side."_s, u"left,right"_s},
        {u"height"_s, u"The strip's height in points."_s, u"pt"_s},
        {u"screenshot"_s, u"Save the top of the screen to this file, then quit."_s, u"file"_s},
        {u"after"_s, u"Milliseconds before the screenshot."_s, u"ms"_s, u"1500"_s},
        {u"seconds"_s, u"Quit after this many seconds."_s, u"s"_s},
        {u"backdrop"_s, u"Show a plain desktop under the strips."_s},
        {u"expanded"_s, u"Open the drop-down panel under the strips."_s},
        {u"no-candles"_s, u"Give the panel no candles, as while they fail to load: sparklines only."_s},
        {u"first-launch"_s,
         u"Show the first-launch watchlist with its system slots, a weather and a social slot instead of the demo market."_s},
        {u"weather-label"_s, u"The weather slot's label with --first-launch."_s, u"text"_s, u"PAR"_s},
        {u"add-symbol"_s, u"A ticker added after the weather and social slots with --first-launch."_s, u"symbol"_s},
        {u"fahrenheit"_s, u"The weather slot's temperature in °F with --first-launch."_s},
        {u"social-noun"_s, u"What the social slot's count server calls its count with --first-launch."_s, u"text"_s,
         u"stars"_s},
    });
    parser.process(app);
    // Runs before any strip object exists, so that the panels are built with these settings
    // already stored.
    if (!applySettings(parser))
        return 2;

    // Created ahead of the panels, so that they open on top of it.
    std::vector<std::unique_ptr<Backdrop>> backdrops;
    if (parser.isSet(u"backdrop"_s)) {
        for (const QScreen *screen : QGuiApplication::screens())
            backdrops.push_back(std::make_unique<Backdrop>(screen->geometry()));
    }

    // The expansion and the shader driver are declared before the panels that receive them. Locals
    // are destroyed in reverse order, so the panels go first, while both still exist.
    Expansion expansion;
    const StripContext context{Clock::system(), MarqueeClock::shared(), FrameDriver::shared(), expansion,
                               [] { return ReduceMotion::enabled(); }};
    ShaderDriver shader([] { return ReduceMotion::enabled(); });
    const bool expanded = parser.isSet(u"expanded"_s);
    const bool candles = !parser.isSet(u"no-candles"_s);
    std::vector<std::unique_ptr<HostPanel>> panels;
    for (const ScreenInfo &screen : Screens::current()) {
        panels.push_back(std::make_unique<HostPanel>(screen, context, shader));
        if (expanded) {
            // Held open, as the hotkey opens it.
            expansion.setExpanded(true);
            expansion.setPinned(true);
            // The expansion is one object for all screens, but the layout belongs to each panel
            // and has to be done for each.
            panels.back()->relayout(screen, true, double(Prefs::value(SettingsKeys::fennerwhiskExpandedHeight())),
                                    false);
        }
    }

    const bool firstLaunch = parser.isSet(u"first-launch"_s);
    const QString weatherLabel = parser.value(u"weather-label"_s);
    const QString addedSymbol = parser.value(u"add-symbol"_s);
    const TemperatureUnit unit = parser.isSet(u"fahrenheit"_s) ? TemperatureUnit::Fahrenheit : TemperatureUnit::Celsius;
    const QString noun = parser.value(u"social-noun"_s);
    int step = 0;
    // Sends one step of the market to every panel. It captures main's locals by reference, which
    // holds because exec() returns before they go out of scope.
    auto publish = [&] {
        const QList<TickerLine> market = firstLaunch
            ? StripDemoData::firstLaunch(step, weatherLabel, addedSymbol, unit, noun)
            : StripDemoData::tickers(step);
        // The history is worked out only when the drop-down panel is open to chart it; the strips
        // alone get the market's lines as they are.
        const QList<TickerLine> lines = expanded ? withHistory(market, step, candles) : market;
        for (const auto &panel : panels) {
            panel->stripRow().setTickers(lines);
            // The news is set once, on the first call. The step advances only after the loop, so
            // each panel gets it.
            if (step == 0)
                panel->stripRow().setNews(StripDemoData::news(QDateTime::currentDateTime()));
        }
        ++step;
    };
    // Called once by hand, so the strips have content before the event loop starts instead of
    // staying empty for the timer's first second. A screenshot at the default 1500 ms therefore
    // shows the second step, published at 1000 ms.
    publish();
    // The engine publishes its lines once a second.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, publish);
    tick.start(1000);

    if (parser.isSet(u"screenshot"_s)) {
        QTimer::singleShot(parser.value(u"after"_s).toInt(), &app, [&] {
            QScreen *screen = QGuiApplication::primaryScreen();
            const QRect panel = panels.empty() ? QRect() : panels.front()->geometry();
            // Leaves a margin of 24 at the sides and 16 below, but none above, and keeps to the
            // screen. A panel at (560, 0) of 800 × 40 on a 1920 × 1080 screen gives (536, 0) and
            // 848 × 56.
            const QRect area = panel.adjusted(-24, 0, 24, 16).intersected(screen->geometry());
            // Taken from the screen rather than the widget, so the backdrop around the panel's
            // outline is in the picture.
            const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            if (!shot.save(parser.value(u"screenshot"_s)))
                std::fprintf(stderr, "could not save the screenshot\n");
            app.quit();
        });
    }
    // Fractions count: 2.5 quits after 2500 ms. It works independently of --screenshot, and
    // whichever timer fires first ends the program.
    if (parser.isSet(u"seconds"_s))
        QTimer::singleShot(int(parser.value(u"seconds"_s).toDouble() * 1000), &app, &QCoreApplication::quit);
    return app.exec();
}
