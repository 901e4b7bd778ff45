#pragma once

#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"
#include "core/prefs/lifetime_association.h"

#include <QFlags>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Watching settings keys: one observer per key on the key's suite, each change turned into a
// record with old and new values decoded through the key's type. Callbacks run synchronously
// on the thread that writes the key.
namespace Prefs {

enum class ObservationOption : unsigned {
    Initial = 1, // deliver the current value as soon as observation starts
    Prior = 2, // also deliver a notification before each change
};
Q_DECLARE_FLAGS(ObservationOptions, ObservationOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ObservationOptions)

// What the suite is asked for: always old and new values, plus Initial (which wins over
// Prior) or Prior.
ObserveOptions registrationOptions(ObservationOptions options);

// One change as the suite reports it, values in their stored form. An absent optional means
// the record has no such entry; an invalid QVariant is the "no value" marker.
struct BaseChange
{
    int kind = 1; // a value was set
    std::optional<QList<int>> indexes;
    bool isPrior = false;
    std::optional<QVariant> newValue;
    std::optional<QVariant> oldValue;

    static BaseChange from(const DefaultsChange &change);
};

// A change decoded through the key's type; anything absent or undecodable is the default.
template<class T>
struct KeyChange
{
    int kind = 1;
    std::optional<QList<int>> indexes;
    bool isPrior = false;
    T newValue;
    T oldValue;

    KeyChange(const BaseChange &change, const T &defaultValue)
        : kind(change.kind)
        , indexes(change.indexes)
        , isPrior(change.isPrior)
        , newValue(decode(change.newValue, defaultValue))
        , oldValue(decode(change.oldValue, defaultValue))
    { }

    friend bool operator==(const KeyChange &, const KeyChange &) = default;

private:
    static T decode(const std::optional<QVariant> &entry, const T &defaultValue)
    {
        if (entry && entry->isValid()) {
            if (auto value = toValue<T>(*entry))
                return std::move(*value);
        }
        return defaultValue;
    }
};

// Names the source of a notification.
struct SuiteKeyPair
{
    WeakUserDefaults suite;
    QString key;

    friend bool operator==(const SuiteKeyPair &a, const SuiteKeyPair &b);
    friend size_t qHash(const SuiteKeyPair &pair, size_t seed);
};
size_t qHash(const SuiteKeyPair &pair, size_t seed = 0);

// The observer of one key of one suite. Holds the suite weakly; destroying it unregisters.
class KeyObservation
{
public:
    using Callback = std::function<void(const SuiteKeyPair &, const BaseChange &)>;

    KeyObservation(const UserDefaults &suite, QString name, Callback callback);
    KeyObservation(const AnyKey &key, Callback callback);
    ~KeyObservation();
    Q_DISABLE_COPY_MOVE(KeyObservation)

    // Registers once; with Initial the callback runs before this returns.
    void start(ObservationOptions options);
    void invalidate();

    bool isObserving() const;
    bool watches(const UserDefaults &suite, const QString &name) const;
    const QString &name() const { return m_name; }

private:
    void deliver(const UserDefaults &suite, const DefaultsChange &change);
    void invalidateLocked();

    mutable std::recursive_mutex m_mutex;
    WeakUserDefaults m_suite;
    QString m_name;
    Callback m_callback;
    bool m_observing = false;
    std::optional<UserDefaults::ObserverId> m_observerId;
};

// What observe() hands back. Destroying it ends the observation; tying it to an owner keeps
// it alive, and observing, for as long as the owner lives.
class Observation : public std::enable_shared_from_this<Observation>
{
public:
    virtual ~Observation();
    virtual void invalidate() = 0;

    std::shared_ptr<Observation> tieToLifetime(QObject *owner);
    void removeLifetimeTie();

protected:
    void cancelLifetimeTie();

private:
    std::unique_ptr<LifetimeAssociation> m_lifetime;
};

class SingleObservation final : public Observation
{
public:
    explicit SingleObservation(std::unique_ptr<KeyObservation> observation);
    ~SingleObservation() override;
    void invalidate() override;
    void start(ObservationOptions options);

private:
    std::unique_ptr<KeyObservation> m_observation;
};

// Several keys behind one callback, at most one member per suite and key name.
class CompositeObservation final : public Observation
{
public:
    explicit CompositeObservation(KeyObservation::Callback callback);
    ~CompositeObservation() override;

    // Adds a member without starting it (see start()).
    void insert(const AnyKey &key);
    // Adds a member and starts it at once with no options; a running composite then watches
    // the key too. Nothing happens if the key is already a member.
    void add(const AnyKey &key);
    void remove(const AnyKey &key);
    void start(ObservationOptions options);
    void invalidate() override;
    qsizetype size() const;

private:
    KeyObservation *find(const AnyKey &key) const;

    KeyObservation::Callback m_callback;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<KeyObservation>> m_members;
};

template<class T>
std::shared_ptr<SingleObservation> observe(const Key<T> &key, ObservationOptions options,
                                           std::type_identity_t<std::function<void(const KeyChange<T> &)>> handler)
{
    auto getter = key.defaultValueGetter();
    auto observation = std::make_shared<SingleObservation>(std::make_unique<KeyObservation>(
        key, [getter, handler = std::move(handler)](const SuiteKeyPair &, const BaseChange &change) {
            handler(KeyChange<T>(change, getter()));
        }));
    observation->start(options);
    return observation;
}

// With Initial, the handler runs once per distinct key before this returns.
std::shared_ptr<CompositeObservation> observe(const QList<const AnyKey *> &keys, ObservationOptions options,
                                              std::function<void()> handler);

// Runs `body` with notifications of this thread's writes suppressed; nesting restores the
// outer state.
void withoutPropagation(const std::function<void()> &body);

} // namespace Prefs
