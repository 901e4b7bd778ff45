/*
 * Merges changes of several keys into one stream of empty elements, with one observation per key,
 * owned by the stream.
 */
#include "core/prefs/updates.h"

namespace Prefs {

UpdateStream<std::monostate> updates(const QList<const AnyKey *> &keys, bool initial)
{
    UpdateStream<std::monostate> stream;
    // Holds the shared buffer, not the stream, so the callbacks stay valid when the stream is
    // moved.
    const auto push = stream.pusher();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        auto observation = std::make_unique<KeyObservation>(
            *keys.at(i), [push](const SuiteKeyPair &, const BaseChange &) { push(std::monostate()); });
        // Only the first key asks for Initial; otherwise three keys would give three starting
        // elements.
        const bool first = i == 0;
        observation->start(first && initial ? ObservationOptions(ObservationOption::Initial) : ObservationOptions());
        stream.own(std::move(observation));
    }
    return stream;
}

} // namespace Prefs
