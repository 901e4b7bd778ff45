// The whole-program tests' scripted market as a process of its own, for measuring the real
// program against it (scripts/measure-agent). It seeds a settings file, serves the market on
// loopback, prints the two addresses on one line and runs until it is killed. Unlike the
// journeys' market, prices move: every second each market takes a small random step, so every
// mid-price frame changes what the strips show.
#include "scripted_services.h"

#include "core/models/news_feed.h"
#include "core/models/settings_keys.h"
#include "core/models/watch_entry.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// `count` ticker slots over the served markets, each under a symbol of its own.
QList<WatchEntry> manySlots(int count)
{
    const QStringList coins{u"BTC"_s,        u"ETH"_s,    u"SOL"_s,      u"xyz:SP500"_s, u"xyz:XYZ100"_s,
                            u"xyz:NATGAS"_s, u"xyz:CL"_s, u"xyz:NVDA"_s, u"xyz:GOLD"_s};
    const QStringList quotes{u"^VIX"_s, u"AAPL"_s};
    QList<WatchEntry> entries;
    for (int i = 0; i < count; ++i) {
        WatchEntry entry;
        const int pick = i % int(coins.size() + quotes.size());
        if (pick < coins.size()) {
            const QString &coin = coins.at(pick);
            entry.source = u"hl"_s;
            entry.hl = coin;
            if (coin.startsWith(u"xyz:"))
                entry.dex = u"xyz"_s;
            entry.sym = coin.section(u':', -1) + u'-' + QString::number(i);
        } else {
            const QString &symbol = quotes.at(pick - coins.size());
            entry.source = u"yahoo"_s;
            entry.yahoo = symbol;
            entry.delayMin = 15;
            entry.sym = symbol.mid(symbol.startsWith(u'^') ? 1 : 0) + u'-' + QString::number(i);
        }
        entries.append(entry);
    }
    return entries;
}

// Writes what a returning user with the scripted feeds has, the modes of the two sides and the
// pins; with `tickers` above 0, a watchlist of that many tickers.
bool seed(const QString &file, SideMode sideA, SideMode sideB, const QStringList &pins, int tickers,
          const ScriptedServices &services)
{
    using namespace SettingsKeys;
    QDir().mkpath(QFileInfo(file).path());
    UserDefaults suite = UserDefaults::atPath(file);
    if (tickers > 0)
        Prefs::setValue(suite, fennerwhiskWatchlist(), manySlots(tickers));
    Prefs::setValue(suite, fennerwhiskNewsFeeds(),
                    QList<NewsFeed>{{u"Markets Daily"_s, services.feedURL(u"markets"_s), false}});
    Prefs::setValue(suite, fennerwhiskNewsFeedsB(),
                    QList<NewsFeed>{{u"World Wire"_s, services.feedURL(u"world"_s), false}});
    Prefs::setValue(suite, fennerwhiskHasSeenWelcome(), true);
    Prefs::setValue(suite, fennerwhiskSideAMode(), sideA);
    Prefs::setValue(suite, fennerwhiskSideBMode(), sideB);
    Prefs::setValue(suite, fennerwhiskTickerDisplayMode(), TickerDisplayMode::Paged);
    if (!pins.isEmpty())
        Prefs::setValue(suite, fennerwhiskPinnedSlots(), pins);
    return suite.synchronize();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Serves the scripted market on loopback and prints "
                                     "\"<http base> <stream address>\" on one line."_s);
    parser.addHelpOption();
    const QCommandLineOption settings(u"seed"_s, u"Settings file to write before serving."_s, u"file"_s);
    const QCommandLineOption sides(u"sides"_s, u"Modes of sides A and B: news,strip (default) or strip,strip."_s,
                                   u"a,b"_s, u"news,strip"_s);
    const QCommandLineOption pinned(u"pins"_s, u"Slots to pin, by pin key: BTC,sys|cpuRam (default none)."_s,
                                    u"keys"_s);
    const QCommandLineOption tickers(u"slots"_s, u"Seed a watchlist of this many tickers over the served markets."_s,
                                     u"n"_s, u"0"_s);
    parser.addOptions({settings, sides, pinned, tickers});
    parser.process(app);

    const QStringList modes = parser.value(sides).split(u',');
    const auto mode = [](const QString &name) { return name == u"news" ? SideMode::News : SideMode::Strip; };
    if (modes.size() != 2) {
        std::fprintf(stderr, "--sides takes two modes, e.g. news,strip\n");
        return 2;
    }

    ScriptedServices services;
    if (parser.isSet(settings) &&
        !seed(parser.value(settings), mode(modes[0]), mode(modes[1]),
              parser.value(pinned).split(u',', Qt::SkipEmptyParts), parser.value(tickers).toInt(), services)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(parser.value(settings)));
        return 1;
    }

    // A random walk of a tenth of a percent a second around each served price.
    QHash<QString, double> prices{{u"BTC"_s, 61'200},       {u"ETH"_s, 2'450},         {u"SOL"_s, 153},
                                  {u"xyz:SP500"_s, 5'202},  {u"xyz:XYZ100"_s, 18'382}, {u"xyz:CL"_s, 71.28},
                                  {u"xyz:NATGAS"_s, 3.264}, {u"xyz:NVDA"_s, 126.25},   {u"xyz:GOLD"_s, 2'373.5}};
    QTimer walk;
    walk.setInterval(1s);
    QObject::connect(&walk, &QTimer::timeout, [&] {
        for (auto it = prices.begin(); it != prices.end(); ++it) {
            *it *= 1 + (QRandomGenerator::global()->generateDouble() - 0.5) * 0.002;
            services.setLast(it.key(), *it);
        }
    });
    walk.start();

    std::printf("%s %s\n", qPrintable(services.http.url().toString()), qPrintable(services.stream.url().toString()));
    std::fflush(stdout);
    return app.exec();
}
