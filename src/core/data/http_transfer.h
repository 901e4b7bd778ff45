#pragma once

#include "core/data/http.h"
#include "core/data/network_environment.h"

#include <QPromise>
#include <QString>

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

// One request as libcurl carries it out. Internal to the HTTP helper: callers use Http::fetch.
namespace Http {

// How a request ended, handed from the transfer thread back to the thread that asked.
struct Outcome
{
    enum class End { Reply, OverLimit, Stopped, Failed };
    End end = End::Failed;
    std::optional<Response> response; // End::Reply only
    QString error; // End::Failed: what went wrong, for the log
};

// What the asking thread and the transfer thread share about one request. The request is
// not changed once it is submitted; the stop flag, settle() and settled() are safe from either
// side.
struct Submission
{
    using Clock = std::chrono::steady_clock;

    explicit Submission(Request sent) : request(std::move(sent)) { }

    // Hands the outcome to the asking thread, unless it was handed one already: the transfer
    // thread ends a request, and so does the asking side once it has waited past the deadline.
    // Whether this call's outcome is the one.
    bool settle(Outcome outcome)
    {
        const std::lock_guard lock(m_settling);
        if (m_settled)
            return false;
        m_settled = true;
        promise.addResult(std::move(outcome));
        promise.finish();
        return true;
    }
    // Whether the asking thread has its outcome.
    bool settled() const
    {
        const std::lock_guard lock(m_settling);
        return m_settled;
    }

    const Request request;
    // When it was asked for: its deadline counts from here, however long it waits for the
    // transfer thread.
    const Clock::time_point submittedAt = Clock::now();
    std::atomic<bool> stopRequested = false;
    QPromise<Outcome> promise; // started by the asking side, finished by settle() only

private:
    mutable std::mutex m_settling;
    bool m_settled = false;
};

// Why a request that has had no complete reply by its deadline ends.
QString pastDeadline(std::chrono::milliseconds deadline);

// More hops than this is a loop.
inline constexpr int maxRedirects = 20;

// One request on the transfer thread: its easy handle and what has arrived so far. Lives and
// is used on that thread only.
class Transfer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit Transfer(std::shared_ptr<Submission> submission);
    ~Transfer();
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    CURL *handle() const { return m_handle; }
    const Submission &submission() const { return *m_submission; }

    // Sets the handle up for the request; the reason when it cannot be sent at all.
    std::optional<QString> prepare();
    // libcurl ended the handle's transfer with `code`. Either how the request ends, or nothing
    // when a redirect was taken: the handle is then set up for the next hop, to be added again.
    std::optional<Outcome> completed(CURLcode code);

    // What the current hop's connection is counted under: its host and port, or the HTTP proxy
    // a plain http request is sent to (see maxConnectionsPerHost).
    QByteArray connectionKey() const;
    // The current hop may connect, counted under `key`; its idle clock starts now. Until then
    // it waits for one of its host's connections, and its idle clock stands still.
    void connectionGranted(QByteArray key);
    // The key of the connection the current hop holds, while it holds one.
    const std::optional<QByteArray> &connection() const { return m_connection; }
    // The hop no longer holds a connection: it ended, or waits to be sent on.
    void connectionReleased() { m_connection.reset(); }

    // When this transfer must next be looked at: its idle timeout or its deadline.
    Clock::time_point nextCheck() const;
    // Why the request is over at `now` (idle too long, past its deadline), else nothing.
    std::optional<QString> expired(Clock::time_point now) const;
    // How the request ends, if its asker no longer waits for it: a stop, its deadline passed, or
    // the asking side's own answer. Such a request is never sent (nor sent on after a
    // redirect): a transfer thread held up for an hour must not send an hour of requests
    // everyone has given up on once it is free.
    std::optional<Outcome> abandoned(Clock::time_point now) const;

    // Hands the outcome to the asking thread. Once only.
    void finish(Outcome outcome);

    // What the current hop is, for a line about a transfer thread held up: its scheme, host and
    // port, and for https the certificate store it reads.
    QString description() const;

private:
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    // The last word before a request goes out on its connection, once that is made (TLS and
    // proxy included): a hop held up there, in an open() that never returns, is not sent when
    // its asker has given up meanwhile.
    static int onBeforeRequest(void *self, char *connectedIp, char *localIp, int connectedPort, int localPort);
    // Shown everything on the connection: every header sent (the count server's token among
    // them) and every TLS record. It counts the body's bytes and nothing else: what it is shown
    // must never be logged or kept.
    static int onDebug(CURL *handle, curl_infotype type, char *data, size_t size, void *self);

    // Counts a status, header or trailer line and reads what tells a redirect; libcurl keeps
    // the lines.
    size_t takeHeader(QByteArrayView line);
    size_t takeBody(const char *data, size_t size);
    bool takeProgress(curl_off_t received, curl_off_t sent);
    void overLimit();
    void setTarget(const QUrl &url);
    void resetReply();
    // libcurl's error text with the user and password of the proxy in use masked.
    QByteArray withProxyMasked(QByteArrayView errorText) const;
    bool isRedirect() const { return m_hopReply == HopReply::Redirect; }
    std::optional<Outcome> followRedirect();

    std::shared_ptr<Submission> m_submission;
    CURL *m_handle = nullptr;
    curl_slist *m_headers = nullptr;
    std::array<char, CURL_ERROR_SIZE> m_errorText{};

    const NetworkEnvironment m_network = NetworkEnvironment::system(); // trust and proxy
    QUrl m_url; // the address of the current hop
    QByteArray m_encodedUrl;
    int m_hops = 0;
    bool m_sendsCallerHeaders = true;
    bool m_sendsBody = false;
    const Clock::time_point m_started = m_submission->submittedAt;
    Clock::time_point m_lastActivity = m_started;
    std::optional<QByteArray> m_connection; // none while waiting for one
    curl_off_t m_progressSeen = 0;
    // Every hop's body as it came off the connection: chunk framing included, before decoding.
    qint64 m_receivedBodyBytes = 0;

    // The current hop's reply.
    qsizetype m_headerBytes = 0; // status lines, headers and trailers
    bool m_inHeaderBlock = false; // a status line has come, its blank line not yet
    int m_hopStatus = 0; // of the latest status line
    bool m_hopHasLocation = false;
    // What the hop's final header block said, once it has ended: a redirect to follow, whose
    // body is of no use, or the reply.
    enum class HopReply { HeadersComing, Redirect, Reply };
    HopReply m_hopReply = HopReply::HeadersComing;
    QByteArray m_body;
    bool m_overLimit = false;
    bool m_truncated = false;
    QString m_refusal; // why a callback ended the transfer
    std::optional<Outcome> m_abandoned; // how it ends, when ended before its request went out
    bool m_finished = false;
};

} // namespace Http
