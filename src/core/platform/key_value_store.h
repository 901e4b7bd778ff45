#pragma once

#include "core/platform/user_defaults.h"

#include <QString>
#include <QVariant>

// The key-value store interface the iCloud mirror works over: the four calls that both the
// defaults database and the cloud key-value store answer. Values are property-list values;
// an invalid QVariant means "no value", both when read and when written.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    virtual QVariant object(const QString &key) const = 0;
    // An invalid or unrepresentable value removes the key.
    virtual void set(const QVariant &value, const QString &key) = 0;
    virtual void removeObject(const QString &key) = 0;
    virtual bool synchronize() = 0;
};

// A UserDefaults suite seen through KeyValueStore; every call goes straight to the suite.
class UserDefaultsKeyValueStore final : public KeyValueStore
{
public:
    explicit UserDefaultsKeyValueStore(UserDefaults suite) : m_suite(std::move(suite)) { }

    const UserDefaults &suite() const { return m_suite; }

    QVariant object(const QString &key) const override { return m_suite.object(key); }
    void set(const QVariant &value, const QString &key) override { m_suite.set(value, key); }
    void removeObject(const QString &key) override { m_suite.removeObject(key); }
    bool synchronize() override { return m_suite.synchronize(); }

private:
    UserDefaults m_suite;
};
