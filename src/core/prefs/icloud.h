#pragma once

#include "core/prefs/icloud_synchronizer.h"
#include "core/prefs/key.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <concepts>
#include <memory>

// Mirroring of chosen keys to the cloud key-value store. A key joins when it is declared with
// the iCloud flag or handed to add(). Everything here except isDebug()/setDebug() and an empty
// add() or remove() goes through one shared synchronizer, made on first use over the process's
// cloud store; make that first use on the main thread, where its jobs run.
namespace Prefs::iCloud {

ICloudSynchronizer &synchronizer();

// Registers each key in turn.
void add(const QList<const AnyKey *> &keys);
template<class... Keys>
requires(std::derived_from<Keys, AnyKey> &&...) void add(const Keys &...keys)
{
    add(QList<const AnyKey *>{&keys...});
}

// Unregisters; stored entries on both sides stay.
void remove(const QList<const AnyKey *> &keys);
template<class... Keys>
requires(std::derived_from<Keys, AnyKey> &&...) void remove(const Keys &...keys)
{
    remove(QList<const AnyKey *>{&keys...});
}

void removeAll();
QList<std::shared_ptr<const AnyKey>> keys();

// Completes once every sync job queued before the call has finished.
QCoro::Task<void> waitForSyncCompletion();

// When on, every sync step writes one debug line, "[Prefs.iCloud] …", to the
// "com.caldrumwerk.fennerwhisk.prefs.icloud" category. Off at start.
bool isDebug();
void setDebug(bool debug);

} // namespace Prefs::iCloud
