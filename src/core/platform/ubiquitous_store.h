#pragma once

#include "core/platform/key_value_store.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A local, in-memory stand-in for the cloud key-value store, with the platform's surface.
// Nothing leaves the process; applyExternalChange() plays the part of another device.
// Every method may be called from any thread.
class UbiquitousKeyValueStore : public QObject, public KeyValueStore
{
    Q_OBJECT

public:
    explicit UbiquitousKeyValueStore(QObject *parent = nullptr);

    // The default store of the process.
    static UbiquitousKeyValueStore &shared();

    QVariant object(const QString &key) const override;
    // Normalizes the value (Plist::normalized); an invalid or unrepresentable value removes the key.
    void set(const QVariant &value, const QString &key) override;
    void removeObject(const QString &key) override;
    // Nothing to exchange with a server; always true.
    bool synchronize() override;

    // Every stored value, for tests and tools.
    QVariantMap dictionaryRepresentation() const;

    // Stores values as if another device had written them (an invalid QVariant removes the
    // key), then emits didChangeExternally with the changed keys, on the calling thread.
    void applyExternalChange(const QVariantMap &changes);

signals:
    void didChangeExternally(const QStringList &changedKeys);

private:
    void store(const QString &key, const QVariant &value); // m_mutex held

    mutable QMutex m_mutex;
    QVariantMap m_values;
};
