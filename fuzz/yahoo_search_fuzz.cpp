// Feeds arbitrary bytes to the symbol search: as a reply to read, and as text a user might
// type. Neither may crash; a reply gives at most one match per quote, never the same symbol
// twice and only texts a settings file can hold, and a typed query reaches the request whole,
// as one query item. Anything else is a bug, reported by aborting.
#include "core/engine/yahoo_search.h"
#include "core/platform/property_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>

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
        for (const QString &text : {match.symbol, match.name, match.exchange, match.type})
            if (!PropertyList::isRepresentable(text))
                fail("a text a settings file cannot hold");
    }
}

// Outside the unreserved set (and ","), every byte goes out percent-encoded.
bool sentAsData(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == ',' || c == '%';
}

void checkQuery(const QByteArray &bytes)
{
    const QString typed = QString::fromUtf8(bytes);
    const auto request = YahooSearch::searchRequest(typed);
    if (!request)
        return;
    // The query as it goes out. It is compared byte for byte: decoding it as text would turn
    // noncharacters the user typed (U+7FFFF, say) into U+FFFD, which is not what was sent.
    const QList<QByteArray> items = request->url.query(QUrl::FullyEncoded).toUtf8().split('&');
    if (items.size() != 3 || !items[0].startsWith("q=") || items[1] != "quotesCount=12" || items[2] != "newsCount=0")
        fail("the query text broke the request's items");
    const QByteArray encoded = items[0].mid(2);
    for (const char c : encoded)
        if (!sentAsData(c))
            fail("a character of the query went out unencoded");
    const QByteArray q = QByteArray::fromPercentEncoding(encoded);
    if (q.isEmpty() || !typed.toUtf8().contains(q))
        fail("the query did not arrive as typed");
    for (const char end : {q.front(), q.back()})
        if (end == ' ' || end == '\t')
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
