// Feeds arbitrary bytes to the agent's reader of the plug-in helper's reply, which carries
// whatever a hostile script made the helper send. The first byte gives the number of candles
// the run was asked for (0 to 15), the rest is the reply. Reading may refuse anything, but
// must not crash; what it accepts holds at most the allowed series, one value per candle in
// each, strings within their cut, fits the size the reader allows, and reads back the same
// after writing. Anything else is a bug, reported by aborting.
#include "core/indicators/plugins/plugin_wire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "plugin reply: %s\n", what);
    std::abort();
}

bool withinCut(const std::optional<QString> &text)
{
    return !text || text->size() <= PluginRunLimits::maxStringUnits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype count = data[0] % 16;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto outcome = PluginWire::decodeOutcome(bytes, count);
    if (!outcome)
        return 0;

    if (bytes.size() > PluginWire::maxOutcomeBytes(count))
        fail("a reply larger than the limit was read");
    if (outcome->series.size() > PluginRunLimits::maxSeries)
        fail("more series than allowed");
    if (!withinCut(outcome->error))
        fail("the error text is longer than its cut");
    for (const PluginRawSeries &series : outcome->series) {
        if (series.values.size() != count)
            fail("a series without exactly one value per candle");
        for (const auto *text : {&series.name, &series.color, &series.kind, &series.style})
            if (!withinCut(*text))
                fail("a series string is longer than its cut");
    }

    // Values are compared as written: a NaN stands for an absent entry and equals nothing.
    const QByteArray written = PluginWire::encodeOutcome(*outcome);
    if (written.size() > PluginWire::maxOutcomeBytes(count))
        fail("an accepted reply, written again, is larger than the limit");
    const auto again = PluginWire::decodeOutcome(written, count);
    if (!again)
        fail("an accepted reply cannot be read back");
    if (PluginWire::encodeOutcome(*again) != written)
        fail("a reply does not survive writing and reading");
    return 0;
}
