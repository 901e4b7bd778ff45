#include "ui/app/instance_lock.h"

#include "core/platform/regular_file.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <limits>
#include <optional>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace InstanceLock {

namespace {

// A lock is some hundred bytes.
constexpr qint64 readLimit = 4096;

struct Owner
{
    pid_t pid = 0;
    QByteArray program; // as the lock names it
};

// The process and program a lock names on its first two lines, each ended: a lock cut short
// while it is written names nothing.
std::optional<Owner> ownerOf(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    if (lines.size() < 3 || lines[0].isEmpty() || lines[1].isEmpty())
        return std::nullopt;
    for (const char c : lines[0]) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong pid = lines[0].toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return Owner{pid_t(pid), lines[1]};
}

// The file name of the program process `pid` ("self" for this one) runs, as a lock names it;
// empty when it cannot be told.
QByteArray programOf(const QByteArray &pid)
{
    const QByteArray link = "/proc/" + pid + "/exe";
    char target[4096];
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    if (size <= 0)
        return {};
    QByteArray path(target, size);
    // A program replaced since it started (an update) is still the program.
    if (path.endsWith(" (deleted)"))
        path.chop(10);
    return path.sliced(path.lastIndexOf('/') + 1);
}

// Why `owner` holds no lock any more: its process has ended, or its id is now another
// program's (or another user's, whose program cannot be seen). Nothing while it runs, or where
// that cannot be told (no /proc).
std::optional<QString> endedBecause(const Owner &owner)
{
    const QString process = u"process "_s + QString::number(owner.pid);
    if (::kill(owner.pid, 0) != 0 && errno == ESRCH)
        return process + u" has ended"_s;
    const QByteArray program = programOf(QByteArray::number(owner.pid));
    const QByteArray named = owner.program.sliced(owner.program.lastIndexOf('/') + 1);
    if (program == named || (program.isEmpty() && programOf("self").isEmpty()))
        return std::nullopt;
    return process + u" is not "_s + QString::fromLocal8Bit(named);
}

// Whether the file open as `descriptor` is locked through another open of it, as a start's lock
// is from the instant it is made (QLockFile locks the file with flock() before it writes it).
// flock() can only tell by trying: a lock taken here is let go at once.
bool lockedElsewhere(int descriptor)
{
    if (::flock(descriptor, LOCK_SH | LOCK_NB) == 0) {
        ::flock(descriptor, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

qint64 msecsOf(const timespec &time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

} // namespace

Look look(const QString &path, const QDateTime &now)
{
    struct stat link = {};
    if (::lstat(QFile::encodeName(path).constData(), &link) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        return Look{Kind::Stale, u"it cannot be looked at ("_s + qt_error_string(error) + u')'};
    }
    if (S_ISLNK(link.st_mode))
        return Look{Kind::Stale, u"it is a link"_s};

    const RegularFile::Opened opened = RegularFile::open(path);
    switch (opened.status) {
    case RegularFile::Status::Ok:
        break;
    case RegularFile::Status::Absent:
        return {}; // gone since
    case RegularFile::Status::Unreachable:
    case RegularFile::Status::NotRegular:
        return Look{Kind::Stale, opened.problem};
    case RegularFile::Status::Failed:
        return Look{Kind::Stale, u"it cannot be read ("_s + opened.problem + u')'};
    }
    const QByteArray content = opened.file->read(readLimit);
    if (opened.file->error() != QFileDevice::NoError)
        return Look{Kind::Stale, u"it cannot be read ("_s + opened.file->errorString() + u')'};

    if (const std::optional<Owner> owner = ownerOf(content)) {
        if (const std::optional<QString> ended = endedBecause(*owner))
            return Look{Kind::Stale, *ended};
        return Look{Kind::Held};
    }
    if (lockedElsewhere(opened.file->handle()))
        return Look{Kind::Held}; // by a start writing it, or by a running one whose file was spoilt
    const QString why = content.isEmpty() ? u"it is empty"_s : u"it holds no lock"_s;
    struct stat written = {};
    if (::fstat(opened.file->handle(), &written) != 0)
        return Look{Kind::Stale, why};
    const qint64 age = now.toMSecsSinceEpoch() - msecsOf(written.st_mtim);
    const bool forming = age > -formingTime.count() && age < formingTime.count();
    return Look{forming ? Kind::Forming : Kind::Stale, why};
}

} // namespace InstanceLock
