#pragma once

// What the mid-price stream's tests share: a price frame, short pauses, and an owner that
// keeps the batches it is handed.
#include "core/data/hl_mids_stream.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <memory>

namespace HLMidsTest {

using Mids = HLMidsStream::Mids;

inline QString batchFrame(const QString &coin, const QString &price)
{
    return QStringLiteral(R"({"channel":"allMids","data":{"mids":{")") + coin + QStringLiteral("\":\"") + price +
        QStringLiteral("\"}}}");
}

// Pauses of 10 ms growing to 80 ms, so that reconnections take no test time.
inline HLMidsStream::Options fastOptions(const QUrl &url)
{
    HLMidsStream::Options options;
    options.url = url;
    options.firstDelay = std::chrono::milliseconds(10);
    options.maxDelay = std::chrono::milliseconds(80);
    return options;
}

struct Receiver
{
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    std::shared_ptr<QList<Mids>> batches = std::make_shared<QList<Mids>>();

    HLMidsStream::OnMids callback() const
    {
        return [batches = batches](const Mids &mids) { batches->append(mids); };
    }
    bool waitForBatches(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const
    {
        return QTest::qWaitFor([&] { return batches->size() >= count; }, int(timeout.count()));
    }
};

} // namespace HLMidsTest
