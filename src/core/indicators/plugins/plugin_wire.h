#pragma once

#include "core/indicators/plugins/plugin_run.h"

#include <QByteArray>

#include <chrono>
#include <optional>

// The helper process's request and reply: CBOR, with candle columns and series values as
// raw doubles in the machine's byte order (both ends run on the same machine).
namespace PluginWire {

struct Request
{
    PluginRunRequest run;
    std::chrono::milliseconds budget{0}; // how long the helper's own watchdog allows
};

QByteArray encodeRequest(const PluginRunRequest &request, std::chrono::milliseconds budget);
// Nothing unless every field is there with its type and the columns agree in length.
std::optional<Request> decodeRequest(const QByteArray &bytes);

QByteArray encodeOutcome(const PluginRunOutcome &outcome);
// Strict: at most maxSeries series, each with exactly `count` values, strings where strings
// belong; anything else is garbage and gives nothing.
std::optional<PluginRunOutcome> decodeOutcome(const QByteArray &bytes, qsizetype count);

// The most bytes a well-formed reply for `count` candles can take.
qsizetype maxOutcomeBytes(qsizetype count);

} // namespace PluginWire
