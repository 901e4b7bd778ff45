// Feeds arbitrary bytes to every reader of the exchange's REST replies. None may crash, and
// whatever they accept must be finite prices, candles with real times and market names a
// settings file can hold; anything else is a bug, reported by aborting.
#include "core/data/hl_replies.h"
#include "core/platform/property_list.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Aborting is what makes the fuzzer record the input as a failure; the message on stderr names the
// broken rule.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "exchange reply: %s\n", what);
    std::abort();
}

void checkFinite(double value, const char *what)
{
    if (!std::isfinite(value))
        fail(what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The array borrows the fuzzer's buffer without copying it, and nothing guarantees a
    // terminating zero after the last byte.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const QStringList names = HLReplies::parseMeta(bytes);
    for (const QString &name : names)
        if (!PropertyList::isRepresentable(name))
            fail("a market name a settings file cannot hold");
    // Order is by code point, which differs from QString's own comparison by UTF-16 unit: U+FFFD
    // sorts before U+1F600 here, but after its leading surrogate 0xD83D there. Equal neighbours
    // pass, and lists of fewer than two names skip the loop.
    for (qsizetype i = 1; i < names.size(); ++i)
        if (names[i - 1].toUcs4() > names[i].toUcs4())
            fail("market names out of order");

    const QHash<QString, double> prices = HLReplies::parsePrevDayPrices(bytes);
    for (const double price : prices)
        checkFinite(price, "a previous-day price that is not finite");

    for (const double close : HLReplies::parseHistory(bytes))
        checkFinite(close, "a close that is not finite");

    // The two extremes of qint64 exercise time arithmetic where a plain subtraction could
    // overflow.
    for (const qint64 at : {qint64(0), qint64(1'700'000'000'000), std::numeric_limits<qint64>::min(),
                            std::numeric_limits<qint64>::max()}) {
        const auto price = HLReplies::parsePriceAt(bytes, at);
        if (price)
            checkFinite(*price, "a price at an instant that is not finite");
    }

    // The largest int serves as no cap in practice, giving the full list that the capped read
    // below is compared with.
    const QList<Candle> all = HLReplies::parseCandles(bytes, std::numeric_limits<int>::max());
    for (const Candle &candle : all) {
        if (!candle.t.isValid())
            fail("a candle without a valid time");
        for (const double number : {candle.o, candle.h, candle.l, candle.c, candle.v})
            checkFinite(number, "a candle number that is not finite");
    }
    const QList<Candle> last = HLReplies::parseCandles(bytes, 3);
    // With 10 candles the tail starts at index 7; with 2 the start would be -1, so it is raised to
    // 0 and the whole list is expected. The finite check comes first because a NaN does not equal
    // itself and could make matching lists differ.
    if (last != all.mid(std::max<qsizetype>(all.size() - 3, 0)))
        fail("the last candles are not the tail of all of them");
    if (!HLReplies::parseCandles(bytes, -1).isEmpty())
        fail("a negative count gave candles");
    return 0;
}
