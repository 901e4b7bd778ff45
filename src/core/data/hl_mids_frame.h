#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The exchange stream's messages, without the network.
namespace HLMidsFrame {

// Coin key, exactly as received, to mid price.
using Mids = QHash<QString, double>;

// The subscription to every mid price of the main exchange (no dex) or of a builder exchange:
// {"method":"subscribe","subscription":{"type":"allMids","dex":"xyz"}}.
QByteArray subscription(const std::optional<QString> &dex);

// The prices of an all-mids message {"channel":"allMids","data":{"mids":{"BTC":"67012.5",…}}},
// read from a frame's bytes (a text frame as UTF-8). Nothing for any other message; prices
// that are not numbers (or texts holding exactly one, finite) are left out, so the result may
// be empty.
std::optional<Mids> parseAllMids(const QByteArray &frame);

} // namespace HLMidsFrame
