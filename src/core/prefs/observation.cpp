/*
 * Turns suite notifications into callbacks and manages how long they keep coming. start()
 * registers with the suite, whose notifications enter deliver(), are filtered by source and by the
 * thread's suppression flag, and reach the callback as a BaseChange. Single and composite
 * observations own such registrations and add the tie to an owner object, where a tracker keeps
 * the observation alive until the owner goes or the tie is cut. A recursive mutex guards each
 * registration, a plain one the composite's member list.
 */
#include "core/prefs/observation.h"

#include <QVariant>

namespace Prefs {

namespace {

// Set while withoutPropagation() runs on this thread.
thread_local bool suppressPropagation = false;

} // namespace

ObserveOptions registrationOptions(ObservationOptions options)
{
    ObserveOptions mask = ObserveOption::New | ObserveOption::Old;
    if (options.testFlag(ObservationOption::Initial))
        mask |= ObserveOption::Initial;
    else if (options.testFlag(ObservationOption::Prior))
        mask |= ObserveOption::Prior;
    return mask;
}

BaseChange BaseChange::from(const DefaultsChange &change)
{
    BaseChange base;
    base.isPrior = change.isPrior;
    base.newValue = change.newValue;
    base.oldValue = change.oldValue;
    return base;
}

bool operator==(const SuiteKeyPair &a, const SuiteKeyPair &b)
{
    if (a.key != b.key)
        return false;
    // With equal names, two pairs whose suites are both gone are equal, while a living suite never
    // equals a vanished one.
    const auto left = a.suite.lock();
    const auto right = b.suite.lock();
    if (!left || !right)
        return !left && !right;
    return *left == *right;
}

size_t qHash(const SuiteKeyPair &pair, size_t seed)
{
    // Follows operator==: pairs with vanished suites hash by name alone. A pair's hash therefore
    // changes when its suite goes away.
    const auto suite = pair.suite.lock();
    return suite ? qHashMulti(seed, pair.key, 1, *suite) : qHashMulti(seed, pair.key, 0);
}

// --- KeyObservation -------------------------------------------------------------------------

KeyObservation::KeyObservation(const UserDefaults &suite, QString name, Callback callback)
    : m_suite(suite.toWeak()), m_name(std::move(name)), m_callback(std::move(callback))
{ }

KeyObservation::KeyObservation(const AnyKey &key, Callback callback)
    : KeyObservation(key.suite(), key.name(), std::move(callback))
{ }

KeyObservation::~KeyObservation()
{
    std::lock_guard lock(m_mutex);
    invalidateLocked();
}

void KeyObservation::start(ObservationOptions options)
{
    // The mutex is recursive because an initial notification runs the callback while this lock is
    // held, and the callback may call isObserving() on the same thread.
    std::lock_guard lock(m_mutex);
    if (m_observing)
        return;
    // Mark first: an initial notification is delivered from inside addObserver.
    m_observing = true;
    if (auto suite = m_suite.lock()) {
        m_observerId = suite->addObserver(m_name, registrationOptions(options),
                                          [this](const UserDefaults &source, const QString &,
                                                 const DefaultsChange &change) { deliver(source, change); });
    }
}

void KeyObservation::deliver(const UserDefaults &source, const DefaultsChange &change)
{
    if (suppressPropagation)
        return;
    // invalidateLocked() empties m_suite, so a notification that arrives after it stops here.
    const auto suite = m_suite.lock();
    if (!suite || !(*suite == source))
        return;
    m_callback(SuiteKeyPair{m_suite, m_name}, BaseChange::from(change));
}

void KeyObservation::invalidate()
{
    std::lock_guard lock(m_mutex);
    invalidateLocked();
}

void KeyObservation::invalidateLocked()
{
    // An observation that was never started keeps its suite, so it can still be started later.
    if (!m_observing)
        return;
    if (auto suite = m_suite.lock(); suite && m_observerId)
        suite->removeObserver(*m_observerId);
    m_observerId.reset();
    m_observing = false;
    m_suite = {};
}

bool KeyObservation::isObserving() const
{
    std::lock_guard lock(m_mutex);
    return m_observing;
}

bool KeyObservation::watches(const UserDefaults &suite, const QString &name) const
{
    std::lock_guard lock(m_mutex);
    const auto own = m_suite.lock();
    return name == m_name && own && *own == suite;
}

// --- Observation and its lifetime tie ---------------------------------------------------------

Observation::~Observation() = default;

std::shared_ptr<Observation> Observation::tieToLifetime(QObject *owner)
{
    auto self = shared_from_this();
    // The handler gets a weak reference; the strong one that keeps this observation alive is the
    // tracker's target, released after the handler has run.
    std::weak_ptr<Observation> weak = self;
    // A second tie replaces the first, which ends the observation as the old tie goes.
    m_lifetime = std::make_unique<LifetimeAssociation>(self, owner, [weak] {
        if (auto observation = weak.lock())
            observation->invalidate();
    });
    return self;
}

void Observation::removeLifetimeTie()
{
    cancelLifetimeTie();
}

void Observation::cancelLifetimeTie()
{
    if (!m_lifetime)
        return;
    // Detach silently; the tracker's hold on this observation ends with it.
    m_lifetime->setHandler({});
    // If the tracker held the last reference, this observation is destroyed inside this call, so
    // nothing may touch its members afterwards.
    m_lifetime->invalidate();
}

SingleObservation::SingleObservation(std::unique_ptr<KeyObservation> observation)
    : m_observation(std::move(observation))
{ }

SingleObservation::~SingleObservation()
{
    m_observation->invalidate();
}

void SingleObservation::start(ObservationOptions options)
{
    m_observation->start(options);
}

void SingleObservation::invalidate()
{
    // When the owner's destruction leads here through the handler, the tracker is already ending
    // and cancelLifetimeTie() finds nothing to detach, so the two do not call each other in
    // circles.
    m_observation->invalidate();
    cancelLifetimeTie();
}

// --- CompositeObservation -------------------------------------------------------------------

CompositeObservation::CompositeObservation(KeyObservation::Callback callback) : m_callback(std::move(callback))
{ }

CompositeObservation::~CompositeObservation()
{
    for (auto &member : m_members)
        member->invalidate();
}

// The caller holds m_mutex; it is not recursive, so locking it again here would deadlock.
KeyObservation *CompositeObservation::find(const AnyKey &key) const
{
    for (const auto &member : m_members)
        if (member->watches(key.suite(), key.name()))
            return member.get();
    return nullptr;
}

void CompositeObservation::insert(const AnyKey &key)
{
    std::lock_guard lock(m_mutex);
    if (!find(key))
        m_members.push_back(std::make_unique<KeyObservation>(key, m_callback));
}

void CompositeObservation::add(const AnyKey &key)
{
    KeyObservation *member = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (find(key))
            return;
        m_members.push_back(std::make_unique<KeyObservation>(key, m_callback));
        member = m_members.back().get();
    }
    member->start({});
}

void CompositeObservation::remove(const AnyKey &key)
{
    std::unique_ptr<KeyObservation> removed;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_members.begin(); it != m_members.end(); ++it) {
            if ((*it)->watches(key.suite(), key.name())) {
                removed = std::move(*it);
                m_members.erase(it);
                break;
            }
        }
    }
    if (removed)
        removed->invalidate();
}

void CompositeObservation::start(ObservationOptions options)
{
    // Members are started from a copied list with m_mutex released: with Initial each start() runs
    // the callback at once, and a callback that asks for size() would otherwise block on the
    // mutex.
    std::vector<KeyObservation *> members;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &member : m_members)
            members.push_back(member.get());
    }
    for (KeyObservation *member : members)
        member->start(options);
}

void CompositeObservation::invalidate()
{
    {
        std::lock_guard lock(m_mutex);
        for (const auto &member : m_members)
            member->invalidate();
    }
    // Must stay outside the lock: this may destroy the composite, and with it the mutex.
    cancelLifetimeTie();
}

qsizetype CompositeObservation::size() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<qsizetype>(m_members.size());
}

std::shared_ptr<CompositeObservation> observe(const QList<const AnyKey *> &keys, ObservationOptions options,
                                              std::function<void()> handler)
{
    auto composite = std::make_shared<CompositeObservation>(
        [handler = std::move(handler)](const SuiteKeyPair &, const BaseChange &) { handler(); });
    // All keys go in before any starts, so an initial call already sees the full set. Three
    // pointers of which two name the same key and suite give two members and two initial calls.
    // The pointers must not be null.
    for (const AnyKey *key : keys)
        composite->insert(*key);
    composite->start(options);
    return composite;
}

// Suppressed notifications are dropped, not delivered later, and writes that the body hands to
// another thread still notify.
void withoutPropagation(const std::function<void()> &body)
{
    // Restore rather than clear, so a nested use leaves the outer writes silent.
    const bool previous = suppressPropagation;
    suppressPropagation = true;
    body();
    suppressPropagation = previous;
}

} // namespace Prefs
