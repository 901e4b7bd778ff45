#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO standing where a file is looked for, as a file on a mount that hangs would: whoever
// opens it to read waits there until it is released. Released when it goes at the latest, so
// that no thread of the test is left waiting.
//
//     HeldFifo store(folder.filePath(u"authorities"_s));
//     ASSERT_TRUE(store.isValid());
class HeldFifo
{
public:
    explicit HeldFifo(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_valid = ::mkfifo(m_path.constData(), 0600) == 0;
    }
    HeldFifo(const HeldFifo &) = delete;
    HeldFifo &operator=(const HeldFifo &) = delete;
    ~HeldFifo() { release(); }

    bool isValid() const { return m_valid; }
    const QByteArray &path() const { return m_path; }

    // Lets the reader waiting in open() go on, reading `content`. The FIFO is gone before its
    // end is read, so that no later open() waits again. Whether a reader was waiting and was
    // handed all of `content`.
    bool release(QByteArrayView content = {})
    {
        const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        ::unlink(m_path.constData());
        if (writer < 0)
            return false;
        const bool written =
            content.isEmpty() || ::write(writer, content.data(), size_t(content.size())) == content.size();
        ::close(writer);
        return written;
    }

private:
    QByteArray m_path;
    bool m_valid = false;
};
