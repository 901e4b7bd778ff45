#pragma once

#include "core/data/http.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

// The one download made to add a news channel: a GET of the address the user typed, to tell a
// feed from a web page and find the feed that page announces. Only the start of a page is
// needed, so reading stops there and the rest is never received.
namespace FeedPageFetch {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds timeout = 12s;
// The most bytes read of a page; a longer one is cut there and the connection dropped.
inline constexpr qint64 pageBytes = 262'144;
// The product's page, named in the User-Agent so site owners can see who asks.
inline constexpr char productPage[] = "https://fennerwhisk.app";

// "Fennerwhisk/1.0 (+<product page>)".
QByteArray userAgent();

// The request for `url`: GET, our User-Agent, `limit` as both the idle timeout and the deadline
// of the whole fetch, the body cut after pageBytes. Redirects are followed, never from https to
// http (the shared helper's rule).
Http::Request request(const QUrl &url, std::chrono::milliseconds limit = timeout);

// The reply with at most pageBytes of its body and the address it finally came from, whatever
// its status; nothing when no reply arrived within `limit` (no connection, the time limit, a refused
// certificate, a redirect to a less safe address …).
QCoro::Task<std::optional<Http::Response>> fetch(QUrl url, std::chrono::milliseconds limit = timeout);

} // namespace FeedPageFetch
