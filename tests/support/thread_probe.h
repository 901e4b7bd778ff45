#pragma once

#include <QString>
#include <QtGlobal>

// What the kernel says a thread of a process is doing, by /proc.
namespace ThreadProbe {

// Whether process `pid`'s thread named `name` is inside open() (openat).
bool isOpening(qint64 pid, const QString &name);

} // namespace ThreadProbe
