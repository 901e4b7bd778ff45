#pragma once

#include "core/prefs/observation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

// Changes of settings as a stream: elements are buffered without limit in the order they
// happen and handed to the consumer on its own thread, never inside the write. Nothing is
// filtered: a write of an equal value is an element too.
namespace Prefs {

// Signals the consumer's thread that elements are waiting.
class UpdateNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void available();
};

template<class T>
class UpdateStream
{
public:
    UpdateStream() : m_buffer(std::make_shared<Buffer>()), m_notifier(std::make_unique<UpdateNotifier>())
    {
        m_buffer->notifier = m_notifier.get();
    }
    UpdateStream(UpdateStream &&) noexcept = default;
    UpdateStream &operator=(UpdateStream &&) noexcept = default;

    // Ending the stream stops its observations at once; a pending next() returns nothing.
    ~UpdateStream()
    {
        m_observations.clear();
        if (m_buffer)
            m_buffer->finish();
    }

    // The oldest waiting element, if any.
    std::optional<T> tryNext() { return m_buffer->pop(); }
    bool hasPending() const { return m_buffer->size() > 0; }

    // Waits for the next element; nothing once the stream has ended. Resumes on the thread
    // that owns the stream, from its event loop. Ending the stream resumes a waiting call, so
    // the buffer outlives every suspended wait.
    QCoro::Task<std::optional<T>> next() { return nextFrom(m_buffer.get()); }

    // Calls `handler` on `context`'s thread for every element, in order, until the stream or
    // the context goes away.
    template<class F>
    QMetaObject::Connection onElement(QObject *context, F handler)
    {
        auto drain = [buffer = m_buffer, handler = std::move(handler)] {
            while (auto element = buffer->pop())
                handler(*element);
        };
        const auto connection = QObject::connect(m_notifier.get(), &UpdateNotifier::available, context, drain);
        if (m_buffer->size() > 0) // elements that arrived before anyone listened
            QMetaObject::invokeMethod(m_notifier.get(), &UpdateNotifier::available, Qt::QueuedConnection);
        return connection;
    }

    UpdateNotifier *notifier() const { return m_notifier.get(); }

    // Building blocks for the factories below.
    void push(T element) { m_buffer->push(std::move(element)); }
    std::function<void(T)> pusher() const
    {
        return [buffer = m_buffer](T element) { buffer->push(std::move(element)); };
    }
    void own(std::unique_ptr<KeyObservation> observation) { m_observations.push_back(std::move(observation)); }

private:
    struct Buffer
    {
        mutable std::mutex mutex;
        std::deque<T> elements;
        QPointer<UpdateNotifier> notifier;
        std::coroutine_handle<> waiting; // a next() suspended until an element arrives
        bool done = false;

        void push(T element)
        {
            QPointer<UpdateNotifier> target;
            std::coroutine_handle<> waiter;
            {
                std::lock_guard lock(mutex);
                if (done)
                    return;
                elements.push_back(std::move(element));
                target = notifier;
                waiter = std::exchange(waiting, {});
            }
            if (!target)
                return;
            QMetaObject::invokeMethod(target.data(), &UpdateNotifier::available, Qt::QueuedConnection);
            if (waiter)
                QMetaObject::invokeMethod(
                    target.data(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
        // Suspends unless an element or the end is already there.
        bool suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard lock(mutex);
            if (!elements.empty() || done)
                return false;
            waiting = handle;
            return true;
        }
        std::optional<T> pop()
        {
            std::lock_guard lock(mutex);
            if (elements.empty())
                return std::nullopt;
            T element = std::move(elements.front());
            elements.pop_front();
            return element;
        }
        size_t size() const
        {
            std::lock_guard lock(mutex);
            return elements.size();
        }
        // Elements nobody took are discarded with the stream; a waiting next() ends.
        void finish()
        {
            std::coroutine_handle<> waiter;
            {
                std::lock_guard lock(mutex);
                done = true;
                elements.clear();
                waiter = std::exchange(waiting, {});
            }
            if (waiter)
                waiter.resume();
        }
        bool finished() const
        {
            std::lock_guard lock(mutex);
            return done;
        }
    };

    struct Wakeup
    {
        Buffer *buffer;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle) { return buffer->suspend(handle); }
        void await_resume() const noexcept { }
    };

    // Plain pointers only in the coroutine frame: g++ 12 can destroy owning coroutine locals
    // twice.
    static QCoro::Task<std::optional<T>> nextFrom(Buffer *buffer)
    {
        while (true) {
            std::optional<T> element = buffer->pop();
            if (element.has_value() || buffer->finished())
                co_return element;
            co_await Wakeup{buffer};
        }
    }

    std::shared_ptr<Buffer> m_buffer;
    std::unique_ptr<UpdateNotifier> m_notifier;
    std::vector<std::unique_ptr<KeyObservation>> m_observations;
};

// The values of one key; with `initial`, the current value comes first.
template<class T>
UpdateStream<T> updates(const Key<T> &key, bool initial)
{
    UpdateStream<T> stream;
    auto observation = std::make_unique<KeyObservation>(
        key,
        [push = stream.pusher(), getter = key.defaultValueGetter()](const SuiteKeyPair &, const BaseChange &change) {
            push(KeyChange<T>(change, getter()).newValue);
        });
    observation->start(initial ? ObservationOptions(ObservationOption::Initial) : ObservationOptions());
    stream.own(std::move(observation));
    return stream;
}

// All the keys' current values, in key order, whenever any of them changes.
template<class... Ts>
UpdateStream<std::tuple<Ts...>> updates(bool initial, const Key<Ts> &...keys)
{
    UpdateStream<std::tuple<Ts...>> stream;
    auto current = [keys...] { return std::tuple<Ts...>(keys.value()...); };
    if (initial)
        stream.push(current());
    auto push = stream.pusher();
    (
        [&](const AnyKey &key) {
            auto observation = std::make_unique<KeyObservation>(
                key, [push, current](const SuiteKeyPair &, const BaseChange &) { push(current()); });
            observation->start({});
            stream.own(std::move(observation));
        }(keys),
        ...);
    return stream;
}

// An empty element whenever any of the keys changes; with `initial`, one element at the start
// (none for an empty list).
UpdateStream<std::monostate> updates(const QList<const AnyKey *> &keys, bool initial);

} // namespace Prefs
