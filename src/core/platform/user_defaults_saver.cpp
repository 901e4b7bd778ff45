/*
 * Calls save() on suites from two timers and at quit, in the thread the saver lives in. Requests
 * from other threads arrive there as queued calls, so the two lists need no lock. The lists hold
 * weak pointers: waiting for a write does not keep a suite open. Each timer handler empties its
 * list before saving, and save() sends a suite whose file could not be written back through
 * retryLater().
 */
#include "core/platform/user_defaults_saver.h"

#include "core/platform/user_defaults_state.h"

#include <QCoreApplication>
#include <QMutex>

#include <algorithm>

namespace {

struct SaverGlobals
{
    QMutex mutex;
    UserDefaultsSaver *saver = nullptr;
    // The application whose aboutToQuit is already connected, so repeated calls of instance() add
    // no second connection.
    QCoreApplication *connectedApp = nullptr;
};

// Never destroyed: suites may be flushed during static destruction.
SaverGlobals &saverGlobals()
{
    static auto *instance = new SaverGlobals;
    return *instance;
}

} // namespace

UserDefaultsSaver::UserDefaultsSaver()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(coalescingDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &UserDefaultsSaver::flushPending);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryDelayMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &UserDefaultsSaver::retryPending);
}

UserDefaultsSaver *UserDefaultsSaver::instance()
{
    SaverGlobals &g = saverGlobals();
    QMutexLocker lock(&g.mutex);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return g.saver;
    if (!g.saver) {
        // Created here, then handed to the application's thread, which runs its timer.
        g.saver = new UserDefaultsSaver;
        // Both timers are children of the saver and move with it.
        g.saver->moveToThread(app->thread());
    }
    if (g.connectedApp != app) {
        g.connectedApp = app;
        connect(app, &QCoreApplication::aboutToQuit, g.saver, &UserDefaultsSaver::flushAll);
    }
    return g.saver;
}

void UserDefaultsSaver::schedule(std::weak_ptr<UserDefaults::State> state)
{
    QMetaObject::invokeMethod(
        this, [this, state = std::move(state)]() mutable { enqueue(std::move(state)); }, Qt::QueuedConnection);
}

void UserDefaultsSaver::enqueue(std::weak_ptr<UserDefaults::State> state)
{
    m_pending.push_back(std::move(state));
    // A running timer is not restarted: changes at 0, 100 and 200 ms are all written at about 250
    // ms, and a steady stream of changes cannot put the write off.
    if (!m_timer.isActive())
        m_timer.start();
}

void UserDefaultsSaver::retryLater(std::weak_ptr<UserDefaults::State> state)
{
    if (state.expired())
        return; // the suite's last handle is going: nothing would be left to write
    QMetaObject::invokeMethod(
        this, [this, state = std::move(state)]() mutable { enqueueRetry(std::move(state)); }, Qt::QueuedConnection);
}

void UserDefaultsSaver::enqueueRetry(std::weak_ptr<UserDefaults::State> state)
{
    // Two weak pointers share an owner when neither orders before the other; this works without
    // locking them, even once the suite is gone.
    const bool listed = std::any_of(m_retrying.cbegin(), m_retrying.cend(), [&state](const auto &other) {
        return !other.owner_before(state) && !state.owner_before(other);
    });
    if (!listed)
        m_retrying.push_back(std::move(state));
    if (!m_retryTimer.isActive())
        m_retryTimer.start();
}

void UserDefaultsSaver::retryPending()
{
    // A write that fails again puts its suite back on the list, for the next try.
    const auto retrying = std::exchange(m_retrying, {});
    for (const auto &weak : retrying) {
        if (const auto state = weak.lock())
            state->save();
    }
}

void UserDefaultsSaver::flushPending()
{
    const auto pending = std::exchange(m_pending, {});
    for (const auto &weak : pending) {
        const auto state = weak.lock();
        if (!state)
            continue;
        {
            // Cleared before save() takes its snapshot, so a change made during the write can be
            // scheduled anew. The lock ends with this block because save() takes the same mutex.
            QMutexLocker lock(&state->mutex);
            state->writeScheduled = false;
        }
        state->save();
    }
}

// Goes through the open suites rather than the lists, so it covers both; save() returns at once
// for a suite without changes.
void UserDefaultsSaver::flushAll()
{
    for (const auto &state : UserDefaults::State::openStates())
        state->save();
}
