// The Strip pane's market search over a real engine whose exchange was unreachable at start:
// once the network is back, a search brings the lists, and the failure gives way to results
// without the window being reopened.
#include "ui/settings/tickers/tickers_pane_model.h"

#include "core/data/endpoints.h"
#include "core/engine/alert_engine.h"
#include "core/engine/market_data_source.h"
#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"

#include "fake_clock.h"
#include "fake_http_server.h"
#include "qt_printers.h"
#include "scripted_exchange.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using FetchState = TickersPaneModel::FetchState;
using Match = TickersPaneModel::Match;

namespace {

// Runs the pane's model over a MarketDataSource whose exchange is a local HTTP server, which
// answers 502 while exchangeDown is set and market data otherwise. A failed load at start leaves
// the engine without lists; the test then brings the exchange back, searches and follows the lists
// into the open pane. Two kinds of time are involved: the fake clock drives the search pause and
// the retry interval, while replies from the server arrive in real time and need qWait or
// qWaitFor.
class TickersPaneOverEngine : public testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::removeAll(UserDefaults::standard());
        // The flag is read on each request, so a test can take the exchange down or bring it back
        // without registering the path again.
        exchange.serve("/info", [this](const FakeHttpServer::Recorded &request) {
            if (exchangeDown)
                return FakeHttpServer::Reply::text("<html>Bad gateway</html>", "text/html", 502);
            return ScriptedExchange::info(request,
                                          {{u"BTC"_s, {50'000, 60'000, 61'200}},
                                           {u"ETH"_s, {2'000, 2'500, 2'450}},
                                           {u"xyz:SP500"_s, {5'000, 5'100, 5'202}}});
        });
        // Must be set before the engine exists and asks for anything, so that its requests go to
        // the local server.
        Endpoints::current().exchange = exchange.url();

        engine = std::make_unique<MarketDataSource>(MarketDataSource::Options{&clock, &alerts});
        TickersPaneServices services = TickersPaneServices::forEngine(*engine);
        // The symbol and city searches answer at once with nothing, so a typed text causes no
        // traffic outside this test.
        services.searchYahoo = [](QString) -> QCoro::Task<QList<YahooSearch::YahooMatch>> { co_return {}; };
        services.geocode = [](QString) -> QCoro::Task<QList<WeatherClient::Place>> { co_return {}; };
        services.writeBridge = [] {};
        services.clock = &clock;
        model = std::make_unique<TickersPaneModel>(std::move(services));
    }

    void TearDown() override
    {
        // The model's services were made from the engine, so the model goes before it.
        model.reset();
        engine.reset();
        Endpoints::current() = saved;
        Prefs::removeAll(UserDefaults::standard());
    }

    qsizetype metaRequests() const
    {
        qsizetype count = 0;
        for (const auto &request : exchange.requests())
            count += request.json().object().value(u"type").toString() == u"meta";
        // Adds one for each recorded request whose JSON type is meta, leaving other requests to
        // the same path out of the count.
        return count;
    }

    // The engine's load at start, while the exchange cannot be reached.
    void startOffline()
    {
        exchangeDown = true;
        bool done = false;
        // The callback writes to a local flag, so the wait below also keeps that flag alive until
        // the load has ended.
        engine->fetchHLMarkets([&done] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 5'000));
        ASSERT_TRUE(engine->hlCoreMarkets().isEmpty());
    }

    // Types `text`, lets the queued copy run and waits out the searches' pause.
    void search(const QString &text)
    {
        model->setQuery(text);
        QCoreApplication::processEvents();
        clock.advance(300ms);
    }

    // Initialised when the fixture is constructed, before SetUp redirects the exchange, so
    // TearDown can restore the original endpoints.
    const Endpoints saved = Endpoints::current();
    FakeHttpServer exchange;
    bool exchangeDown = false;
    FakeClock clock;
    AlertEngine alerts;
    std::unique_ptr<MarketDataSource> engine;
    std::unique_ptr<TickersPaneModel> model;
};

TEST_F(TickersPaneOverEngine, ASearchAfterAnOfflineStartBringsTheListsOnceTheNetworkIsBack)
{
    startOffline();
    const qsizetype atStart = metaRequests();
    search(u"btc"_s);
    EXPECT_EQ(model->fetchState(), FetchState::Failed);
    EXPECT_TRUE(model->showsFetchFailure());

    exchangeDown = false;
    // The fake clock has moved 600 ms at most since the first search, well inside the minute. The
    // real wait gives an unwanted request time to reach the server and be counted.
    search(u"bt"_s);
    QTest::qWait(50);
    EXPECT_EQ(metaRequests(), atStart) << "asked again within the minute";
    EXPECT_TRUE(model->showsFetchFailure());

    // 61 seconds carry the clock past the one-minute limit, so the next search may ask again.
    clock.advance(61s);
    QSignalSpy results(model.get(), &TickersPaneModel::resultsChanged);
    search(u"btc"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->fetchState() == FetchState::Ready; }, 5'000))
        << "the lists did not reach the open pane";
    EXPECT_EQ(metaRequests(), atStart + 2) << "both exchanges are asked once";
    EXPECT_FALSE(model->showsFetchFailure());
    EXPECT_EQ(model->matches(model->query()), (QList<Match>{{u"BTC"_s, false}}));
    EXPECT_FALSE(model->showsNoMatch());
    EXPECT_GE(results.count(), 1);

    // Past the limit once more, so time alone would allow a request; the count stays because both
    // lists are loaded.
    clock.advance(61s);
    search(u"eth"_s);
    QTest::qWait(50);
    EXPECT_EQ(metaRequests(), atStart + 2) << "loaded again though both lists are there";
}

} // namespace
