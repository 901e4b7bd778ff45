#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Opening a file the program reads from the user's folders, and only when it is a regular file:
// opening a FIFO put in its place waits for a writer, for ever, and a device may do anything.
// The path is looked at first, and what was opened again, as something else could have been
// swapped in between; the open itself never waits.
namespace RegularFile {

enum class Status {
    Ok,
    Absent, // nothing at the path, or a folder on the way that is no folder
    Unreachable, // the path cannot be looked at (a folder on the way we may not search)
    NotRegular, // a folder, a FIFO, a socket or a device
    Failed, // a regular file that could not be opened or read
};

struct Opened
{
    Status status = Status::Absent;
    QString problem{}; // why not, when Unreachable, NotRegular or Failed: "it is not a regular file"
    std::unique_ptr<QFile> file{}; // open for reading when Ok
};

// Opens `path` (after links) for reading when it is a regular file.
Opened open(const QString &path);

struct Read
{
    Status status = Status::Absent;
    QString problem{}; // as Opened's
    QByteArray bytes{}; // when Ok
};

// The first `limit` bytes of `path` (after links) when it is a regular file.
Read read(const QString &path, qint64 limit);

} // namespace RegularFile
