// The mid-price stream delivers a frame with every market's price several times a second; its
// reading must stay far below a millisecond.
#include "core/data/hl_mids_frame.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

// {"channel":"allMids","data":{"mids":{"COIN0":"12345.678", …}}} with `coins` prices, as the
// exchange sends them: texts, with a few builder-exchange and spot keys among them.
QByteArray allMidsFrame(int coins)
{
    QJsonObject mids;
    for (int i = 0; i < coins; ++i) {
        QString key = i % 10 == 0 ? u"xyz:SYM"_s + QString::number(i)
            : i % 7 == 0          ? u"@"_s + QString::number(i)
                                  : u"COIN"_s + QString::number(i);
        mids.insert(key, QString::number(1000.0 + i * 37.125, 'f', 4));
    }
    const QJsonObject frame{{"channel"_L1, "allMids"_L1}, {"data"_L1, QJsonObject{{"mids"_L1, mids}}}};
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

void BM_ParseAllMids(benchmark::State &state)
{
    const QByteArray frame = allMidsFrame(int(state.range(0)));
    for (auto _ : state) {
        auto mids = HLMidsFrame::parseAllMids(frame);
        benchmark::DoNotOptimize(mids);
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
    state.counters["coins"] = double(state.range(0));
}
BENCHMARK(BM_ParseAllMids)->Arg(500)->Unit(benchmark::kMicrosecond);

// A text frame arrives as a QString; the stream hands its UTF-8 bytes to the reader.
void BM_ParseAllMidsFromText(benchmark::State &state)
{
    const QString frame = QString::fromUtf8(allMidsFrame(int(state.range(0))));
    for (auto _ : state) {
        auto mids = HLMidsFrame::parseAllMids(frame.toUtf8());
        benchmark::DoNotOptimize(mids);
    }
}
BENCHMARK(BM_ParseAllMidsFromText)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
