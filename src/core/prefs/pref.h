#pragma once

#include "core/prefs/publisher.h"
#include "core/prefs/updates.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Binding views to settings: an observable per key that signals willChange() on its thread
// for every write of the key from anywhere, a getter/setter binding, and Pref<T>, the small
// object a widget holds for each key it shows or edits.
namespace Prefs {

class ObservableBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // Sent once per write of the key (not when observation starts).
    void willChange();
};

template<class T>
class Observable final : public ObservableBase
{
public:
    explicit Observable(Key<T> key, QObject *parent = nullptr) : ObservableBase(parent), m_key(std::move(key))
    {
        observe();
    }

    T value() const { return m_key.value(); }
    void setValue(const T &newValue) { m_key.setValue(newValue); }

    const Key<T> &key() const { return m_key; }
    // Re-subscribes only when the name or the suite differ.
    void setKey(const Key<T> &key)
    {
        const bool same = key.name() == m_key.name() && key.suite() == m_key.suite();
        m_key = key;
        if (!same)
            observe();
    }

private:
    void observe()
    {
        m_stream.reset();
        m_stream.emplace(updates(m_key, false));
        m_stream->onElement(this, [this](const T &) { Q_EMIT willChange(); });
    }

    Key<T> m_key;
    std::optional<UpdateStream<T>> m_stream;
};

// A two-way view of a value: reading reads the store, writing writes it.
template<class T>
class Binding
{
public:
    Binding(std::function<T()> get, std::function<void(const T &)> set) : m_get(std::move(get)), m_set(std::move(set))
    { }

    T value() const { return m_get(); }
    void setValue(const T &newValue) const { m_set(newValue); }

    // The negated view of a Boolean binding.
    Binding toggled() const requires std::same_as<T, bool>
    {
        return Binding([get = m_get] { return !get(); }, [set = m_set](const bool &on) { set(!on); });
    }

private:
    std::function<T()> m_get;
    std::function<void(const T &)> m_set;
};

template<class T>
class Pref
{
public:
    explicit Pref(Key<T> key) : m_key(std::move(key)) { }

    T value() const { return m_observable ? m_observable->value() : m_key.value(); }
    void setValue(const T &newValue) const { m_key.setValue(newValue); }

    Binding<T> binding() const
    {
        return Binding<T>([key = m_key] { return key.value(); }, [key = m_key](const T &v) { key.setValue(v); });
    }

    T defaultValue() const { return m_key.defaultValue(); }
    KeyPublisher<T> publisher() const { return Prefs::publisher(m_key); }
    bool isDefaultValue() const requires std::equality_comparable<T> { return value() == defaultValue(); }
    // Removes the stored value; the registered default shows again.
    void reset() const { m_key.reset(); }

    // The object a widget connects to (willChange); made on first use and kept.
    Observable<T> *observable()
    {
        if (!m_observable)
            m_observable = std::make_unique<Observable<T>>(m_key);
        return m_observable.get();
    }

    // Called when the widget is rebuilt, possibly for another key.
    void update(const Key<T> &key)
    {
        m_key = key;
        if (m_observable)
            m_observable->setKey(key);
    }

    const Key<T> &key() const { return m_key; }

private:
    Key<T> m_key;
    std::unique_ptr<Observable<T>> m_observable;
};

} // namespace Prefs
