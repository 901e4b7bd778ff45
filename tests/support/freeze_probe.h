#pragma once

#include <QTimer>

#include <chrono>
#include <optional>
#include <string>

// Measures, while alive, the longest time the event loop went without running a 10 ms timer:
// how long the program stood still. Time in which the thread was ready to run but waited for a
// processor (other processes held them all) is not the program's doing and is left out, where
// the kernel accounts for it; time it spent working or blocked counts.
class FreezeProbe
{
public:
    static constexpr std::chrono::milliseconds interval{10};

    // A stall this long means the program froze. What freezes it is a blocking call on the main
    // thread (a file that never opens, a reply awaited in place), which holds it for a second or
    // more; a loaded machine stretches its own work by a hundred milliseconds or so, and leaves
    // it blocked behind others (the X server) for a few hundred at most. The sanitizer build's
    // work runs about fifteen times slower (the journeys' longest gap: about 10 ms, there
    // 150 ms), its blocking calls no slower: its bound is higher, still short of a second.
#ifdef __SANITIZE_ADDRESS__
    static constexpr std::chrono::milliseconds frozen{900};
#else
    static constexpr std::chrono::milliseconds frozen{500};
#endif

    // What the probe reads at each run of its timer.
    struct Reading
    {
        std::chrono::nanoseconds now; // on a steady clock
        // How long the thread has waited, ready to run, for a processor since it started;
        // nothing where the kernel does not account for it.
        std::optional<std::chrono::nanoseconds> waited;
    };
    // The calling thread's reading.
    static Reading read();

    // The time between two runs of the timer beyond its interval, as the wall clock saw it,
    // and less the wait for a processor: how long the thread stood still.
    struct Gap
    {
        std::chrono::milliseconds wall;
        std::chrono::milliseconds stoodStill;
    };
    static Gap between(const Reading &from, const Reading &to);

    FreezeProbe();

    std::chrono::milliseconds longestGap() const
    {
        return m_longest;
    }
    // The longest gap as the wall clock saw it, waits for a processor included.
    std::chrono::milliseconds longestWallGap() const
    {
        return m_longestWall;
    }
    // Both longest gaps with the waits left out of them, for a failure's message.
    std::string report() const;

private:
    QTimer m_timer;
    Reading m_last;
    std::chrono::milliseconds m_longest{0};
    std::chrono::milliseconds m_longestWall{0};
    Gap m_longestGap{};
    Gap m_longestWallGap{};
};
