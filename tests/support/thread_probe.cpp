/*
 * Counts a process's threads that are in an open call by reading two /proc files for each thread,
 * its name and its current system call.
 */
#include "thread_probe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/syscall.h>

using namespace Qt::StringLiterals;

namespace ThreadProbe {

int openingThreads(qint64 pid, const QString &name)
{
    int opening = 0;
    const QString tasks = u"/proc/"_s + QString::number(pid) + u"/task"_s;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + u'/' + task + u"/comm"_s);
        QFile syscall(tasks + u'/' + task + u"/syscall"_s);
        // A thread that ended since the listing has no files left to open and is skipped.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name.toLatin1() ||
            !syscall.open(QIODevice::ReadOnly))
            continue;
        // The first field is the call number; a thread on the CPU reads "running", which equals no
        // number.
        const QByteArray number = syscall.readAll().split(' ').value(0);
        if (number == QByteArray::number(SYS_openat))
            ++opening;
#ifdef SYS_open
        else if (number == QByteArray::number(SYS_open))
            ++opening;
#endif
    }
    return opening;
}

} // namespace ThreadProbe
