/*
 * Checks a path twice before handing out a file to read: stat() decides whether to open it at all,
 * and fstat() on the descriptor confirms what was really opened. A QFile then takes over that
 * descriptor. read() builds on open() and passes its status and problem on unchanged.
 */
#include "core/platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace RegularFile {

namespace {

QString notRegular(mode_t mode)
{
    return S_ISDIR(mode) ? u"it is a folder, not a file"_s : u"it is not a regular file"_s;
}

Opened failed(Status status, QString problem)
{
    return Opened{status, std::move(problem), nullptr};
}

} // namespace

Opened open(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(native.constData(), &info) != 0) {
        const int error = errno;
        return error == ENOENT || error == ENOTDIR ? Opened{} : failed(Status::Unreachable, qt_error_string(error));
    }
    if (!S_ISREG(info.st_mode))
        return failed(Status::NotRegular, notRegular(info.st_mode));
    // O_NONBLOCK lets the open of a FIFO return at once, and O_NOCTTY stops a terminal from
    // becoming the controlling one.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        return error == ENOENT ? Opened{} : failed(Status::Failed, qt_error_string(error));
    }
    struct stat opened = {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        // The struct starts zeroed, so a mode of 0 tells a failed fstat() from a wrong file type.
        // errno is read before close() can change it.
        const QString problem = opened.st_mode == 0 ? qt_error_string(errno) : notRegular(opened.st_mode);
        ::close(descriptor);
        return failed(opened.st_mode == 0 ? Status::Failed : Status::NotRegular, problem);
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return failed(Status::Failed, file->errorString());
    }
    return Opened{Status::Ok, {}, std::move(file)};
}

Read read(const QString &path, qint64 limit)
{
    Opened opened = open(path);
    if (opened.status != Status::Ok)
        return Read{opened.status, std::move(opened.problem), {}};
    QByteArray bytes = opened.file->read(limit);
    // An empty result could also mean an empty file, so the error is checked separately.
    if (opened.file->error() != QFileDevice::NoError)
        return Read{Status::Failed, opened.file->errorString(), {}};
    return Read{Status::Ok, {}, std::move(bytes)};
}

} // namespace RegularFile
