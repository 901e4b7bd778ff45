#pragma once

#include "core/data/http_transfer.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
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

    CURLM *const m_multi;

    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::vector<std::shared_ptr<Submission>> m_incoming; // guarded by m_mutex
    bool m_quit = false; // guarded by m_mutex

    // The transfer thread's own.
    std::unordered_map<CURL *, std::unique_ptr<Transfer>> m_transfers; // all, waiting or under way
    std::deque<CURL *> m_waiting; // in the order they are to start
    std::map<QByteArray, int> m_connectionsInUse; // by Transfer::connectionKey()

    std::thread m_thread; // last: started once everything above is ready
};

} // namespace Http
