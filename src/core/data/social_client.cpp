/*
 * Builds and runs the request for one account's counter, and guesses which accounts a typed text
 * may mean. A fetch goes from countRequest through the HTTP layer to resultOf, which tries
 * parseCount before it reads the error text; a missing configuration, an absent response or an
 * unusable body ends as a FetchResult value. Detection is separate and makes no request: detect
 * picks one branch by the punctuation in the text, and that branch checks characters and lengths.
 */
#include "core/data/social_client.h"

#include "core/data/blank_text.h"
#include "core/data/compact_format.h"
#include "core/data/endpoints.h"
#include "core/data/url_query.h"
#include "core/platform/log.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SocialClient {

namespace {

// A count reply is a few dozen bytes.
constexpr qint64 maxReplyBytes = 64 * 1024;

// Without the anchoring, a pattern would accept text that merely contains a match.
bool matchesWhole(const QString &pattern, const QString &text)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

QList<Suggestion> mastodonAddress(const QString &t)
{
    const qsizetype at = t.indexOf(u'@');
    const QString user = t.left(at);
    const QString instance = t.mid(at + 1);
    if (!matchesWhole(u"[A-Za-z0-9._-]{1,64}"_s, user) || !instance.contains(u'.') ||
        !matchesWhole(u"[A-Za-z0-9.-]{3,253}"_s, instance))
        return {};
    return {{SocialPlatform::Mastodon, t}};
}

QList<Suggestion> githubRepository(const QString &t)
{
    // Neither part admits a slash, so "a/b/c" gives nothing.
    if (!matchesWhole(u"[A-Za-z0-9-]{1,39}/[A-Za-z0-9._-]{1,100}"_s, t))
        return {};
    return {{SocialPlatform::Github, t}};
}

QList<Suggestion> bareName(const QString &t)
{
    if (!matchesWhole(u"[A-Za-z0-9._-]{2,100}"_s, t))
        return {};
    if (t.contains(u'.'))
        return {{SocialPlatform::Bluesky, t}}; // a domain handle
    // Only the YouTube handle carries the "@": "nasa" becomes "@nasa" there and "nasa.bsky.social"
    // on Bluesky.
    return {{SocialPlatform::Youtube, u'@' + t},
            {SocialPlatform::Github, t},
            {SocialPlatform::Twitch, t},
            {SocialPlatform::Bluesky, t + u".bsky.social"_s}};
}

QList<Suggestion> atName(const QString &t)
{
    const QString name = t.mid(1);
    if (!matchesWhole(u"[A-Za-z0-9._-]{2,30}"_s, name))
        return {};
    return {{SocialPlatform::Youtube, t},
            {SocialPlatform::Bluesky, name.contains(u'.') ? name : name + u".bsky.social"_s},
            {SocialPlatform::Twitch, name}};
}

} // namespace

QString Suggestion::id() const
{
    return Prefs::rawValue(platform) + u'|' + handle;
}

size_t qHash(const Suggestion &suggestion, size_t seed)
{
    // Covers the same two fields as the defaulted equality, so equal suggestions hash alike.
    return qHashMulti(seed, suggestion.platform, suggestion.handle);
}

bool isConfigured()
{
    const Endpoints &endpoints = Endpoints::current();
    return endpoints.countServer.isValid() && !endpoints.countServer.host().isEmpty() &&
        !endpoints.countToken.isEmpty();
}

std::optional<Http::Request> countRequest(SocialPlatform platform, const QString &handle)
{
    if (!isConfigured())
        return std::nullopt;
    const Endpoints &endpoints = Endpoints::current();
    Http::Request request;
    request.url =
        UrlQuery::address(endpoints.countServer, u"/v1/count"_s,
                          UrlQuery::fromItems({{u"platform"_s, Prefs::rawValue(platform)}, {u"id"_s, handle}}));
    request.headers = {{"X-FW-Token", endpoints.countToken}};
    request.timeout = std::chrono::seconds(10);
    request.maxBodyBytes = maxReplyBytes;
    return request;
}

// The handle is taken by value so that the coroutine owns it across suspension.
QCoro::Task<FetchResult> fetchResult(SocialPlatform platform, QString handle)
{
    auto request = countRequest(platform, handle);
    if (!request)
        co_return FetchResult::failed(); // social counters are off: no count server configured
    co_return co_await fetchResultWith(std::move(*request));
}

QCoro::Task<FetchResult> fetchResultWith(Http::Request request)
{
    const auto response = co_await Http::fetch(std::move(request));
    if (!response) // the HTTP layer logs why, once while the server stays out of reach
        co_return FetchResult::failed();
    // Text that does not parse gives a null document, which the next test turns away together with
    // arrays.
    const QJsonDocument document = QJsonDocument::fromJson(response->body);
    if (!document.isObject()) {
        qCDebug(Log::data) << "social: count reply is not a JSON object, status" << response->status;
        co_return FetchResult::failed();
    }
    co_return resultOf(document.object());
}

FetchResult resultOf(const QJsonObject &reply)
{
    if (auto count = parseCount(reply))
        return FetchResult::ok(std::move(*count));
    const QJsonValue error = reply.value("error"_L1);
    if (error.isString() && error.toString().contains("not configured"_L1, Qt::CaseSensitive))
        return FetchResult::notConfigured();
    return FetchResult::failed();
}

std::optional<Count> parseCount(const QJsonObject &reply)
{
    const QJsonValue ok = reply.value("ok"_L1);
    const QJsonValue value = reply.value("value"_L1);
    // No conversion is attempted: "ok": 1 or "value": "12" is refused, while a count of 0 is
    // valid.
    if (!ok.isBool() || !ok.toBool() || !value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0)
        return std::nullopt;
    return Count{number, reply.value("label"_L1).toString()};
}

QString compact(double value)
{
    return CompactFormat::count(value);
}

QList<Suggestion> detect(const QString &text)
{
    const QString t = BlankText::trimmed(text);
    // "r/" is refused here in either case, since "r/linux" would otherwise pass as a repository
    // with owner "r".
    if (t.isEmpty() || t.contains(u' ') || t.size() < 2 || t.size() > 320 || t.startsWith("r/"_L1, Qt::CaseInsensitive))
        return {};
    // Searching from index 1 leaves a text whose only "@" is its first character to atName.
    if (t.indexOf(u'@', 1) > 0)
        return mastodonAddress(t);
    if (t.contains(u'/'))
        return githubRepository(t);
    if (!t.startsWith(u'@'))
        return bareName(t);
    return atName(t);
}

} // namespace SocialClient
