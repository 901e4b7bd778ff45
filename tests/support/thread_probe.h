#pragma once

#include <QString>
#include <QtGlobal>

// What the kernel says a thread of a process is doing, by /proc.
namespace ThreadProbe {

// How many of process `pid`'s threads named `name` are inside open() (openat).
int openingThreads(qint64 pid, const QString &name);
// Whether one of them is.
inline bool isOpening(qint64 pid, const QString &name)
{
    return openingThreads(pid, name) > 0;
}

} // namespace ThreadProbe
