/*
 * Free functions that pass key registration, removal and waiting on to one synchronizer shared by
 * the whole process. The list calls hand it their keys one at a time. The debug flag stands apart,
 * so reading or setting it never builds the synchronizer.
 */
#include "core/prefs/icloud.h"

#include "core/platform/ubiquitous_store.h"

#include <atomic>

namespace Prefs {

namespace detail {

void addToCloudMirror(const AnyKey &key)
{
    // The pointer need only last for this call, because the synchronizer registers a clone.
    iCloud::add(QList<const AnyKey *>{&key});
}

} // namespace detail

namespace iCloud {

namespace {

std::atomic<bool> debugEnabled{false};

} // namespace

ICloudSynchronizer &synchronizer()
{
    // Lives until the process ends; made after the store, so it also goes before it.
    static ICloudSynchronizer shared(UbiquitousKeyValueStore::shared());
    return shared;
}

void add(const QList<const AnyKey *> &keys)
{
    // Building the synchronizer already synchronizes the store, so an empty list stops short of
    // that.
    if (keys.isEmpty())
        return;
    ICloudSynchronizer &mirror = synchronizer();
    for (const AnyKey *key : keys)
        mirror.add(*key);
}

void remove(const QList<const AnyKey *> &keys)
{
    if (keys.isEmpty())
        return;
    ICloudSynchronizer &mirror = synchronizer();
    // Registered keys are matched by equality, so an equal key object will do.
    for (const AnyKey *key : keys)
        mirror.remove(*key);
}

void removeAll()
{
    synchronizer().removeAll();
}

QList<std::shared_ptr<const AnyKey>> keys()
{
    return synchronizer().keys();
}

QCoro::Task<void> waitForSyncCompletion()
{
    return synchronizer().flush();
}

bool isDebug()
{
    // Relaxed order is enough, as the flag guards no other data.
    return debugEnabled.load(std::memory_order_relaxed);
}

void setDebug(bool debug)
{
    debugEnabled.store(debug, std::memory_order_relaxed);
}

} // namespace iCloud

} // namespace Prefs
