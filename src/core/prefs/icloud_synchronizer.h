#pragma once

#include "core/prefs/key.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class UbiquitousKeyValueStore;

namespace Prefs {

class CompositeObservation;

namespace iCloud {
// The side of the mirror that holds the newer value of a key.
enum class DataSource { Local, Remote };
} // namespace iCloud

// Keeps registered keys equal between their local suite and the cloud key-value store, in both
// directions, newest change first. It works on the stored objects as they lie in the suite,
// never on typed values.
//
// The cloud entry of a key is a two-element list: when the value was sent, then the stored
// object. Beside each key the local suite holds the date of its last change on this side,
// under the key's name followed by timestampSuffix().
//
// All sync work runs as jobs on one serial queue, on the thread that owns the synchronizer (the
// main thread); each job takes the clock when it starts and stamps what it writes with that
// date. Registering, removing and the change callbacks may be called from any thread and never
// wait for a job.
class ICloudSynchronizer final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using KeyPtr = std::shared_ptr<const AnyKey>;

    static QString timestampSuffix();

    // The clock defaults to the current UTC time.
    explicit ICloudSynchronizer(UbiquitousKeyValueStore &remote, Clock clock = {}, QObject *parent = nullptr);
    ~ICloudSynchronizer() override;

    // Registers a copy of the key and watches its local changes. A key still at its default is
    // only ever pulled by registration, never sent; any other key goes to the newer side. A key
    // that is already registered changes nothing.
    void add(const AnyKey &key);
    // Unregisters; no stored entry, local or remote, is touched.
    void remove(const AnyKey &key);
    void removeAll();
    QList<KeyPtr> keys() const;

    // Completes once every job queued before the call has finished.
    QCoro::Task<void> flush();

    // Queues one job per key (every registered key when `keys` is empty), towards `source`
    // or, without one, from whichever side is newer. A key with no timestamp on either side
    // is skipped.
    void syncWithoutWaiting(const QList<KeyPtr> &keys, std::optional<iCloud::DataSource> source);

    // The side with the later timestamp; equal timestamps answer Remote. None when neither
    // side has one.
    std::optional<iCloud::DataSource> latestDataSource(const AnyKey &key) const;
    // A timestamp of the wrong shape counts as none.
    std::optional<QDateTime> timestamp(const AnyKey &key, iCloud::DataSource source) const;

private:
    void didChangeExternally(const QStringList &changedKeys);

    struct State;
    // Shared with queued jobs and change callbacks, which hold it weakly.
    std::shared_ptr<State> d;
    // Declared after `d` so that it goes first: no local change reaches a dying synchronizer.
    std::unique_ptr<CompositeObservation> m_localKeysMonitor;
};

} // namespace Prefs
