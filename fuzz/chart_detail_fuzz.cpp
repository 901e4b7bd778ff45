// Feeds arbitrary bytes to the chart-detail reader as a reply's JSON text. Whatever it accepts
// must hold only finite, readable bars, answer its own request id, and write back to a reply
// that reads as the very same series; anything else is a bug, reported by aborting.
#include "core/models/chart_detail_codec.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "chart detail: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto series = ChartDetailCodec::parse(bytes);
    if (!series)
        return 0;

    if (series->isEmpty())
        fail("an accepted reply has no candles");
    QList<QList<double>> rows;
    for (const Candle &candle : series->candles) {
        if (!candle.t.isValid())
            fail("an accepted bar has no valid time");
        for (const double number : {candle.o, candle.h, candle.l, candle.c, candle.v})
            if (!std::isfinite(number))
                fail("an accepted bar holds a number that is not finite");
        rows.append({candle.o, candle.h, candle.l, candle.c});
    }

    const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
    if (ChartDetailCodec::parseMatching(reply, series->requestID) != series)
        fail("a reply does not match its own request id");

    const auto written = ChartDetailCodec::encode(*series);
    if (!written)
        fail("an accepted series cannot be written back");
    if (ChartDetailCodec::parse(QJsonDocument(*written).toJson(QJsonDocument::Compact)) != series)
        fail("a series does not survive writing and reading");

    const auto placeholder = ChartDetailCodec::placeholder(rows, series->timeframe, series->candles.last().t);
    if (placeholder.size() != series->candles.size() || placeholder.last().t != series->candles.last().t)
        fail("placeholder candles do not line up with their rows");
    return 0;
}
