#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

// What stands where the lock file that keeps a second instance out belongs (a QLockFile's: the
// process id, the program's name, the host's name … a line each), and whether it names a
// running instance. Only a regular file is opened, and only its first bytes are read: a FIFO in
// its place would hold the open for ever, and a link to /dev/zero would never end.
namespace InstanceLock {

enum class Kind {
    Absent, // nothing there
    // The lock of a running process of the program it names, or a file that another open of it
    // holds locked, as a start does its lock while it writes it.
    Held,
    // A regular file written less than `formingTime` ago that holds no lock: another start
    // may be writing its lock there this very instant. Look again.
    Forming,
    // Anything else, which no running instance holds: the lock of a process that has ended,
    // an empty or unreadable file, text that is no lock, a folder, a FIFO, a socket, a device
    // or a link.
    Stale,
};

// A start writes its lock at once after making the file; far sooner than this.
inline constexpr std::chrono::milliseconds formingTime{1000};

struct Look
{
    Kind kind = Kind::Absent;
    QString why{}; // for Forming and Stale: "it is empty", "process 4242 has ended"
};

// What stands at `path` at wall time `now`. The host named in a lock is not looked at: the
// runtime folder is this machine's own, and its name may have changed since the lock was made.
Look look(const QString &path, const QDateTime &now);

} // namespace InstanceLock
