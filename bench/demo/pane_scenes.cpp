/*
 * Puts the settings panes into fixed states with canned answers, so that a scene needs no network.
 * Work is split around the opening of the window: stage() first writes settings and hands back an
 * override whose factory builds the pane, then act() finds the live pane among the window's
 * children and drives it. The scene's name is all that links the two calls, so a new scene has to
 * be added to isKnown() and to whichever of the two it needs.
 */
#include "pane_scenes.h"

#include "core/models/settings_keys.h"
#include "ui/settings/news/news_lane_section.h"
#include "ui/settings/news/news_pane.h"
#include "ui/settings/tickers/tickers_pane.h"

#include <QScrollBar>

#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

TickersPaneServices cannedServices()
{
    return {
        .coreMarkets =
            [] {
                return QStringList{u"BTC"_s, u"ETH"_s, u"SOL"_s, u"WBTC"_s, u"HYPE"_s};
            },
        .builderMarkets =
            [] {
                return QStringList{u"xyz:TSLA"_s, u"xyz:NVDA"_s};
            },
        .watchMarkets = [](QObject *, std::function<void()>) { return QMetaObject::Connection(); },
        .requestMarkets = [] {},
        .searchYahoo = [](QString query) -> QCoro::Task<QList<YahooSearch::YahooMatch>> {
            // A query with a slash finds no symbols, which keeps them out of the social scene;
            // other text gets the same three matches.
            if (query.contains(u'/'))
                co_return {};
            co_return QList<YahooSearch::YahooMatch>{
                {u"BTC-USD"_s, u"Bitcoin USD"_s, u"CCC"_s, u"CRYPTOCURRENCY"_s},
                {u"BTCW"_s, u"WisdomTree Bitcoin Fund"_s, u"PCX"_s, u"ETF"_s},
                {u"BTCM"_s, u"BIT Mining Limited"_s, u"NYQ"_s, u"EQUITY"_s},
            };
        },
        .geocode = [](QString) -> QCoro::Task<QList<WeatherClient::Place>> { co_return {}; },
        .fetchSocial = [](SocialPlatform, QString) -> QCoro::Task<SocialClient::FetchResult> {
            co_return SocialClient::FetchResult::ok({15'300, u"followers"_s});
        },
        .countServerConfigured = [] { return true; },
        .writeBridge = [] {},
        .clock = &Clock::system(),
    };
}

QList<WatchEntry> watchlistWithPosition()
{
    // Only the first BTC entry gets the two lots, 0.75 in total. Without one the list comes back
    // unchanged.
    QList<WatchEntry> watchlist = SettingsKeys::fennerwhiskWatchlist().value();
    for (WatchEntry &entry : watchlist) {
        if (entry.sym == u"BTC"_s) {
            entry.lots = QList<Lot>{{0.5, 61'200}, {0.25, 66'800}};
            break;
        }
    }
    return watchlist;
}

} // namespace

namespace PaneScenes {

bool isKnown(const QString &scene)
{
    return scene == u"results"_s || scene == u"holdings"_s || scene == u"channels"_s || scene == u"social"_s;
}

std::unique_ptr<SettingsPanes::Override> stage(const QString &scene)
{
    // No override: this scene uses the ordinary News pane and only scrolls it in act().
    if (scene == u"channels"_s)
        return nullptr;
    if (scene == u"holdings"_s)
        SettingsKeys::fennerwhiskWatchlist().setValue(watchlistWithPosition());
    // Social text as this build sees it: no count server.
    const bool countServer = scene != u"social"_s;
    // The flag is captured by value because the factory can run after stage() has returned.
    return std::make_unique<SettingsPanes::Override>(SettingsTab::Tickers, [countServer] {
        TickersPaneServices services = cannedServices();
        services.countServerConfigured = [countServer] { return countServer; };
        return std::make_unique<TickersPane>(services);
    });
}

void act(const QString &scene, QWidget &window)
{
    if (scene == u"channels"_s) {
        if (auto *news = window.findChild<NewsPane *>()) {
            QWidget *lane = news->firstLane();
            // The lane's position is measured within the scrolled content, so it doesn't depend on
            // the current scroll position. A lane at 500 scrolls to 484, leaving 16 pixels above
            // it; the scroll bar clamps a negative value to its minimum.
            news->verticalScrollBar()->setValue(lane->mapTo(news->widget(), QPoint(0, 0)).y() - 16);
        }
        return;
    }
    auto *pane = window.findChild<TickersPane *>();
    if (!pane)
        return;
    if (scene == u"results"_s)
        pane->model().setQuery(u"btc"_s);
    else if (scene == u"social"_s)
        pane->model().setQuery(u"torvalds/linux"_s);
    else if (scene == u"holdings"_s)
        pane->model().setHoldingsOpen(u"BTC"_s, true);
}

} // namespace PaneScenes
