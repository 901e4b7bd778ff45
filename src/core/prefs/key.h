#pragma once

#include "core/platform/user_defaults.h"
#include "core/prefs/serializable.h"

#include <QString>

#include <functional>
#include <memory>

// A setting is declared once as a typed key: a name, a value type, a default and the suite it
// lives in. Everything reads and writes settings through keys; a read falls back to the
// default when nothing usable is stored.
namespace Prefs {

class AnyKey
{
public:
    AnyKey(QString name, UserDefaults suite);
    virtual ~AnyKey() = default;

    const QString &name() const { return m_name; }
    const UserDefaults &suite() const { return m_suite; }

    // Removes the stored object; the key then reads as its registered default.
    virtual void reset() const;

    // Whether the current value equals the default; false for types without equality.
    virtual bool isDefaultValueErased() const = 0;
    virtual std::unique_ptr<AnyKey> clone() const = 0;

    // Keys are equal when their names and suites are, whatever their value types.
    friend bool operator==(const AnyKey &a, const AnyKey &b) { return a.m_name == b.m_name && a.m_suite == b.m_suite; }
    friend size_t qHash(const AnyKey &key, size_t seed = 0) { return qHashMulti(seed, key.m_name, key.m_suite); }

protected:
    AnyKey(const AnyKey &) = default;
    AnyKey &operator=(const AnyKey &) = default;

private:
    QString m_name;
    UserDefaults m_suite;
};

namespace detail {
// Hands a key flagged for cloud mirroring to the mirror.
void addToCloudMirror(const AnyKey &key);
} // namespace detail

template<class T>
class Key final : public AnyKey
{
public:
    using Value = T;

    // A key with a fixed default, registered in the suite's registration domain (unless it
    // is nil or cannot be serialized).
    Key(QString name, T defaultValue, UserDefaults suite = UserDefaults::standard(), bool iCloud = false)
        : AnyKey(std::move(name), std::move(suite))
        , m_default(std::make_shared<const std::function<T()>>([value = defaultValue] { return value; }))
    {
        if (!isNil(defaultValue)) {
            const QVariant stored = toSerializable(defaultValue);
            if (stored.isValid()) {
                UserDefaults target = this->suite();
                target.registerDefaults({{this->name(), stored}});
            }
        }
        if (iCloud)
            detail::addToCloudMirror(*this);
    }

    // A key whose default is computed on every read; nothing is registered.
    Key(QString name, UserDefaults suite, bool iCloud, std::function<T()> defaultValue)
        : AnyKey(std::move(name), std::move(suite))
        , m_default(std::make_shared<const std::function<T()>>(std::move(defaultValue)))
    {
        if (iCloud)
            detail::addToCloudMirror(*this);
    }

    // An optional key whose default is nil; nothing is registered.
    explicit Key(QString name, UserDefaults suite = UserDefaults::standard(),
                 bool iCloud = false) requires isStdOptional<T>
        : Key(std::move(name), suite, iCloud, [] { return T(); })
    { }

    Key(const Key &) = default;

    T defaultValue() const { return (*m_default)(); }
    std::function<T()> defaultValueGetter() const { return *m_default; }

    T value() const;
    void setValue(const T &value) const;

    bool isDefaultValue() const requires std::equality_comparable<T> { return value() == defaultValue(); }

    bool isDefaultValueErased() const override
    {
        if constexpr (std::equality_comparable<T>)
            return isDefaultValue();
        else
            return false;
    }

    std::unique_ptr<AnyKey> clone() const override { return std::make_unique<Key>(*this); }

private:
    std::shared_ptr<const std::function<T()>> m_default;
};

// The key's value in a suite (its own or another): the stored value restored through the
// key's type, else the key's default.
template<class T>
T value(const UserDefaults &suite, const Key<T> &key)
{
    const QVariant object = suite.object(key.name());
    if (object.isValid()) {
        if (auto restored = toValue<T>(object))
            return std::move(*restored);
    }
    return key.defaultValue();
}

// Writes a value; a nil value, or one that cannot be serialized, removes the stored object.
template<class T>
void setValue(const UserDefaults &suite, const Key<T> &key, const T &newValue)
{
    UserDefaults target = suite;
    if (isNil(newValue)) {
        target.removeObject(key.name());
        return;
    }
    target.set(toSerializable(newValue), key.name());
}

template<class T>
T value(const Key<T> &key)
{
    return value(key.suite(), key);
}

template<class T>
void setValue(const Key<T> &key, const T &newValue)
{
    setValue(key.suite(), key, newValue);
}

// Reads the value, lets the caller change it, and writes it back.
template<class T, class F>
void modify(const Key<T> &key, F &&change)
{
    T current = value(key);
    std::forward<F>(change)(current);
    setValue(key, current);
}

template<class T>
T Key<T>::value() const
{
    return Prefs::value(*this);
}

template<class T>
void Key<T>::setValue(const T &newValue) const
{
    Prefs::setValue(*this, newValue);
}

// Removes each key's stored object from that key's own suite, in order.
template<class... Keys>
void reset(const Keys &...keys)
{
    (keys.reset(), ...);
}
void reset(const QList<const AnyKey *> &keys);
// Removes the named objects from the given suite.
void reset(const QStringList &names, const UserDefaults &suite);
// Removes every stored key of the suite, declared or not; registered defaults survive.
void removeAll(const UserDefaults &suite);

} // namespace Prefs
