// Feeds arbitrary bytes to the property-list reader. Whatever it accepts must write back and
// read again as the very same value; a difference is a bug, reported by aborting.
#include "core/platform/property_list.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto parsed = PropertyList::parse(bytes);
    if (!parsed.value)
        return 0;
    const auto written = PropertyList::serialize(*parsed.value);
    if (!written) {
        std::fprintf(stderr, "a parsed property list cannot be written back\n");
        std::abort();
    }
    const auto reparsed = PropertyList::parse(*written);
    if (!reparsed.value || !PropertyList::identical(QVariant(*parsed.value), QVariant(*reparsed.value))) {
        std::fprintf(stderr, "a property list does not survive writing and reading: %s\n", qPrintable(reparsed.error));
        std::abort();
    }
    return 0;
}
