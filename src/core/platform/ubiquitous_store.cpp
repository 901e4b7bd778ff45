/*
 * Keeps property-list values in a map guarded by one mutex. Local writes and simulated outside
 * changes both go through store(), which normalizes the value or removes the key, but only outside
 * changes emit a signal.
 */
#include "core/platform/ubiquitous_store.h"

#include "core/platform/log.h"

UbiquitousKeyValueStore::UbiquitousKeyValueStore(QObject *parent) : QObject(parent)
{ }

UbiquitousKeyValueStore &UbiquitousKeyValueStore::shared()
{
    static UbiquitousKeyValueStore instance;
    return instance;
}

QVariant UbiquitousKeyValueStore::object(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

void UbiquitousKeyValueStore::set(const QVariant &value, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    store(key, value);
}

void UbiquitousKeyValueStore::removeObject(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_values.remove(key);
}

bool UbiquitousKeyValueStore::synchronize()
{
    return true;
}

QVariantMap UbiquitousKeyValueStore::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
    return m_values;
}

void UbiquitousKeyValueStore::applyExternalChange(const QVariantMap &changes)
{
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            store(it.key(), it.value());
    }
    // The mutex is released first because it is not recursive: a directly connected slot that
    // calls object() would otherwise deadlock. The list also names keys that were removed.
    emit didChangeExternally(changes.keys());
}

void UbiquitousKeyValueStore::store(const QString &key, const QVariant &value)
{
    const QVariant normal = Plist::normalized(value);
    if (normal.isValid()) {
        m_values.insert(key, normal);
        return;
    }
    // An invalid value is an ordinary removal; only a valid one that cannot be normalized is
    // logged.
    if (value.isValid())
        qCWarning(Log::prefs) << "Value of type" << value.metaType().name() << "for cloud key" << key
                              << "is not a property-list value; removing the key instead";
    m_values.remove(key);
}
