#pragma once

#include "core/prefs/observation.h"

#include <functional>
#include <memory>

// Changes of settings as publishers: subscribe with sink(), receive every change
// synchronously on the writing thread, stop by cancelling or dropping the subscription.
namespace Prefs {

class Subscription
{
public:
    explicit Subscription(std::vector<std::unique_ptr<KeyObservation>> observations);
    ~Subscription();
    Q_DISABLE_COPY_MOVE(Subscription)

    // Final: no value reaches the subscriber afterwards.
    void cancel();

private:
    std::vector<std::unique_ptr<KeyObservation>> m_observations;
};

using SubscriptionHandle = std::unique_ptr<Subscription>;

// The typed changes of one key. With Initial (the default), the first value arrives before
// sink() returns: the current value as new, the default as old.
template<class T>
class KeyPublisher
{
public:
    KeyPublisher(Key<T> key, ObservationOptions options) : m_key(std::move(key)), m_options(options) { }

    [[nodiscard]] SubscriptionHandle sink(std::function<void(const KeyChange<T> &)> receive) const
    {
        auto observation = std::make_unique<KeyObservation>(
            m_key,
            [getter = m_key.defaultValueGetter(), receive = std::move(receive)](
                const SuiteKeyPair &, const BaseChange &change) { receive(KeyChange<T>(change, getter())); });
        KeyObservation *raw = observation.get();
        std::vector<std::unique_ptr<KeyObservation>> observations;
        observations.push_back(std::move(observation));
        auto subscription = std::make_unique<Subscription>(std::move(observations));
        raw->start(m_options);
        return subscription;
    }

private:
    Key<T> m_key;
    ObservationOptions m_options;
};

// A bare signal whenever any of several keys changes (merged, one signal per change).
class KeysPublisher
{
public:
    KeysPublisher(QList<const AnyKey *> keys, ObservationOptions options);
    [[nodiscard]] SubscriptionHandle sink(std::function<void()> receive) const;

private:
    QList<std::shared_ptr<const AnyKey>> m_keys;
    ObservationOptions m_options;
};

template<class T>
KeyPublisher<T> publisher(const Key<T> &key, ObservationOptions options = ObservationOption::Initial)
{
    return KeyPublisher<T>(key, options);
}

KeysPublisher publisher(const QList<const AnyKey *> &keys, ObservationOptions options);

} // namespace Prefs
