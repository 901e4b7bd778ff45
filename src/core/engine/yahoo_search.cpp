#include "core/engine/yahoo_search.h"

#include "core/data/blank_text.h"
#include "core/data/endpoints.h"
#include "core/data/url_query.h"
#include "core/platform/log.h"
#include "core/platform/property_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <chrono>

using namespace Qt::StringLiterals;

namespace YahooSearch {

namespace {

// A reply of twelve quotes is a few kilobytes; anything near this is not the service.
constexpr qint64 maxReplyBytes = 1024 * 1024;

// A text field of a quote, without what a settings file cannot hold: a name may end up in a
// slot.
QString textOr(const QJsonObject &quote, QLatin1StringView key, const QString &fallback = {})
{
    const QJsonValue value = quote.value(key);
    return value.isString() ? PropertyList::representable(value.toString()) : fallback;
}

QList<YahooMatch> matchesOf(const std::optional<QByteArray> &body)
{
    if (!body)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*body);
    if (!document.isObject()) {
        qCDebug(Log::data) << "quote search: the reply is not a JSON object";
        return {};
    }
    return parseYahoo(document.object());
}

} // namespace

size_t qHash(const YahooMatch &match, size_t seed)
{
    return qHashMulti(seed, match.symbol, match.name, match.exchange, match.type);
}

QList<YahooMatch> parseYahoo(const QJsonObject &reply)
{
    const QJsonValue quotesValue = reply.value("quotes"_L1);
    if (!quotesValue.isArray())
        return {};
    const QJsonArray quotes = quotesValue.toArray();
    for (const QJsonValue &quote : quotes)
        if (!quote.isObject())
            return {};

    QList<YahooMatch> matches;
    QSet<QString> taken;
    for (const QJsonValue &element : quotes) {
        const QJsonObject quote = element.toObject();
        // A symbol names the instrument to the service: cleaned, it would name another one.
        const QJsonValue symbolValue = quote.value("symbol"_L1);
        if (!symbolValue.isString() || !PropertyList::isRepresentable(symbolValue.toString()))
            continue;
        const QString symbol = symbolValue.toString();
        // The service lists a symbol once per exchange; the first listing stands for it.
        if (taken.contains(symbol))
            continue;
        taken.insert(symbol);
        matches.append(YahooMatch{
            .symbol = symbol,
            .name = textOr(quote, "shortname"_L1, textOr(quote, "longname"_L1)),
            .exchange = textOr(quote, "exchange"_L1),
            .type = textOr(quote, "quoteType"_L1),
        });
    }
    return matches;
}

std::optional<Http::Request> searchRequest(const QString &query)
{
    const QString text = BlankText::trimmed(query);
    // Half a surrogate pair has no UTF-8 form; sending a substitute would search for
    // something the user did not type.
    if (text.isEmpty() || !text.isValidUtf16())
        return std::nullopt;
    // Every reserved character is encoded, so "S&P 500" reaches the service whole instead of
    // ending the query at "&".
    const QUrlQuery items =
        UrlQuery::fromItems({{u"q"_s, text}, {u"quotesCount"_s, u"12"_s}, {u"newsCount"_s, u"0"_s}});
    const QUrl url = UrlQuery::address(Endpoints::current().quoteService, u"/v1/finance/search"_s, items);
    if (!url.isValid())
        return std::nullopt;
    Http::Request request;
    request.url = url;
    request.userAgent = userAgent;
    request.timeout = std::chrono::seconds(10);
    request.maxBodyBytes = maxReplyBytes;
    return request;
}

QCoro::Task<QList<YahooMatch>> searchYahoo(QString query)
{
    std::optional<Http::Request> request = searchRequest(query);
    if (!request)
        co_return QList<YahooMatch>{};
    const std::optional<Http::Response> response = co_await Http::fetch(std::move(*request));
    // The status is not judged: whatever body arrives is read.
    co_return matchesOf(Http::bodyOf(response));
}

} // namespace YahooSearch
