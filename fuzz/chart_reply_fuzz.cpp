// Feeds arbitrary bytes to the readers of the quote service's chart reply. Whatever they accept
// must hold only finite numbers and valid bar times, and the nearest-bar pick must answer with
// one of the bars read; anything else is a bug, reported by aborting.
#include "core/data/yahoo_chart_reply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "chart reply: %s\n", what);
    std::abort();
}

void checkFinite(double number, const char *what)
{
    if (!std::isfinite(number))
        fail(what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const QList<Candle> candles = YahooChartReply::parseCandles(bytes);
    for (const Candle &candle : candles) {
        if (!candle.t.isValid())
            fail("a bar has no valid time");
        for (const double number : {candle.o, candle.h, candle.l, candle.c, candle.v})
            checkFinite(number, "a bar holds a number that is not finite");
    }

    if (const auto quote = YahooChartReply::parseQuote(bytes)) {
        checkFinite(quote->last, "the last price is not finite");
        if (quote->prevClose)
            checkFinite(*quote->prevClose, "the previous close is not finite");
    }

    for (const double close : YahooChartReply::parseCloses(bytes))
        checkFinite(close, "a close is not finite");

    // Instants at the edges of every bar read, and far outside them.
    QList<qint64> instants{0, -4'000'000'000'000, 4'000'000'000'000};
    for (const Candle &candle : candles)
        instants.append(candle.t.toSecsSinceEpoch());
    for (const qint64 instant : instants) {
        const auto close = YahooChartReply::closeNearest(candles, instant);
        if (close.has_value() == candles.isEmpty())
            fail("a nearest bar is missing or made up");
        if (close && std::none_of(candles.cbegin(), candles.cend(), [&](const Candle &c) { return c.c == *close; }))
            fail("the nearest close is not the close of a bar read");
    }
    return 0;
}
