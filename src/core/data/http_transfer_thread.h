#pragma once

#include "core/data/http_transfer.h"

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

// The thread that carries out every HTTP request of the program, over one libcurl multi
// handle. Internal to the HTTP helper.
//
// It sleeps on a condition variable while no request is in flight, so it never wakes the
// program then; while requests are in flight it waits in libcurl's poll, which a new
// request or a stop interrupts. Each request's idle timeout and deadline are checked in its
// loop, so a request past them ends however fast its server keeps sending.
//
// A request goes to libcurl once its host has a connection free (at most
// maxConnectionsPerHost in use), so that its idle time counts from then: while it waits, only
// its deadline and a stop can end it.
//
// Nothing here can end a call that never returns: OpenSSL opening a certificate file that is a
// FIFO, or one on a mount that hangs. The asking side bounds each request itself (see fetch()),
// and heldUpReport() says what the thread is stuck on. Once free, the thread sends none of the
// requests whose askers gave up meanwhile (Transfer::abandoned()).
namespace Http {

class TransferThread
{
public:
    // The program's one transfer thread, started on first use and stopped at exit.
    static TransferThread &shared();

    ~TransferThread();
    TransferThread(const TransferThread &) = delete;
    TransferThread &operator=(const TransferThread &) = delete;

    // Starts the request; its outcome arrives through the submission's promise.
    void submit(std::shared_ptr<Submission> submission);
    // Has the thread look at its requests again: a stop was requested.
    void wake();

    // A line saying what the thread has been busy with, when it has been inside one step (a
    // request's preparation, a call into libcurl) for `atLeast` or more: a file that never
    // opens holds it there, and every request waits behind it. Once per such step.
    std::optional<QString> heldUpReport(std::chrono::milliseconds atLeast);

private:
    TransferThread();
    void run();
    void admit(std::vector<std::shared_ptr<Submission>> submissions);
    bool startWaiting();
    void release(Transfer &transfer);
    void reap();
    void expire();
    int waitMilliseconds() const;
    void end(CURL *handle, Outcome outcome);

    // What the thread is doing, for heldUpReport().
    enum class Step { Waiting, Preparing, Transferring };
    void beginStep(Step step, const Transfer *preparing = nullptr);

    CURLM *const m_multi;

    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::vector<std::shared_ptr<Submission>> m_incoming; // guarded by m_mutex
    bool m_quit = false; // guarded by m_mutex

    // The transfer thread's own.
    std::unordered_map<CURL *, std::unique_ptr<Transfer>> m_transfers; // all, waiting or under way
    std::deque<CURL *> m_waiting; // in the order they are to start
    std::map<QByteArray, int> m_connectionsInUse; // by Transfer::connectionKey()
    bool m_underWayChanged = false; // a hop was handed to libcurl or taken back since the last step
    QStringList m_underWay; // described, as of the last step

    // Written by the transfer thread as it moves from step to step; read by heldUpReport().
    std::mutex m_activityMutex;
    Step m_step = Step::Waiting; // guarded by m_activityMutex, as are the four below
    Transfer::Clock::time_point m_stepSince;
    quint64 m_stepNumber = 0;
    quint64 m_reportedStep = 0;
    QStringList m_stepSubjects; // the hop being prepared, or those libcurl carries out

    std::thread m_thread; // last: started once everything above is ready
};

} // namespace Http
