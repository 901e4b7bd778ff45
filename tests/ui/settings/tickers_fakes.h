#pragma once

// Stand-ins for everything the Strip pane reaches outside the settings store: the engine's
// market lists (publish() fires the engine's notice), the symbol, city and count searches
// (each records its requests and answers at once, or holds every call until the test
// releases it), a count of companion-file writes and a fake clock for the 0.3 s pause.

#include "ui/settings/tickers/tickers_pane_services.h"

#include "fake_clock.h"
#include "signal_gate.h"

#include <QCoro/QCoroSignal>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// One kind of request. With `hold` false a call answers at once with `answer(request)`;
// with `hold` true it waits until release() or releaseAll().
template<class Answer>
class ScriptedCalls
{
public:
    QStringList requests; // every request, in order
    bool hold = false;
    std::function<Answer(const QString &request)> answer = [](const QString &) { return Answer{}; };

    ScriptedCalls() = default;
    ScriptedCalls(const ScriptedCalls &) = delete;
    ScriptedCalls &operator=(const ScriptedCalls &) = delete;
    ~ScriptedCalls() { releaseAll(); }

    QCoro::Task<Answer> call(QString request)
    {
        requests.append(request);
        if (!hold)
            co_return answer(request);
        m_held.push_back(std::make_unique<Held>());
        Held *const held = m_held.back().get();
        co_await qCoro(&held->gate, &SignalGate::opened);
        held->answered = true;
        co_return held->result;
    }

    qsizetype heldCount() const
    {
        return std::count_if(m_held.cbegin(), m_held.cend(), [](const auto &held) { return !held->answered; });
    }

    // Answers the held call `index` (in request order among held calls).
    void release(size_t index, Answer result)
    {
        ASSERT_LT(index, m_held.size());
        Held &held = *m_held[index];
        ASSERT_FALSE(held.answered);
        held.result = std::move(result);
        held.gate.open();
        EXPECT_TRUE(QTest::qWaitFor([&held] { return held.answered; }, 1000));
    }

    // Lets every held call end with an empty answer, so no coroutine stays suspended.
    void releaseAll()
    {
        for (const auto &held : m_held) {
            if (!held->answered)
                held->gate.open();
        }
        (void)QTest::qWaitFor([this] { return heldCount() == 0; }, 1000);
    }

private:
    struct Held
    {
        SignalGate gate;
        Answer result{};
        bool answered = false;
    };
    std::vector<std::unique_ptr<Held>> m_held;
};

class FakeTickersServices
{
public:
    FakeClock clock;
    QStringList coreMarkets;
    QStringList builderMarkets;
    ScriptedCalls<QList<YahooSearch::YahooMatch>> yahoo;
    ScriptedCalls<QList<WeatherClient::Place>> geocode;
    ScriptedCalls<SocialClient::FetchResult> social; // requests read "platform|handle"
    int bridgeWrites = 0;
    bool countServer = true; // whether social counters have a count server
    int marketRequests = 0; // the pane asked the engine to load its lists

    // The engine publishes new lists.
    void publish(QStringList core, QStringList builder)
    {
        coreMarkets = std::move(core);
        builderMarkets = std::move(builder);
        m_published.open();
    }

    // Every request of any kind so far.
    qsizetype requestCount() const { return yahoo.requests.size() + geocode.requests.size() + social.requests.size(); }

    TickersPaneServices services()
    {
        return {
            .coreMarkets = [this] { return coreMarkets; },
            .builderMarkets = [this] { return builderMarkets; },
            .watchMarkets =
                [this](QObject *context, std::function<void()> changed) {
                    return QObject::connect(&m_published, &SignalGate::opened, context, std::move(changed));
                },
            .requestMarkets = [this] { ++marketRequests; },
            .searchYahoo = [this](QString query) { return yahoo.call(std::move(query)); },
            .geocode = [this](QString query) { return geocode.call(std::move(query)); },
            .fetchSocial =
                [this](SocialPlatform platform, QString handle) {
                    return social.call(SocialClient::Suggestion{platform, handle}.id());
                },
            .countServerConfigured = [this] { return countServer; },
            .writeBridge = [this] { ++bridgeWrites; },
            .clock = &clock,
        };
    }

private:
    SignalGate m_published;
};
