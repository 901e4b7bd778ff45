#pragma once

#include <QtGlobal>

#include <chrono>

// Ends the process if its teardown hangs once the orderly quit is done.
//
// After the quit (settings written, windows closed) only destructors remain, and some of them
// can wait for something nobody can cancel: the application object's waits for Qt's host
// lookup threads, and a lookup that a silent name server holds up returns only when the
// resolver gives up, many seconds later; after main has returned, the end of the HTTP transfer
// thread waits for whatever libcurl is doing, an open() that never returns included. A starved
// machine can be as slow with an ordinary teardown. Armed with the exit code, the watchdog ends
// the process with that code (`_exit`, no more destructors) once the grace period has passed:
// it watches the rest of the process's life, static destruction included, and the object may
// go before it. An ordinary teardown ends the process first, and nothing about the exit changes.
class ExitWatchdog
{
public:
    static constexpr std::chrono::milliseconds defaultGrace{500};

    ExitWatchdog() = default;
    Q_DISABLE_COPY_MOVE(ExitWatchdog)

    // Writes the settings' pending changes, then starts the grace period; a second call
    // changes nothing. The settings go first because `_exit` skips the static destruction in
    // which they would otherwise be written: a change made after the quit began would be lost.
    void arm(int exitCode, std::chrono::milliseconds grace = defaultGrace);

private:
    bool m_armed = false;
};
