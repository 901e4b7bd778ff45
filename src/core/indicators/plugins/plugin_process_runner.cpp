#include "core/indicators/plugins/plugin_process_runner.h"

#include "core/indicators/plugins/plugin_child_process.h"
#include "core/indicators/plugins/plugin_wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Keeps one helper loaded and waiting for its request: loading the helper's libraries costs
// more than most scripts take. Spares are started from a thread of this object's own that
// lives as long as it does, since a child dies with the thread that forked it.
class PluginHelperSpare
{
public:
    explicit PluginHelperSpare(QByteArray path) : m_path(std::move(path)), m_thread([this] { keepOneReady(); }) { }

    ~PluginHelperSpare()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    PluginHelperSpare(const PluginHelperSpare &) = delete;
    PluginHelperSpare &operator=(const PluginHelperSpare &) = delete;

    // The loaded spare, if there is one; the next one starts loading either way. Without a
    // loaded spare the caller starts a helper itself, in parallel with the one loading.
    std::optional<PluginChildProcess> take()
    {
        std::optional<PluginChildProcess> spare;
        {
            const std::lock_guard lock(m_mutex);
            if (m_state == State::Ready) {
                spare.emplace(std::move(*m_spare));
                m_spare.reset();
            }
            if (m_state != State::Loading)
                m_state = State::Wanted;
        }
        m_changed.notify_all();
        if (spare && !spare->isRunning())
            spare.reset();
        return spare;
    }

    // Waits until a loaded spare is ready, at most `timeout`.
    bool waitUntilReady(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_state == State::Ready; });
    }

private:
    enum class State { Wanted, Loading, Ready, Failed };

    void keepOneReady()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || m_state == State::Wanted; });
            if (m_stopping)
                break;
            m_state = State::Loading;
            lock.unlock();
            std::optional<PluginChildProcess> started = PluginChildProcess::spawn(m_path);
            const bool loaded = started && loadsInTime(*started);
            lock.lock();
            if (m_stopping)
                break; // `started` is killed on the way out
            if (loaded)
                m_spare.emplace(std::move(*started));
            m_state = loaded ? State::Ready : State::Failed;
            m_changed.notify_all();
        }
        m_spare.reset();
    }

    // Whether the helper says it is ready within a generous bound; one that does not is
    // broken, and is not replaced until the next run asks. Looks up now and then, so that
    // closing the runner does not wait for a stuck helper.
    bool loadsInTime(PluginChildProcess &child)
    {
        const PluginDeadline limit = PluginClock::now() + 10s;
        while (!m_stopping.load() && PluginClock::now() < limit) {
            switch (child.waitUntilReady(std::min(limit, PluginClock::now() + 50ms))) {
            case PluginChildProcess::Readiness::Ready:
                return true;
            case PluginChildProcess::Readiness::Broken:
                return false;
            case PluginChildProcess::Readiness::NotYet:
                break;
            }
        }
        return false;
    }

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<PluginChildProcess> m_spare;
    State m_state = State::Wanted; // load one at once
    std::atomic<bool> m_stopping = false;
    std::thread m_thread; // last, so it starts once everything it touches exists
};

namespace {

// A child that has sent its whole reply is reaped even if it exits a little after the
// deadline; it has nothing left to do but exit.
constexpr auto exitGrace = 50ms;

} // namespace

ProcessPluginRunner::ProcessPluginRunner(QString helperPath)
    : m_helperPath(std::move(helperPath)), m_spare(std::make_shared<PluginHelperSpare>(QFile::encodeName(m_helperPath)))
{ }

ProcessPluginRunner::~ProcessPluginRunner() = default;

bool ProcessPluginRunner::waitForSpare(std::chrono::milliseconds timeout) const
{
    return m_spare->waitUntilReady(timeout);
}

PluginRunOutcome ProcessPluginRunner::run(const PluginRunRequest &request, PluginDeadline deadline) const
{
    const auto budget = std::chrono::floor<std::chrono::milliseconds>(deadline - PluginClock::now());
    if (budget <= 0ms || !request.columnsAgree())
        return {};
    const QByteArray input = PluginWire::encodeRequest(request, budget);
    std::optional<PluginChildProcess> child = [this]() -> std::optional<PluginChildProcess> {
        if (auto spare = m_spare->take())
            return spare;
        // Started here when no spare is loaded; then it lives with this thread, which waits for it.
        return PluginChildProcess::spawn(QFile::encodeName(m_helperPath));
    }();
    if (!child)
        return {{}, PluginRunMessages::helperFailed(request.scriptName)};
    const QString malformed = u"%1: the plugin helper sent a malformed reply"_s.arg(request.scriptName);
    QByteArray reply;
    switch (child->exchange(input, reply, PluginWire::maxOutcomeBytes(request.count()), deadline)) {
    case PluginChildProcess::Exchange::Done:
        break;
    case PluginChildProcess::Exchange::TimedOut:
        return {{}, PluginRunMessages::stoppedAtTimeLimit(request.scriptName, budget)};
    case PluginChildProcess::Exchange::Failed:
        return {{}, malformed};
    }
    // A helper that dies mid-run closes its output too: how it ended tells a crash apart.
    switch (child->waitForExit(deadline + exitGrace)) {
    case PluginChildProcess::Ending::Clean:
        break;
    case PluginChildProcess::Ending::Crashed:
        return {{}, PluginRunMessages::helperCrashed(request.scriptName)};
    case PluginChildProcess::Ending::Lingered:
        return {{}, PluginRunMessages::stoppedAtTimeLimit(request.scriptName, budget)};
    case PluginChildProcess::Ending::Failed:
        return {{}, PluginRunMessages::helperFailed(request.scriptName)};
    }
    auto outcome = PluginWire::decodeOutcome(reply, request.count());
    if (!outcome)
        return {{}, malformed};
    return std::move(*outcome);
}

QString ProcessPluginRunner::helperFileName()
{
    return u"fennerwhisk-plugin-runner"_s;
}

QString ProcessPluginRunner::bundledHelperPath()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath(helperFileName());
}
