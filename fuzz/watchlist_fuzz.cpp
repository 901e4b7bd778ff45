// Feeds arbitrary bytes to the stored-watchlist reader: as the JSON text of one slot, and as
// a stored list (a JSON array whose elements are slot texts). Every slot it accepts must
// write back and read again to the very same text, a list of them must go through a settings
// file and come back whole, and repairing a repaired list must change nothing; anything else
// is a bug, reported by aborting.
#include "core/models/watchlist_repair.h"
#include "core/platform/property_list.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/serializable.h"

#include <QJsonArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(text));
    std::abort();
}

void checkSlot(const WatchEntry &entry)
{
    // The derived keys must be computable for anything that reads.
    (void)entry.id();
    (void)entry.hiddenKey();
    (void)entry.normalized().isMalformed();

    const auto written = Prefs::Json::encodeText(entry);
    if (!written)
        fail("a slot that was read cannot be written", entry.sym);
    const auto reread = Prefs::Json::decodeText<WatchEntry>(*written);
    if (!reread)
        fail("a written slot does not read back", *written);
    const auto rewritten = Prefs::Json::encodeText(*reread);
    if (rewritten != written)
        fail("a slot does not survive writing and reading", *written);
}

void checkList(const QList<WatchEntry> &list)
{
    for (const WatchEntry &entry : list)
        checkSlot(entry);
    const QList<WatchEntry> repaired = WatchlistRepair::repaired(list);
    if (WatchlistRepair::repaired(repaired) != repaired)
        fail("repairing a repaired list changes it", QString::number(repaired.size()));

    const QVariant stored = Prefs::toSerializable(list);
    const auto restored = Prefs::toValue<QList<WatchEntry>>(stored);
    if (!restored || restored->size() != list.size())
        fail("a stored list loses slots", QString::number(list.size()));

    // The list must also go through the settings file: written as the suite writes it, read
    // again, every slot back as it was.
    const QString key = QStringLiteral("fennerwhiskWatchlist");
    const QVariant normal = Plist::normalized(stored);
    if (!normal.isValid())
        fail("a stored list is no property-list value", QString::number(list.size()));
    const auto file = PropertyList::serialize({{key, normal}});
    if (!file)
        fail("a stored list cannot be written to a settings file", QString::number(list.size()));
    const auto parsed = PropertyList::parse(*file);
    if (!parsed.value)
        fail("a written settings file does not read back", parsed.error);
    const auto reread = Prefs::toValue<QList<WatchEntry>>(parsed.value->value(key));
    if (!reread || *reread != list)
        fail("a list does not survive the settings file", QString::fromUtf8(*file));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto json = Prefs::Json::fromUtf8(bytes);
    if (!json)
        return 0;

    if (const auto entry = Prefs::JsonCoding<WatchEntry>::decode(*json))
        checkSlot(*entry);

    if (json->isArray()) {
        // What the defaults database holds for the setting: one text per slot (other
        // elements are there to be dropped).
        const QVariant stored = json->toArray().toVariantList();
        if (const auto list = Prefs::toValue<QList<WatchEntry>>(stored))
            checkList(*list);
    }
    return 0;
}
