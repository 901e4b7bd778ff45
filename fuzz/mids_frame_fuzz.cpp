// Feeds arbitrary bytes to the mid-price frame reader, as the exchange's stream could send
// them. Whatever it accepts must hold only finite prices under keys it really found; anything
// else is a bug, reported by aborting.
#include "core/data/hl_mids_frame.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "mids frame: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto mids = HLMidsFrame::parseAllMids(bytes);
    if (!mids)
        return 0;

    const QJsonObject found = QJsonDocument::fromJson(bytes)
                                  .object()
                                  .value(QLatin1String("data"))
                                  .toObject()
                                  .value(QLatin1String("mids"))
                                  .toObject();
    for (auto it = mids->cbegin(); it != mids->cend(); ++it) {
        if (!std::isfinite(it.value()))
            fail("a price that is not finite got through");
        if (!found.contains(it.key()))
            fail("a coin key that the frame does not hold");
    }
    if (mids->size() > found.size())
        fail("more prices than entries");
    return 0;
}
