#include "core/data/http_transfer_thread.h"

#include <algorithm>
#include <climits>

#include <pthread.h>

using namespace Qt::StringLiterals;

namespace Http {

namespace {

struct CurlLibrary
{
    CurlLibrary() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlLibrary() { curl_global_cleanup(); }
};

CURLM *newMulti()
{
    // Set up before any thread of ours uses libcurl.
    static const CurlLibrary library;
    CURLM *const multi = curl_multi_init();
    // Only a backstop: the thread hands libcurl no more transfers per host than this already,
    // counted by the same rule (see maxConnectionsPerHost).
    if (multi)
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(maxConnectionsPerHost));
    return multi;
}

} // namespace

TransferThread &TransferThread::shared()
{
    static TransferThread thread;
    return thread;
}

TransferThread::TransferThread() : m_multi(newMulti()), m_thread([this] { run(); })
{ }

TransferThread::~TransferThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    wake();
    m_thread.join();
    curl_multi_cleanup(m_multi);
}

void TransferThread::submit(std::shared_ptr<Submission> submission)
{
    {
        const std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(submission));
    }
    wake();
}

void TransferThread::wake()
{
    m_wakeUp.notify_one();
    if (m_multi)
        curl_multi_wakeup(m_multi);
}

void TransferThread::run()
{
    // So that `top -H` and a debugger tell it apart from the program's other threads.
    pthread_setname_np(pthread_self(), "http-transfer");
    for (;;) {
        std::vector<std::shared_ptr<Submission>> incoming;
        {
            std::unique_lock lock(m_mutex);
            if (m_transfers.empty())
                m_wakeUp.wait(lock, [this] { return m_quit || !m_incoming.empty(); });
            if (m_quit)
                break;
            incoming.swap(m_incoming);
        }
        admit(std::move(incoming));
        startWaiting();
        beginStep(Step::Transferring);
        int running = 0;
        curl_multi_perform(m_multi, &running);
        reap();
        expire();
        // A connection set free is taken up at once.
        if (startWaiting())
            continue;
        beginStep(Step::Waiting);
        if (!m_transfers.empty())
            curl_multi_poll(m_multi, nullptr, 0, waitMilliseconds(), nullptr);
    }
    for (auto &[handle, transfer] : m_transfers) {
        if (transfer->connection())
            curl_multi_remove_handle(m_multi, handle);
    }
    m_waiting.clear();
    m_transfers.clear(); // each answers its caller as stopped
    const std::lock_guard lock(m_mutex);
    m_incoming.clear();
}

void TransferThread::admit(std::vector<std::shared_ptr<Submission>> submissions)
{
    for (auto &submission : submissions) {
        auto transfer = std::make_unique<Transfer>(std::move(submission));
        // Held up, the thread comes to a request late: one its asker gave up on meanwhile is
        // never sent.
        if (std::optional<Outcome> abandoned = transfer->abandoned(Transfer::Clock::now())) {
            transfer->finish(std::move(*abandoned));
            continue;
        }
        // Looks at the certificate files, which a hung mount can hold.
        beginStep(Step::Preparing, transfer.get());
        if (const std::optional<QString> refused = transfer->prepare()) {
            transfer->finish({Outcome::End::Failed, std::nullopt, *refused});
            continue;
        }
        CURL *const handle = transfer->handle();
        m_waiting.push_back(handle);
        m_transfers.emplace(handle, std::move(transfer));
    }
}

bool TransferThread::startWaiting()
{
    bool started = false;
    for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();) {
        CURL *const handle = *waiting;
        Transfer &transfer = *m_transfers.at(handle);
        QByteArray key = transfer.connectionKey();
        if (const auto inUse = m_connectionsInUse.find(key);
            inUse != m_connectionsInUse.end() && inUse->second >= maxConnectionsPerHost) {
            ++waiting;
            continue;
        }
        waiting = m_waiting.erase(waiting);
        // Preparing it may have held the thread up (a store on a hung mount).
        if (std::optional<Outcome> abandoned = transfer.abandoned(Transfer::Clock::now())) {
            transfer.finish(std::move(*abandoned));
            m_transfers.erase(handle);
            continue;
        }
        if (!m_multi || curl_multi_add_handle(m_multi, handle) != CURLM_OK) {
            transfer.finish({Outcome::End::Failed, std::nullopt, QStringLiteral("cannot start the transfer")});
            m_transfers.erase(handle);
            continue;
        }
        ++m_connectionsInUse[key];
        transfer.connectionGranted(std::move(key));
        m_underWayChanged = true;
        started = true;
    }
    return started;
}

void TransferThread::release(Transfer &transfer)
{
    const std::optional<QByteArray> &key = transfer.connection();
    if (!key)
        return;
    curl_multi_remove_handle(m_multi, transfer.handle());
    if (const auto inUse = m_connectionsInUse.find(*key); inUse != m_connectionsInUse.end() && --inUse->second <= 0)
        m_connectionsInUse.erase(inUse);
    transfer.connectionReleased();
    m_underWayChanged = true;
}

void TransferThread::reap()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The message goes with its handle: copy it out first.
        CURL *const handle = message->easy_handle;
        const CURLcode code = message->data.result;
        const auto found = m_transfers.find(handle);
        if (found == m_transfers.end())
            continue;
        Transfer &transfer = *found->second;
        release(transfer);
        std::optional<Outcome> outcome = transfer.completed(code);
        if (!outcome) {
            // On to the redirect's target, ahead of requests that have not started yet.
            m_waiting.push_front(handle);
            continue;
        }
        transfer.finish(std::move(*outcome));
        m_transfers.erase(found);
    }
}

void TransferThread::expire()
{
    const auto now = Transfer::Clock::now();
    std::vector<std::pair<CURL *, Outcome>> ended;
    for (const auto &[handle, transfer] : m_transfers) {
        if (transfer->submission().stopRequested)
            ended.emplace_back(handle, Outcome{Outcome::End::Stopped, std::nullopt, {}});
        else if (std::optional<QString> why = transfer->expired(now))
            ended.emplace_back(handle, Outcome{Outcome::End::Failed, std::nullopt, std::move(*why)});
    }
    for (auto &[handle, outcome] : ended)
        end(handle, std::move(outcome));
}

void TransferThread::end(CURL *handle, Outcome outcome)
{
    const auto found = m_transfers.find(handle);
    if (found == m_transfers.end())
        return;
    // Removing a transfer that is under way closes its connection.
    release(*found->second);
    std::erase(m_waiting, handle);
    found->second->finish(std::move(outcome));
    m_transfers.erase(found);
}

int TransferThread::waitMilliseconds() const
{
    const auto now = Transfer::Clock::now();
    auto next = Transfer::Clock::time_point::max();
    for (const auto &[handle, transfer] : m_transfers)
        next = std::min(next, transfer->nextCheck());
    // Rounded up, so that the wait ends past the moment rather than just before it.
    long wait = long(std::clamp<qint64>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count(), 0, INT_MAX));
    long curlWants = -1;
    curl_multi_timeout(m_multi, &curlWants);
    if (curlWants >= 0)
        wait = std::min(wait, curlWants);
    return int(wait);
}

void TransferThread::beginStep(Step step, const Transfer *preparing)
{
    // The hops under way are described again only when they change, not at every turn of the
    // loop.
    if (m_underWayChanged) {
        m_underWay.clear();
        for (const auto &[handle, transfer] : m_transfers) {
            if (transfer->connection())
                m_underWay.append(transfer->description());
        }
        m_underWayChanged = false;
    }
    QStringList subjects = preparing ? QStringList{preparing->description()}
        : step == Step::Transferring ? m_underWay
                                     : QStringList();
    const std::lock_guard lock(m_activityMutex);
    m_step = step;
    m_stepSince = Transfer::Clock::now();
    ++m_stepNumber;
    m_stepSubjects = std::move(subjects);
}

std::optional<QString> TransferThread::heldUpReport(std::chrono::milliseconds atLeast)
{
    const std::lock_guard lock(m_activityMutex);
    const auto busy = Transfer::Clock::now() - m_stepSince;
    if (m_step == Step::Waiting || busy < atLeast || m_reportedStep == m_stepNumber)
        return std::nullopt;
    m_reportedStep = m_stepNumber;
    const QString seconds = QString::number(std::chrono::duration_cast<std::chrono::seconds>(busy).count());
    const QString subjects = m_stepSubjects.join(u", "_s);
    QString doing;
    if (m_step == Step::Preparing)
        doing = u"preparing "_s + subjects;
    else
        doing = subjects.isEmpty() ? u"in libcurl"_s : u"in libcurl with "_s + subjects;
    return u"HTTP transfer thread busy for "_s + seconds + u" s "_s + doing +
        u"; every request ends at its deadline until it is free"_s;
}

} // namespace Http
