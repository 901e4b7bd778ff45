#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stop_token>
#include <utility>

// The one way the program talks HTTP. Callers never touch libcurl, which carries the requests
// out: they describe a request and get the status and body back, or nothing when no reply
// arrived at all.
namespace Http {

struct Request
{
    QByteArray method = "GET";
    QUrl url;
    // Sent as given. Set it explicitly where the service expects one: when it is empty
    // "Mozilla/5.0" is sent; no request goes out without one.
    QByteArray userAgent;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Idle time after which the request is abandoned: no byte sent or received for this long.
    // It counts from when the request may connect (see maxConnectionsPerHost), so looking the
    // host name up and connecting are idle time; a request waiting for one of its host's busy
    // connections is not idle.
    std::chrono::milliseconds timeout{10'000};
    // The request is abandoned this long after fetch() was asked for it, however busy the
    // connection, and however long it waited for one: a server that trickles a byte now and then
    // never trips the idle timeout. It holds even while the transfer thread is held up (in an
    // open() that never returns): the caller has its answer half a second past the deadline at
    // the latest, and a request the thread comes to only after its deadline is never sent.
    std::chrono::milliseconds deadline{30'000};
    // Bodies are capped while they are read, so a hostile server cannot exhaust memory. The
    // cap holds twice: for the bytes as they arrive (before any decoding, the bodies of
    // redirects included) and for the decoded body.
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    // Over the cap: TruncateBody keeps the first maxBodyBytes and counts as a reply, unless not
    // one byte of the body was kept (the cap passed by chunk framing alone, say);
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

// What one hop of a reply may send besides its body: status lines (interim 1xx replies
// included), headers and trailers together may not pass this. Far above what any real service
// sends; a header block or a trailer that never ends is cut off here.
inline constexpr qsizetype maxHeaderBytes = 300 * 1024;

// At most this many connections to one host and port at a time; further requests to it wait
// for one of them. The host is the request's own, whether it goes directly, through a SOCKS
// proxy or tunnelled through an HTTP proxy (https); only a plain http request through an HTTP
// proxy is sent to the proxy itself, and counts against the proxy. This is libcurl's own rule,
// and both must count alike: a request libcurl held back for want of a connection would be
// taken here for one under way, its idle time running. As libcurl, a proxy is told by the text
// of its scheme (ProxyAddress::isSocks()): socks4, socks4a, socks5, socks5h and socks are SOCKS,
// followed by one to three '/', any other is HTTP, even one whose address QUrl cannot read.
inline constexpr int maxConnectionsPerHost = 6;

// Sends the request and waits for the whole reply. A reply that has an HTTP status (even 404
// or 500) is returned with its body: the status is not judged here, though a server error (5xx)
// is logged as an outage of its service, as a failure is. Nothing comes back when no
// complete reply arrived: a transport error, a connection closed or reset before the body
// ended, the timeout or deadline, a requested stop, a body over the cap in FailOverLimit mode
// (or with nothing of it kept), a hop's status lines, headers and trailers over 300 KiB, a
// switch to another protocol (101), which no request asks for, or, for an https hop, a
// certificate bundle that is no regular file or a certificate folder that is no folder (a FIFO,
// a device), which is never opened; a plain http request does not look at them.
// Only http and https; gzip and deflate bodies are decoded. Redirects are followed, up to 20,
// to http or https only and never from https to http; the caller's headers go to the
// request's own scheme, host and port only. No HTTP cache; the proxy named by http_proxy,
// https_proxy, all_proxy and no_proxy, and never around it: a hop whose proxy libcurl would
// leave out (ProxyAddress::libcurlGoesAround()) fails, and is never sent directly.
// Every request of the program is carried out on one thread of its own; the reply is
// delivered on the thread that called, through its event loop. A request whose host name
// does not resolve ends at its timeout, deadline or stop like any other, holding up no other.
QCoro::Task<std::optional<Response>> fetch(Request request);

// Requests this thread has sent whose outcome it has not taken yet.
int requestsInFlight();

// The body of a reply that arrived, else nothing.
inline std::optional<QByteArray> bodyOf(const std::optional<Response> &response)
{
    return response ? std::optional(response->body) : std::nullopt;
}

} // namespace Http
