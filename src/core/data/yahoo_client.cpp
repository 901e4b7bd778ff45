/*
 * Asks the quote service for chart data and returns bars, rows of prices, quotes, histories or the
 * price at a moment. Each public coroutine forms a query string, passes it to fetchChart, which
 * builds the URL and waits for the HTTP reply, and hands the body to a YahooChartReply parser.
 * compactOHLC is the exception, as it builds on candles. Failures of any kind arrive as an empty
 * list or no value. The one piece of shared state is the timeout behind requestTimeout, read anew
 * for each request.
 */
#include "core/data/yahoo_client.h"

#include "core/data/endpoints.h"
#include "core/data/http.h"
#include "core/models/chart_detail_codec.h"
#include "core/platform/number_format.h"

#include <QDateTime>
#include <QtNumeric>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace YahooClient {

namespace {

constexpr QByteArrayView userAgent = "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0";

QString number(qint64 value)
{
    return NumberFormat::integer(value);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The body of the chart reply for `symbol`, or nothing when no reply came (or no request could
// be made).
QCoro::Task<std::optional<QByteArray>> fetchChart(QString symbol, QString query, std::stop_token stop = {})
{
    const std::optional<QUrl> url = chartUrl(symbol, query);
    if (!url)
        co_return std::nullopt;
    Http::Request request;
    request.url = *url;
    request.userAgent = userAgent.toByteArray();
    request.timeout = requestTimeout();
    // The default token has no stop state, so a request made without a caller's token cannot be
    // cancelled through it.
    request.stop = std::move(stop);
    const std::optional<Http::Response> response = co_await Http::fetch(std::move(request));
    co_return Http::bodyOf(response);
}

} // namespace

// Returns a reference to a static, so assigning to the result changes the timeout of later
// requests across the program.
std::chrono::milliseconds &requestTimeout()
{
    static std::chrono::milliseconds timeout{10'000};
    return timeout;
}

// Names are matched exactly, including case. The hour is the one whose spelling changes, from "1h"
// to "60m", and an unknown name falls back to five minutes.
QString intervalFor(QStringView timeframe)
{
    static constexpr std::array table{std::pair{u"1m", u"1m"}, std::pair{u"5m", u"5m"}, std::pair{u"15m", u"15m"},
                                      std::pair{u"1h", u"60m"}, std::pair{u"1d", u"1d"}};
    for (const auto &[name, interval] : table)
        if (timeframe == QStringView(name))
            return QString::fromUtf16(interval);
    return u"5m"_s;
}

QString candlesQuery(QStringView timeframe, int n, qint64 now)
{
    // Asks for six bars more than wanted as a margin; candles trims the surplus. Widening before
    // the addition keeps a very large n from overflowing int.
    const qint64 bars = qint64(std::max(n, 0)) + 6;
    // Daily bars use a range in days, never under 30: n = 10 gives 16 and so 30d, n = 50 gives
    // 56d.
    if (timeframe == u"1d")
        return u"?interval=1d&range="_s + number(std::max<qint64>(bars, 30)) + u"d"_s;
    const qint64 start = now - qint64(ChartDetailCodec::timeframeSeconds(timeframe)) * bars;
    return u"?interval="_s + intervalFor(timeframe) + u"&period1="_s + number(start) + u"&period2="_s + number(now);
}

std::optional<QString> historyQuery(qint64 lookbackSeconds, qint64 now)
{
    qint64 start = 0;
    // A plain subtraction could overflow for an extreme lookback, which is undefined for signed
    // integers; history then returns an empty list without a request.
    if (qSubOverflow(now, lookbackSeconds, &start))
        return std::nullopt;
    return u"?interval=1m&period1="_s + number(start) + u"&period2="_s + number(now);
}

QString priceAtQuery(qint64 atMs)
{
    // The window runs from three days before the moment to one day after it, so closeNearest can
    // still find an earlier bar when none lies close by.
    const qint64 instant = atMs / 1000;
    return u"?interval=5m&period1="_s + number(instant - 259'200) + u"&period2="_s + number(instant + 86'400);
}

std::optional<QUrl> chartUrl(QStringView symbol, QStringView query)
{
    // A lone surrogate has no valid UTF-8 form and so cannot be percent-encoded faithfully.
    if (!symbol.isValidUtf16())
        return std::nullopt;
    // The characters a path segment may carry as they are, besides letters, digits and "-._~";
    // "/" stays so a symbol keeps its own structure.
    const QByteArray segment = QUrl::toPercentEncoding(symbol.toString(), "!$&'()*+,/:=@");
    // The path added below begins with a slash, so a trailing one on the base would be doubled.
    const QByteArray base = Endpoints::current().quoteService.toEncoded(QUrl::StripTrailingSlash);
    // The pieces are already encoded and are joined as bytes, so nothing is encoded twice: "^GSPC"
    // travels as "%5EGSPC". A "?" or "#" in the symbol is encoded too and cannot start a query or
    // fragment.
    const QUrl url = QUrl::fromEncoded(base + "/v8/finance/chart/" + segment + query.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<QList<Candle>> candles(QString symbol, QString timeframe, int n, std::stop_token stop)
{
    const int wanted = std::max(n, 0);
    const QString query = candlesQuery(timeframe, wanted, nowSeconds());
    const std::optional<QByteArray> body = co_await fetchChart(std::move(symbol), query, std::move(stop));
    // No reply becomes an empty body, which the parser turns into an empty list, so no separate
    // branch is needed.
    QList<Candle> bars = YahooChartReply::parseCandles(body.value_or(QByteArray()));
    // Bars are oldest first, so the surplus goes from the front and the newest stay: 66 bars with
    // 60 wanted lose the first 6. When wanted is 0 the list ends up empty.
    if (bars.size() > wanted)
        bars.remove(0, bars.size() - wanted);
    co_return bars;
}

QCoro::Task<QList<QList<double>>> compactOHLC(QString symbol, QString timeframe, int n)
{
    // Inherits the trimming and the empty result on failure; each row then keeps four prices and
    // drops the time.
    const QList<Candle> bars = co_await candles(std::move(symbol), std::move(timeframe), n);
    QList<QList<double>> rows;
    rows.reserve(bars.size());
    for (const Candle &bar : bars)
        rows.append({bar.o, bar.h, bar.l, bar.c});
    co_return rows;
}

QCoro::Task<std::optional<YahooChartReply::Quote>> quote(QString symbol)
{
    // parseQuote reads only "meta", so the bars that come with this one-day query are ignored.
    const std::optional<QByteArray> body = co_await fetchChart(std::move(symbol), u"?interval=1m&range=1d"_s);
    if (!body)
        co_return std::nullopt;
    co_return YahooChartReply::parseQuote(*body);
}

QCoro::Task<QList<double>> history(QString symbol, qint64 lookbackSeconds)
{
    const std::optional<QString> query = historyQuery(lookbackSeconds, nowSeconds());
    if (!query)
        co_return QList<double>();
    const std::optional<QByteArray> body = co_await fetchChart(std::move(symbol), *query);
    if (!body)
        co_return QList<double>();
    co_return YahooChartReply::parseCloses(*body);
}

QCoro::Task<std::optional<double>> priceAt(QString symbol, qint64 atMs)
{
    const std::optional<QByteArray> body = co_await fetchChart(std::move(symbol), priceAtQuery(atMs));
    if (!body)
        co_return std::nullopt;
    // Divides by 1000 exactly as priceAtQuery does, so the target is the instant the window was
    // built around.
    co_return YahooChartReply::closeNearest(YahooChartReply::parseCandles(*body), atMs / 1000);
}

} // namespace YahooClient
