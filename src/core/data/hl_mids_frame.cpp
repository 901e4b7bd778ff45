/*
 * Writes the stream's subscribe message and reads its price messages, keeping nothing between
 * calls. The reader works from the outside in and checks the type at each level before going
 * deeper. A message of another kind gives nothing, while a price message without one usable price
 * gives an empty hash.
 */
#include "core/data/hl_mids_frame.h"

#include "core/data/lenient_number.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace HLMidsFrame {

QByteArray subscription(const std::optional<QString> &dex)
{
    QJsonObject subscription{{"type"_L1, "allMids"_L1}};
    // Without a dex the key is left out altogether, not sent as null or as an empty text.
    if (dex)
        subscription.insert("dex"_L1, *dex);
    const QJsonObject message{{"method"_L1, "subscribe"_L1}, {"subscription"_L1, subscription}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

std::optional<Mids> parseAllMids(const QByteArray &frame)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    const QJsonValue channel = message.value("channel"_L1);
    const QJsonValue data = message.value("data"_L1);
    if (!channel.isString() || channel.toString() != "allMids"_L1 || !data.isObject())
        return std::nullopt;
    const QJsonValue mids = data.toObject().value("mids"_L1);
    if (!mids.isObject())
        return std::nullopt;

    const QJsonObject prices = mids.toObject();
    Mids batch;
    batch.reserve(prices.size());
    for (auto it = prices.constBegin(); it != prices.constEnd(); ++it) {
        const auto price = LenientNumber::fromJson(it.value());
        // An unreadable price costs only its own coin: {"BTC":"67012.5","ETH":"n/a"} gives BTC
        // alone.
        if (price)
            batch.insert(it.key(), *price);
    }
    return batch;
}

} // namespace HLMidsFrame
