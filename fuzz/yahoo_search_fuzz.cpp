// Feeds arbitrary bytes to the symbol search: as a reply to read, and as text a user might
// type. Neither may crash; a reply gives at most one match per quote and never the same symbol
// twice, and a typed query reaches the request whole, as one query item. Anything else is a
// bug, reported by aborting.
#include "core/engine/yahoo_search.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "symbol search: %s\n", what);
    std::abort();
}

void checkReply(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return;
    const QJsonObject reply = document.object();
    const QList<YahooSearch::YahooMatch> matches = YahooSearch::parseYahoo(reply);
    if (matches.size() > reply.value("quotes"_L1).toArray().size())
        fail("more matches than quotes");
    QSet<QString> symbols;
    for (const auto &match : matches) {
        if (symbols.contains(match.symbol))
            fail("a symbol listed twice");
        symbols.insert(match.symbol);
    }
}

void checkQuery(const QByteArray &bytes)
{
    const QString typed = QString::fromUtf8(bytes);
    const auto request = YahooSearch::searchRequest(typed);
    if (!request)
        return;
    const auto items = QUrlQuery(request->url).queryItems(QUrl::FullyDecoded);
    if (items.size() != 3 || items[0].first != u"q"_s || items[1] != std::pair(u"quotesCount"_s, u"12"_s) ||
        items[2] != std::pair(u"newsCount"_s, u"0"_s))
        fail("the query text broke the request's items");
    const QString &q = items[0].second;
    if (q.isEmpty() || !typed.contains(q))
        fail("the query did not arrive as typed");
    for (const QChar end : {q.front(), q.back()})
        if (end == u' ' || end == u'\t')
            fail("the query was not trimmed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    checkReply(bytes);
    checkQuery(bytes);
    return 0;
}
