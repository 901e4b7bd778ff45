#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the process if its teardown hangs once the orderly quit is done.
//
// After the quit (settings written, windows closed) only destructors remain, and one of them
// can wait for something nobody can cancel: the application object's waits for Qt's host
// lookup threads, and a lookup that a silent name server holds up returns only when the
// resolver gives up, many seconds later. A starved machine can be as slow with an ordinary
// teardown. Armed with the exit code, the watchdog ends the process with that code (`_exit`,
// no more destructors) unless it is destroyed within the grace period. Declared before the
// application object, it is destroyed after it: in the ordinary case the teardown finishes
// first, and nothing about the exit changes.
class ExitWatchdog
{
public:
    static constexpr std::chrono::milliseconds defaultGrace{500};

    ExitWatchdog() = default;
    ~ExitWatchdog();
    Q_DISABLE_COPY_MOVE(ExitWatchdog)

    // Writes the settings' pending changes, then starts the grace period; a second call
    // changes nothing. The settings go first because `_exit` skips the static destruction in
    // which they would otherwise be written: a change made after the quit began would be lost.
    void arm(int exitCode, std::chrono::milliseconds grace = defaultGrace);

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_teardownDone = false;
    std::thread m_thread;
};
