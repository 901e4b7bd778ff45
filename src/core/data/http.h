#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stop_token>
#include <utility>

class QNetworkAccessManager;

// The one way the program talks HTTP. Callers never touch QNetworkReply: they describe a
// request and get the status and body back, or nothing when no reply arrived at all.
namespace Http {

struct Request
{
    QByteArray method = "GET";
    QUrl url;
    // Sent as given. Set it explicitly where the service expects one: when it is empty the
    // network stack sends its own ("Mozilla/5.0"); no request goes out without one.
    QByteArray userAgent;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Idle time after which the request is abandoned (no byte sent or received for this long).
    std::chrono::milliseconds timeout{10'000};
    // When set, the request is abandoned this long after it was sent, however busy the
    // connection: a server that trickles a byte now and then never trips the idle timeout.
    std::optional<std::chrono::milliseconds> deadline;
    // Bodies are capped while they are read, so a hostile server cannot exhaust memory.
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    // Over the cap: TruncateBody keeps the first maxBodyBytes and counts as a reply;
    // FailOverLimit gives no reply at all.
    enum class OverLimit { FailOverLimit, TruncateBody } overLimit = OverLimit::FailOverLimit;
    // Lets the caller give up on the request: once a stop is requested (on the thread that made
    // the request), the request is aborted, its connection closed, and it gives nothing. A
    // request whose stop came before it was sent is not sent at all.
    std::stop_token stop;
};

struct Response
{
    int status = 0;
    QByteArray body;
    bool truncated = false;
    QUrl url; // where the reply came from: the request's address after any redirects
};

// Sends the request and waits for the whole reply. A reply that has an HTTP status (even 404
// or 500) is returned with its body: the status is not judged here. Nothing comes back when no
// complete reply arrived: a transport error, a connection closed or reset before the body
// ended, the timeout, an abort, a requested stop, or a body over the cap in FailOverLimit mode.
// Redirects are followed unless they lead from https to http; no HTTP cache; the system proxy
// configuration.
QCoro::Task<std::optional<Response>> fetch(Request request);

// The program's network access manager for this thread (created on first use; the main
// thread's goes with the application object, another thread's when that thread finishes).
QNetworkAccessManager &network();

// The body of a reply that arrived, else nothing.
inline std::optional<QByteArray> bodyOf(const std::optional<Response> &response)
{
    return response ? std::optional(response->body) : std::nullopt;
}

} // namespace Http
