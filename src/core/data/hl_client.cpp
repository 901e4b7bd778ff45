/*
 * Sends the exchange's information requests and hands each reply body to HLReplies to be read. An
 * operation builds its body, with a time window first when it asks for candles, awaits postJSON()
 * and parses the bytes that come back. A failed transfer arrives as an empty byte array, which the
 * parsers turn into their empty result, so callers cannot tell a failure from an answer with
 * nothing in it.
 */
#include "core/data/hl_client.h"

#include "core/data/endpoints.h"
#include "core/data/http.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace HLClient {

namespace {

// The one transport: the reply body, whatever its status, or nothing when none arrived (which
// every reader takes as the empty result).
QCoro::Task<QByteArray> postJSON(QByteArray body, std::stop_token stop = {})
{
    Http::Request request = infoRequest(std::move(body));
    request.stop = std::move(stop);
    const std::optional<Http::Response> response = co_await Http::fetch(std::move(request));
    co_return response ? response->body : QByteArray();
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

QUrl infoURL()
{
    // A copy of the address in force at this call: setPath() replaces its path and leaves scheme,
    // host and port as they are.
    QUrl url = Endpoints::current().exchange;
    url.setPath(u"/info"_s);
    return url;
}

QUrl wsURL()
{
    return Endpoints::current().exchangeStream;
}

Http::Request infoRequest(QByteArray body)
{
    Http::Request request;
    request.method = "POST";
    request.url = infoURL();
    request.userAgent = userAgent;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    request.timeout = timeout;
    return request;
}

QCoro::Task<QStringList> fetchMeta(Dex dex)
{
    const QByteArray reply = co_await postJSON(HLReplies::metaBody(dex));
    co_return HLReplies::parseMeta(reply);
}

QCoro::Task<QHash<QString, double>> fetchPrevDayPrices(Dex dex)
{
    const QByteArray reply = co_await postJSON(HLReplies::metaAndAssetCtxsBody(dex));
    co_return HLReplies::parsePrevDayPrices(reply);
}

QCoro::Task<QList<double>> history(QString coin, Dex dex, int lookbackSeconds)
{
    const HLReplies::Window window = HLReplies::historyWindow(nowMs(), lookbackSeconds);
    const QByteArray body = HLReplies::candleSnapshotBody(coin, u"1m"_s, window.startMs, window.endMs, dex);
    const QByteArray reply = co_await postJSON(body);
    co_return HLReplies::parseHistory(reply);
}

QCoro::Task<std::optional<double>> priceAt(QString coin, Dex dex, qint64 atMs)
{
    // The window reaches to both sides of the instant, so the parser needs atMs again to choose
    // one bar from the reply.
    const HLReplies::Window window = HLReplies::priceAtWindow(atMs);
    const QByteArray body = HLReplies::candleSnapshotBody(coin, u"1m"_s, window.startMs, window.endMs, dex);
    const QByteArray reply = co_await postJSON(body);
    co_return HLReplies::parsePriceAt(reply, atMs);
}

QCoro::Task<QList<Candle>> candles(QString coin, QString interval, int n, Dex dex, std::stop_token stop)
{
    // Clamped once, so that the window and the parser work from the same count. With 0 the request
    // still goes out, for a window of two bars, and the parser keeps none of them.
    const int wanted = std::max(n, 0);
    const HLReplies::Window window = HLReplies::candlesWindow(nowMs(), interval, wanted);
    const QByteArray body = HLReplies::candleSnapshotBody(coin, interval, window.startMs, window.endMs, dex);
    const QByteArray reply = co_await postJSON(body, std::move(stop));
    co_return HLReplies::parseCandles(reply, wanted);
}

} // namespace HLClient
