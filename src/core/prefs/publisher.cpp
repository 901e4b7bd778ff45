/*
 * Merges changes of several keys into one callback without arguments, which stays connected for
 * the life of a Subscription. Observations are built first, then handed to the Subscription, and
 * only then started. A start may already call the subscriber, before sink() returns.
 */
#include "core/prefs/publisher.h"

namespace Prefs {

Subscription::Subscription(std::vector<std::unique_ptr<KeyObservation>> observations)
    : m_observations(std::move(observations))
{ }

Subscription::~Subscription()
{
    cancel();
}

void Subscription::cancel()
{
    for (auto &observation : m_observations)
        observation->invalidate();
    // Empties the list, so a second cancel, or the destructor after one, finds nothing to do.
    m_observations.clear();
}

KeysPublisher::KeysPublisher(QList<const AnyKey *> keys, ObservationOptions options) : m_options(options)
{
    for (const AnyKey *key : keys)
        m_keys.append(std::shared_ptr<const AnyKey>(key->clone()));
}

SubscriptionHandle KeysPublisher::sink(std::function<void()> receive) const
{
    // One function object serves all keys, so state it keeps is common to them.
    auto shared = std::make_shared<std::function<void()>>(std::move(receive));
    std::vector<std::unique_ptr<KeyObservation>> observations;
    for (const auto &key : m_keys)
        observations.push_back(std::make_unique<KeyObservation>(
            *key, [shared](const SuiteKeyPair &, const BaseChange &) { (*shared)(); }));
    // These pointers stay valid after the move below, which transfers ownership but leaves each
    // observation where it is.
    std::vector<KeyObservation *> toStart;
    for (const auto &observation : observations)
        toStart.push_back(observation.get());
    auto subscription = std::make_unique<Subscription>(std::move(observations));
    for (KeyObservation *observation : toStart)
        observation->start(m_options);
    return subscription;
}

KeysPublisher publisher(const QList<const AnyKey *> &keys, ObservationOptions options)
{
    return KeysPublisher(keys, options);
}

} // namespace Prefs
