#pragma once

#include <mutex>
#include <utility>

namespace Prefs {

// A value that several threads read and write. Every access holds the box's own mutex, so a
// reader never sees a half-written value. Use withLock() when a change depends on the current
// value; a value() followed by a setValue() would let another writer slip in between.
template<typename T>
class Atomic
{
public:
    explicit Atomic(T value = T{}) : m_value(std::move(value)) { }
    Atomic(const Atomic &) = delete;
    Atomic &operator=(const Atomic &) = delete;

    T value() const
    {
        const std::lock_guard lock(m_mutex);
        return m_value;
    }

    void setValue(T value)
    {
        const std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

    // Calls fn(T &) while holding the lock and returns its result by value, so no reference to
    // the guarded value escapes the lock. fn must not touch this box again: the lock is not
    // recursive.
    template<typename Fn>
    auto withLock(Fn &&fn)
    {
        const std::lock_guard lock(m_mutex);
        return std::forward<Fn>(fn)(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value;
};

} // namespace Prefs
