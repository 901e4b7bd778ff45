#include "core/data/feeds/feed_page_fetch.h"

#include <utility>

namespace FeedPageFetch {

QByteArray userAgent()
{
    return QByteArrayLiteral("Fennerwhisk/1.0 (+") + productPage + ')';
}

Http::Request request(const QUrl &url, std::chrono::milliseconds limit)
{
    Http::Request result;
    result.url = url;
    result.userAgent = userAgent();
    result.timeout = limit;
    result.deadline = limit;
    result.maxBodyBytes = pageBytes;
    // The helper stops reading at the cap and drops the connection, so an endless page costs
    // no more than this much memory.
    result.overLimit = Http::Request::OverLimit::TruncateBody;
    return result;
}

QCoro::Task<std::optional<Http::Response>> fetch(QUrl url, std::chrono::milliseconds limit)
{
    return Http::fetch(request(url, limit));
}

} // namespace FeedPageFetch
