// Costs of the settings store on its hot paths: the engine reads keys every tick, and the
// settings panes write them with observers attached.
#include "core/prefs/key.h"
#include "core/prefs/observation.h"

#include <benchmark/benchmark.h>

#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct Slot
{
    QString sym;
    QString source;
    double qty = 0;
    friend bool operator==(const Slot &, const Slot &) = default;
};

} // namespace

// An explicit specialisation has to sit in a namespace that encloses Prefs, so the unnamed
// namespace closes before it and reopens after. It must also come before the first use of a key
// holding Slot values.
template<>
struct Prefs::JsonCoding<Slot>
{
    static QJsonValue encode(const Slot &slot, JsonEncoder &encoder)
    {
        return QJsonObject{{u"sym"_s, slot.sym}, {u"source"_s, slot.source}, {u"qty"_s, encoder.number(slot.qty)}};
    }
    static std::optional<Slot> decode(const QJsonValue &json)
    {
        const QJsonObject object = json.toObject();
        // The symbol and a numeric quantity are required, so a quantity written as the string
        // "1.5" refuses the slot. The source is optional: toString() gives an empty string when it
        // is missing or not text.
        if (!object.value(u"sym"_s).isString() || !object.value(u"qty"_s).isDouble())
            return std::nullopt;
        return Slot{object.value(u"sym"_s).toString(), object.value(u"source"_s).toString(),
                    object.value(u"qty"_s).toDouble()};
    }
};

namespace {

// The suite's file lies inside the directory, so callers declare the directory first and it is
// destroyed after the key.
UserDefaults benchSuite(const QTemporaryDir &dir)
{
    return UserDefaults::atPath(dir.filePath(u"bench.plist"_s));
}

void BM_ReadNativeKey(benchmark::State &state)
{
    QTemporaryDir dir;
    const Prefs::Key<qint64> key(u"interval"_s, 300, benchSuite(dir));
    // A value other than the default 300 is stored, so the loop does not measure the fallback.
    key.setValue(120);
    for (auto _ : state)
        benchmark::DoNotOptimize(key.value());
}
BENCHMARK(BM_ReadNativeKey);

void BM_ReadJsonArrayKey(benchmark::State &state)
{
    QTemporaryDir dir;
    const Prefs::Key<QList<Slot>> key(u"watchlist"_s, {}, benchSuite(dir));
    QList<Slot> entries;
    for (int i = 0; i < 50; ++i)
        entries.append(Slot{u"SYM"_s + QString::number(i), u"hl"_s, i * 0.5});
    key.setValue(entries);
    for (auto _ : state)
        benchmark::DoNotOptimize(key.value());
    // Throughput is counted in slots, not reads; the 50 must match the count of entries built
    // above.
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ReadJsonArrayKey);

void BM_WriteWithObserver(benchmark::State &state)
{
    QTemporaryDir dir;
    const Prefs::Key<qint64> key(u"interval"_s, 300, benchSuite(dir));
    // Declared before the observation, whose handler holds a reference to it, so it is destroyed
    // later.
    qint64 seen = 0;
    const auto observation =
        Prefs::observe(key, {}, [&seen](const Prefs::KeyChange<qint64> &change) { seen += change.newValue; });
    qint64 next = 0;
    // Counting up makes each write differ from the one before, so no write repeats the stored
    // value.
    for (auto _ : state)
        key.setValue(++next);
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_WriteWithObserver);

} // namespace
