/*
 * Gives all handles of one file a shared State, found through a registry keyed by path. Reads take
 * the state's mutex and return the effective value. Changes go through write(), which tells prior
 * observers, commits under the mutex, asks the saver for a later write to disk, and then tells the
 * other observers. Callbacks run with the mutex released, so they can call back into the suite.
 * When the last handle goes, closeSuite() saves the state before the path can be opened afresh.
 */
#include "core/platform/user_defaults.h"

#include "core/platform/log.h"
#include "core/platform/property_list.h"
#include "core/platform/user_defaults_saver.h"
#include "core/platform/user_defaults_state.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

// The suites' values and observers, and the registry of open suites: one state per absolute
// file path, alive while a handle is. Reading the file is in user_defaults_load.cpp, writing it
// in user_defaults_save.cpp.

namespace {

using ObserverList = UserDefaults::State::ObserverList;

std::atomic<UserDefaults::ObserverId> nextObserverId{1};

struct Registry
{
    struct Entry
    {
        std::weak_ptr<UserDefaults::State> state;
        // Identifies the state once the weak pointer has expired; it is compared, not followed.
        const UserDefaults::State *raw = nullptr;
    };
    // Standard rather than Qt primitives: ThreadSanitizer cannot see QWaitCondition release the lock.
    std::mutex mutex;
    std::condition_variable closed;
    QHash<QString, Entry> suites;
};

// Never destroyed, so that suites flushed during static destruction still find it.
Registry &registry()
{
    static auto *instance = new Registry;
    return *instance;
}

// The deleter of a state: flushes it, then lets the path be opened again.
void closeSuite(UserDefaults::State *state)
{
    // The entry stays registered while saving, so anyone opening the same path waits and then
    // reads the finished file, not the one from before the save.
    state->save();
    Registry &r = registry();
    {
        std::lock_guard lock(r.mutex);
        const auto it = r.suites.constFind(state->filePath);
        if (it != r.suites.cend() && it->raw == state)
            r.suites.erase(it);
    }
    r.closed.notify_all();
    delete state;
}

std::shared_ptr<UserDefaults::State> openSuite(const QString &suiteName, const QString &path)
{
    UserDefaultsSaver::instance(); // so that the suite is flushed at quit
    const QString filePath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    // Loops because a wake-up may be spurious or concern another suite, and because another waiter
    // may have reopened this path first; its state is then shared.
    while (true) {
        const auto it = r.suites.constFind(filePath);
        if (it == r.suites.cend())
            break;
        if (auto state = it->state.lock())
            return state;
        // The last handle just went away and the state is still flushing: wait for its file.
        r.closed.wait(lock);
    }
    auto *raw = new UserDefaults::State(suiteName, filePath);
    // Loading happens under the registry lock, so two threads cannot both load the same path.
    // load() must not come back to the registry, whose mutex is not recursive.
    raw->load();
    std::shared_ptr<UserDefaults::State> state(raw, &closeSuite);
    r.suites.insert(filePath, {state, raw});
    return state;
}

// Copies only the values that the observer asked for. An absent value stays absent whatever the
// options, while an invalid QVariant is passed on as "no value".
DefaultsChange changeFor(ObserveOptions options, bool isPrior, const std::optional<QVariant> &newValue,
                         const std::optional<QVariant> &oldValue)
{
    DefaultsChange change;
    change.isPrior = isPrior;
    if (newValue && options.testFlag(ObserveOption::New))
        change.newValue = newValue;
    if (oldValue && options.testFlag(ObserveOption::Old))
        change.oldValue = oldValue;
    return change;
}

// Calls each observer of the snapshot that has not been removed in the meantime.
void deliver(const UserDefaults &suite, const QString &key, const ObserverList &snapshot, bool isPrior,
             const std::optional<QVariant> &newValue, const std::optional<QVariant> &oldValue)
{
    for (const auto &record : snapshot) {
        // The snapshot keeps its records alive, so an observer removed by an earlier callback is
        // still in the list; the flag is what skips it.
        if (record->removed.load() || !record->callback)
            continue;
        record->callback(suite, key, changeFor(record->options, isPrior, newValue, oldValue));
    }
}

// Stores (a value) or removes (nullopt) one key and notifies its observers. Takes its own
// handle: an observer may reassign the one the caller wrote through.
void write(const UserDefaults suite, const std::shared_ptr<UserDefaults::State> state, const QString &key,
           std::optional<QVariant> value)
{
    // Looking up the old value is only worth it when someone observes with Prior. The list is
    // copied so that the callbacks can run without the mutex.
    ObserverList prior;
    QVariant before;
    {
        QMutexLocker lock(&state->mutex);
        prior = state->observersOf(key, ObserveOption::Prior);
        if (!prior.empty())
            before = state->effective(key);
    }
    deliver(suite, key, prior, true, std::nullopt, before);

    UserDefaultsSaver *saver = UserDefaultsSaver::instance();
    ObserverList observers;
    QVariant oldValue, newValue;
    bool schedule = false;
    {
        QMutexLocker lock(&state->mutex);
        // Read afresh, since a prior observer or another thread may have changed the key while the
        // mutex was free.
        oldValue = state->effective(key);
        if (value) {
            state->stored.insert(key, std::move(*value));
            state->dirty = true;
        } else if (state->stored.remove(key) > 0) {
            state->dirty = true;
        }
        // Removing a key can uncover its registered default: with 5 stored and 3 registered,
        // observers see 5 as the old value and 3 as the new one. Removing a key that is not stored
        // leaves the state's dirty flag alone but still notifies.
        newValue = state->effective(key);
        // The flag lets a burst of changes share one scheduled write. Without a saver, the change
        // stays dirty until synchronize() or the closing of the suite saves it.
        if (state->dirty && !state->writeScheduled && saver) {
            state->writeScheduled = true;
            schedule = true;
        }
        observers = state->observersOf(key);
    }
    if (schedule)
        saver->schedule(state);
    deliver(suite, key, observers, false, newValue, oldValue);
}

} // namespace

// Skips suites whose last handle is already gone. The returned handles keep the others open, so
// the caller may be the one whose release runs closeSuite().
std::vector<std::shared_ptr<UserDefaults::State>> UserDefaults::State::openStates()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::shared_ptr<UserDefaults::State>> states;
    for (const auto &entry : std::as_const(r.suites))
        if (auto state = entry.state.lock())
            states.push_back(std::move(state));
    return states;
}

// ---------------------------------------------------------------------------------------------
// UserDefaults

UserDefaults UserDefaults::standard()
{
    Log::prefs(); // made before the suite, so that it is still there when the suite is flushed at exit
    static const UserDefaults suite(u"com.caldrumwerk.fennerwhisk"_s);
    return suite;
}

UserDefaults::UserDefaults(const QString &suiteName)
    : d(openSuite(suiteName,
                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/fennerwhisk/"_L1 +
                      suiteName + ".plist"_L1))
{ }

UserDefaults::UserDefaults(std::shared_ptr<State> state) : d(std::move(state))
{ }

UserDefaults UserDefaults::atPath(const QString &filePath)
{
    return UserDefaults(openSuite(QFileInfo(filePath).completeBaseName(), filePath));
}

QString UserDefaults::suiteName() const
{
    return d->suiteName;
}

QString UserDefaults::filePath() const
{
    return d->filePath;
}

QVariant UserDefaults::object(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->effective(key);
}

void UserDefaults::set(const QVariant &value, const QString &key)
{
    if (!value.isValid()) { // no value: removal
        write(*this, d, key, std::nullopt);
        return;
    }
    QVariant normal = Plist::normalized(value);
    // The key is checked as well because it is written into the XML as text, and normalized() sees
    // only the value.
    if (!normal.isValid() || !PropertyList::isRepresentable(key)) {
        d->refuse(key, value);
        return;
    }
    write(*this, d, key, std::move(normal));
}

void UserDefaults::removeObject(const QString &key)
{
    write(*this, d, key, std::nullopt);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QVariantMap normal;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        QVariant value = Plist::normalized(it.value());
        if (value.isValid())
            normal.insert(it.key(), std::move(value));
        else
            qCWarning(Log::prefs) << "Default for key" << it.key() << "is not a property-list value; ignored";
    }
    QMutexLocker lock(&d->mutex);
    // A key registered again takes the newer default. Observers are not told, even when the
    // effective value changes.
    d->registered.insert(normal);
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&d->mutex);
    QVariantMap all = d->registered;
    // Stored values go in second so that they replace defaults of the same key.
    all.insert(d->stored);
    return all;
}

QVariantMap UserDefaults::persistentDomain() const
{
    QMutexLocker lock(&d->mutex);
    return d->stored;
}

bool UserDefaults::synchronize()
{
    return d->save();
}

std::optional<SettingsTrouble> UserDefaults::loadTrouble() const
{
    QMutexLocker lock(&d->mutex);
    return d->loadTrouble;
}

std::optional<SettingsTrouble> UserDefaults::saveTrouble() const
{
    QMutexLocker lock(&d->mutex);
    return d->saveTrouble;
}

UserDefaults::ObserverId UserDefaults::addObserver(const QString &key, ObserveOptions options, Observer observer)
{
    const ObserverId id = nextObserverId.fetch_add(1);
    auto record = std::make_shared<State::ObserverRecord>(id, options, std::move(observer));
    QVariant current;
    {
        QMutexLocker lock(&d->mutex);
        d->observers[key].push_back(record);
        d->observedKeys.insert(id, key);
        // Read under the same lock that adds the record, so that no change can slip between this
        // value and the first ordinary notification.
        if (options.testFlag(ObserveOption::Initial))
            current = d->effective(key);
    }
    if (options.testFlag(ObserveOption::Initial))
        deliver(UserDefaults(d), key, {record}, false, current, std::nullopt); // a copy, as in write()
    return id;
}

// Does nothing for an unknown or already removed id. It does not wait for a callback that is
// already running on another thread.
void UserDefaults::removeObserver(ObserverId id)
{
    QMutexLocker lock(&d->mutex);
    const auto key = d->observedKeys.constFind(id);
    if (key == d->observedKeys.cend())
        return;
    auto it = d->observers.find(*key);
    if (it != d->observers.end()) {
        std::erase_if(*it, [&](const auto &record) {
            if (record->id != id)
                return false;
            // Reaches the snapshots that deliver() is still working through, which erasing the
            // record from the list cannot do.
            record->removed.store(true);
            return true;
        });
        if (it->empty())
            d->observers.erase(it);
    }
    // Erased last, because the iterator supplies the key for the lookup above.
    d->observedKeys.erase(key);
}

WeakUserDefaults UserDefaults::toWeak() const
{
    WeakUserDefaults weak;
    weak.d = d;
    return weak;
}

std::optional<UserDefaults> WeakUserDefaults::lock() const
{
    // Taking the strong reference and testing it are one step; asking expired() first would leave
    // a gap in which the suite could close.
    if (auto state = d.lock())
        return UserDefaults(std::move(state));
    return std::nullopt;
}
