#pragma once

// Stand-ins for what the chart's view model reaches: the candle clients and refresh timer of
// its loader, the engine's ticker lines, and the indicator thread.

#include "core/chart/chart_view_model.h"

#include "fake_clock.h"
#include "signal_gate.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QTest>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

// Candle requests answered when the test says so, and refresh timers on a FakeClock.
class FakeCandleClients
{
public:
    struct Request
    {
        QString client; // "hl" or "yahoo"
        QString market;
        QString interval;
        int bars = 0;

        friend bool operator==(const Request &, const Request &) = default;
        friend void PrintTo(const Request &request, std::ostream *os)
        {
            *os << request.client.toStdString() << ' ' << request.market.toStdString() << ' '
                << request.interval.toStdString() << " bars=" << request.bars;
        }
    };

    explicit FakeCandleClients(FakeClock &clock) : m_clock(clock) { }

    ~FakeCandleClients()
    {
        // Let every request still waiting finish, so no coroutine is left suspended.
        for (const auto &load : m_loads)
            load->gate.open();
        (void)QTest::qWaitFor(
            [this] { return std::all_of(m_loads.cbegin(), m_loads.cend(), [](const auto &l) { return l->answered; }); },
            1000);
    }

    ChartDetailSource::Services services()
    {
        return {[this](QString coin, QString interval, int n, std::optional<QString>, std::stop_token) {
                    return start(Request{QStringLiteral("hl"), coin, interval, n});
                },
                [this](QString symbol, QString interval, int n, std::stop_token) {
                    return start(Request{QStringLiteral("yahoo"), symbol, interval, n});
                },
                [this](std::chrono::milliseconds interval, std::function<void()> onFire) {
                    auto handle = std::make_unique<QObject>();
                    schedule(interval, handle.get(), std::move(onFire));
                    return handle;
                }};
    }

    std::vector<Request> requests() const
    {
        std::vector<Request> all;
        for (const auto &load : m_loads)
            all.push_back(load->request);
        return all;
    }

    // Answers request `index` (in the order they were made) with `candles`.
    void answer(size_t index, QList<Candle> candles)
    {
        ASSERT_LT(index, m_loads.size());
        Load &load = *m_loads[index];
        ASSERT_FALSE(load.answered);
        load.result = std::move(candles);
        load.gate.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return load.answered; }, 1000));
    }
    void answerLast(QList<Candle> candles) { answer(m_loads.size() - 1, std::move(candles)); }

private:
    struct Load
    {
        Request request;
        SignalGate gate;
        QList<Candle> result;
        bool answered = false;
    };

    QCoro::Task<QList<Candle>> start(Request request)
    {
        m_loads.push_back(std::make_unique<Load>());
        Load *const load = m_loads.back().get();
        load->request = std::move(request);
        co_await qCoro(&load->gate, &SignalGate::opened);
        load->answered = true;
        co_return load->result;
    }

    // Fires every `interval` while `handle` lives.
    void schedule(std::chrono::milliseconds interval, QObject *handle, std::function<void()> onFire)
    {
        m_clock.singleShot(interval, handle, [this, interval, handle, onFire] {
            schedule(interval, handle, onFire);
            onFire();
        });
    }

    FakeClock &m_clock;
    std::vector<std::unique_ptr<Load>> m_loads;
};

// The engine's published lines; publish() tells every watcher, as the engine's tick does.
class FakeEngine
{
public:
    QList<TickerLine> lines;

    FullscreenChartViewModel::TickerLines allTickers()
    {
        return [this] { return lines; };
    }
    FullscreenChartViewModel::WatchTickers watchTickers()
    {
        return [this](QObject *context, std::function<void()> onPublish) {
            m_watchers.push_back(Watcher{QPointer(context), std::move(onPublish)});
        };
    }

    void publish(QList<TickerLine> newLines)
    {
        lines = std::move(newLines);
        for (const Watcher &watcher : m_watchers)
            if (watcher.context)
                watcher.onPublish();
    }

private:
    struct Watcher
    {
        QPointer<QObject> context;
        std::function<void()> onPublish;
    };
    std::vector<Watcher> m_watchers;
};

// An indicator thread whose jobs run when the test says so (or at once, unless held), in any
// order, on the test's thread.
class FakeIndicatorThread
{
public:
    bool holdJobs = false;

    FullscreenChartViewModel::RunInBackground runner()
    {
        return [this](std::function<ChartIndicators()> job) { return run(std::move(job)); };
    }

    size_t jobCount() const { return m_jobs.size(); }

    // Runs held job `index`, or drops it (its caller resumes with nothing).
    void finish(size_t index, bool drop = false)
    {
        ASSERT_LT(index, m_jobs.size());
        Job &job = *m_jobs[index];
        ASSERT_FALSE(job.done);
        job.dropped = drop;
        job.gate.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return job.done; }, 1000));
    }

    ~FakeIndicatorThread()
    {
        // Jobs still held end without running, as on a stopping thread.
        for (const auto &job : m_jobs) {
            if (!job->done) {
                job->dropped = true;
                job->gate.open();
            }
        }
        (void)QTest::qWaitFor(
            [this] { return std::all_of(m_jobs.cbegin(), m_jobs.cend(), [](const auto &j) { return j->done; }); },
            1000);
    }

private:
    struct Job
    {
        SignalGate gate;
        bool dropped = false;
        bool done = false;
    };

    QCoro::Task<std::optional<ChartIndicators>> run(std::function<ChartIndicators()> work)
    {
        m_jobs.push_back(std::make_unique<Job>());
        Job *const job = m_jobs.back().get();
        if (holdJobs)
            co_await qCoro(&job->gate, &SignalGate::opened);
        job->done = true;
        if (job->dropped)
            co_return std::nullopt;
        co_return work();
    }

    std::vector<std::unique_ptr<Job>> m_jobs;
};
