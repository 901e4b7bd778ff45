#include "core/prefs/icloud_synchronizer.h"

#include "core/platform/ubiquitous_store.h"
#include "core/prefs/atomic.h"
#include "core/prefs/icloud.h"
#include "core/prefs/observation.h"
#include "core/prefs/task_queue.h"

#include <QCoro/QCoroFuture>
#include <QLocale>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPromise>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace Prefs {

using iCloud::DataSource;

namespace {

// Its own category, on at debug level: iCloud::setDebug() is the switch.
Q_LOGGING_CATEGORY(icloudLog, "com.caldrumwerk.fennerwhisk.prefs.icloud", QtDebugMsg)

// Sync jobs mark the stretches in which they touch a store, so that a change notification the
// store sends from inside such a call is recognised as the job's own echo.
thread_local int jobDepth = 0;

class InsideJob
{
public:
    InsideJob() { ++jobDepth; }
    ~InsideJob() { --jobDepth; }
    Q_DISABLE_COPY_MOVE(InsideJob)
};

// The state, and with it its home object, may be released on a thread other than the home's.
struct DeleteOnOwnThread
{
    void operator()(QObject *object) const
    {
        if (object->thread() == QThread::currentThread())
            delete object;
        else
            object->deleteLater();
    }
};

QString timestampEntry(const QString &keyName)
{
    return keyName + ICloudSynchronizer::timestampSuffix();
}

std::optional<QDateTime> asDate(const QVariant &value)
{
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = value.toDateTime();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// A stored object as a log line shows it.
QString describe(const QVariant &value, bool nested = false)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return u"nil"_s;
    case QMetaType::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return nested ? u'"' + value.toString() + u'"' : value.toString();
    case QMetaType::QByteArray:
        return QString::number(value.toByteArray().size()) + u" bytes"_s;
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" +0000"_s;
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts.append(describe(element, true));
        return u'[' + parts.join(u", "_s) + u']';
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        if (map.isEmpty())
            return u"[:]"_s;
        QStringList parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(u'"' + it.key() + u"\": "_s + describe(it.value(), true));
        return u'[' + parts.join(u", "_s) + u']';
    }
    default:
        return value.toString();
    }
}

QString side(DataSource source)
{
    return source == DataSource::Local ? u"from local"_s : u"from remote"_s;
}

void log(const QString &message)
{
    qCDebug(icloudLog, "[Prefs.iCloud] %s", qUtf8Printable(message));
}

// "<step> key '<name>' <side>"; the line is only built while debugging is on.
void logStep(const char16_t *step, const AnyKey &key, DataSource source)
{
    if (iCloud::isDebug())
        log(QString::fromUtf16(step) + u" key '"_s + key.name() + u"' "_s + side(source));
}

void logWrite(const AnyKey &key, const QVariant &value, DataSource source)
{
    if (iCloud::isDebug())
        log(u"Synchronizing key '"_s + key.name() + u"' with value "_s + describe(value) + u' ' + side(source));
}

void logAbort(const AnyKey &key)
{
    if (iCloud::isDebug())
        log(u"Aborting key '"_s + key.name() + u"' "_s);
}

bool containsKey(const QList<ICloudSynchronizer::KeyPtr> &keys, const AnyKey &key)
{
    return std::any_of(keys.cbegin(), keys.cend(), [&](const auto &candidate) { return *candidate == key; });
}

bool insertUnique(QList<ICloudSynchronizer::KeyPtr> &keys, const ICloudSynchronizer::KeyPtr &key)
{
    if (containsKey(keys, *key))
        return false;
    keys.append(key);
    return true;
}

void eraseKey(QList<ICloudSynchronizer::KeyPtr> &keys, const AnyKey &key)
{
    keys.removeIf([&](const auto &candidate) { return *candidate == key; });
}

} // namespace

struct ICloudSynchronizer::State : std::enable_shared_from_this<State>
{
    // A job receives the date at which it started, or none when the clock gave no valid date.
    using Job = std::function<QCoro::Task<void>(std::weak_ptr<State>, std::optional<QDateTime>)>;

    State(KeyValueStore &store, Clock now) : remote(store), clock(std::move(now)) { }

    KeyValueStore &remote;
    const Clock clock;
    Atomic<QList<KeyPtr>> keys;
    // Keys whose local value is being written by a pull right now.
    Atomic<QList<KeyPtr>> remoteSyncingKeys;
    TaskQueue queue;
    // Lives on the owning thread; a pull's local write is posted to it.
    const std::unique_ptr<QObject, DeleteOnOwnThread> home{new QObject};

    std::optional<QDateTime> remoteTimestamp(const AnyKey &key) const
    {
        const QVariant entry = remote.object(key.name());
        if (entry.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        const QVariantList parts = entry.toList();
        return parts.isEmpty() ? std::nullopt : asDate(parts.first());
    }

    static std::optional<QDateTime> localTimestamp(const AnyKey &key)
    {
        return asDate(key.suite().object(timestampEntry(key.name())));
    }

    std::optional<DataSource> latestDataSource(const AnyKey &key) const
    {
        const std::optional<QDateTime> local = localTimestamp(key);
        const std::optional<QDateTime> cloud = remoteTimestamp(key);
        if (!cloud)
            return local ? std::optional(DataSource::Local) : std::nullopt;
        if (!local)
            return DataSource::Remote;
        return *local > *cloud ? DataSource::Local : DataSource::Remote;
    }

    KeyPtr registered(const QString &name, const UserDefaults &suite) const
    {
        const QList<KeyPtr> all = keys.value();
        const auto found = std::find_if(
            all.cbegin(), all.cend(), [&](const KeyPtr &key) { return key->name() == name && key->suite() == suite; });
        return found == all.cend() ? nullptr : *found;
    }

    bool isRemoteSyncing(const AnyKey &key) const { return containsKey(remoteSyncingKeys.value(), key); }

    // The job starts from the event loop, so the clock is read when it runs, not when queued.
    void enqueue(Job job)
    {
        queue.add([weak = weak_from_this(), job = std::move(job)]() -> QCoro::Task<void> {
            std::optional<QDateTime> started;
            {
                const auto self = weak.lock();
                if (!self)
                    co_return;
                const QDateTime now = self->clock();
                if (now.isValid())
                    started = now.toUTC();
            }
            co_await job(weak, started);
        });
    }

    void enqueueSync(const KeyPtr &key, DataSource source)
    {
        enqueue([key, source](std::weak_ptr<State> weak, std::optional<QDateTime> timestamp) {
            return syncKey(std::move(weak), key, source, std::move(timestamp));
        });
    }

    void syncWithoutWaiting(const QList<KeyPtr> &requested, std::optional<DataSource> source)
    {
        const QList<KeyPtr> targets = requested.isEmpty() ? keys.value() : requested;
        for (const KeyPtr &key : targets) {
            const std::optional<DataSource> from = source ? source : latestDataSource(*key);
            if (!from) {
                logAbort(*key);
                continue;
            }
            enqueueSync(key, *from);
        }
    }

    static QCoro::Task<void> syncKey(std::weak_ptr<State> weak, KeyPtr key, DataSource source,
                                     std::optional<QDateTime> timestamp)
    {
        logStep(u"Try synchronizing", *key, source);
        if (source == DataSource::Remote) {
            co_await syncFromRemote(weak, key, timestamp);
        } else if (const auto self = weak.lock()) {
            self->syncFromLocal(*key, timestamp);
        }
        logStep(u"Complete synchronization", *key, source);
    }

    void syncFromLocal(const AnyKey &key, const std::optional<QDateTime> &timestamp)
    {
        const InsideJob inside;
        const QVariant object = key.suite().object(key.name());
        if (object.isValid() && !timestamp) {
            // Without a date the value cannot be ordered against the cloud's; keep the
            // cloud's entry rather than erase it.
            logAbort(key);
            return;
        }
        if (object.isValid()) {
            logWrite(key, object, DataSource::Local);
            remote.set(QVariantList{*timestamp, object}, key.name());
        } else {
            logWrite(key, QVariant(), DataSource::Local);
            remote.removeObject(key.name());
        }
        remote.synchronize();
    }

    // Writes the cloud's value into the local suite on the owning thread and waits for that
    // write. The key is marked as being pulled meanwhile, so the local change the write causes
    // is not sent back.
    static QCoro::Task<void> syncFromRemote(std::weak_ptr<State> weak, KeyPtr key, std::optional<QDateTime> timestamp)
    {
        QFuture<void> written;
        bool writing = false;
        {
            const auto self = weak.lock();
            if (!self)
                co_return;
            self->remoteSyncingKeys.withLock([&](QList<KeyPtr> &syncing) { insertUnique(syncing, key); });
            const InsideJob inside;
            const QVariant entry = self->remote.object(key->name());
            const QVariantList parts = entry.typeId() == QMetaType::QVariantList ? entry.toList() : QVariantList();
            if (parts.size() >= 2 && timestamp) {
                auto done = std::make_shared<QPromise<void>>();
                done->start();
                written = done->future();
                writing = true;
                // Should the home object go first, the dropped promise is cancelled and this
                // resumes all the same.
                QMetaObject::invokeMethod(
                    self->home.get(),
                    [key, value = parts.at(1), stamp = *timestamp, done] {
                        const InsideJob insideWrite;
                        logWrite(*key, value, DataSource::Remote);
                        UserDefaults suite = key->suite();
                        suite.set(value, key->name());
                        // This side now holds the value as of this job, not as of the cloud's send.
                        suite.set(stamp, timestampEntry(key->name()));
                        done->finish();
                    },
                    Qt::QueuedConnection);
            }
        }
        if (writing)
            co_await written;
        if (const auto self = weak.lock())
            self->remoteSyncingKeys.withLock([&](QList<KeyPtr> &syncing) { eraseKey(syncing, *key); });
    }

    // Called on the writing thread, inside the write.
    static void localKeyChanged(const std::weak_ptr<State> &weak, const SuiteKeyPair &pair)
    {
        const auto self = weak.lock();
        if (!self)
            return;
        const std::optional<UserDefaults> suite = pair.suite.lock();
        if (!suite)
            return;
        const KeyPtr key = self->registered(pair.key, *suite);
        if (!key || self->isRemoteSyncing(*key))
            return;
        self->enqueue([key](std::weak_ptr<State> weakState, std::optional<QDateTime> timestamp) {
            if (timestamp) {
                const InsideJob inside;
                UserDefaults target = key->suite();
                target.set(*timestamp, timestampEntry(key->name()));
            }
            return syncKey(std::move(weakState), key, DataSource::Local, std::move(timestamp));
        });
    }
};

QString ICloudSynchronizer::timestampSuffix()
{
    return u"__PREFS__synchronizeTimestamp"_s;
}

ICloudSynchronizer::ICloudSynchronizer(UbiquitousKeyValueStore &remote, Clock clock, QObject *parent)
    : QObject(parent)
    , d(std::make_shared<State>(remote, clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc)))
    , m_localKeysMonitor(std::make_unique<CompositeObservation>(
          [weak = std::weak_ptr<State>(d)](const SuiteKeyPair &pair, const BaseChange &) {
              State::localKeyChanged(weak, pair);
          }))
{
    connect(&remote, &UbiquitousKeyValueStore::didChangeExternally, this, &ICloudSynchronizer::didChangeExternally);
    remote.synchronize();
}

ICloudSynchronizer::~ICloudSynchronizer() = default;

void ICloudSynchronizer::add(const AnyKey &key)
{
    const KeyPtr copy = key.clone();
    if (!d->keys.withLock([&](QList<KeyPtr> &keys) { return insertUnique(keys, copy); }))
        return;
    m_localKeysMonitor->add(*copy);
    if (copy->isDefaultValueErased()) {
        // A key at its default is never sent by registration, only pulled when the cloud is newer.
        if (d->latestDataSource(*copy) == DataSource::Remote)
            d->syncWithoutWaiting({copy}, DataSource::Remote);
        return;
    }
    d->syncWithoutWaiting({copy}, std::nullopt);
}

void ICloudSynchronizer::remove(const AnyKey &key)
{
    d->keys.withLock([&](QList<KeyPtr> &keys) { eraseKey(keys, key); });
    m_localKeysMonitor->remove(key);
}

void ICloudSynchronizer::removeAll()
{
    const QList<KeyPtr> registered = d->keys.withLock([](QList<KeyPtr> &keys) { return std::exchange(keys, {}); });
    // Removing each member, not only invalidating it, lets the monitor drop ended observations.
    for (const KeyPtr &key : registered)
        m_localKeysMonitor->remove(*key);
    m_localKeysMonitor->invalidate();
    d->remoteSyncingKeys.setValue({});
}

QList<ICloudSynchronizer::KeyPtr> ICloudSynchronizer::keys() const
{
    return d->keys.value();
}

QCoro::Task<void> ICloudSynchronizer::flush()
{
    return d->queue.flush();
}

void ICloudSynchronizer::syncWithoutWaiting(const QList<KeyPtr> &keys, std::optional<DataSource> source)
{
    d->syncWithoutWaiting(keys, source);
}

std::optional<DataSource> ICloudSynchronizer::latestDataSource(const AnyKey &key) const
{
    return d->latestDataSource(key);
}

std::optional<QDateTime> ICloudSynchronizer::timestamp(const AnyKey &key, DataSource source) const
{
    return source == DataSource::Local ? State::localTimestamp(key) : d->remoteTimestamp(key);
}

void ICloudSynchronizer::didChangeExternally(const QStringList &changedKeys)
{
    // A job's own write echoed back by the store is not news.
    if (jobDepth > 0)
        return;
    for (const KeyPtr &key : d->keys.value()) {
        if (!changedKeys.contains(key->name()))
            continue;
        const std::optional<QDateTime> cloud = d->remoteTimestamp(*key);
        if (!cloud)
            continue;
        const std::optional<QDateTime> local = State::localTimestamp(*key);
        if (local && *local >= *cloud)
            continue;
        d->enqueueSync(key, DataSource::Remote);
    }
}

} // namespace Prefs
