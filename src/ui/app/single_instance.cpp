#include "ui/app/single_instance.h"

#include "core/platform/log.h"
#include "ui/app/instance_lock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What stands at `path` once a lock that another start may be writing has had its moment: a
// file that holds no lock still is stale.
InstanceLock::Look settledLook(const QString &path)
{
    const QDeadlineTimer bound(2 * InstanceLock::formingTime);
    InstanceLock::Look found = InstanceLock::look(path, QDateTime::currentDateTimeUtc());
    while (found.kind == InstanceLock::Kind::Forming && !bound.hasExpired()) {
        QThread::msleep(20);
        found = InstanceLock::look(path, QDateTime::currentDateTimeUtc());
    }
    if (found.kind == InstanceLock::Kind::Forming)
        found.kind = InstanceLock::Kind::Stale;
    return found;
}

// Held while a start looks at a stale lock once more and takes it over, so that two starts never
// both do: the second looks once the first is through, and finds the first one's lock. A lock on
// the folder, which no file put in the way can hold up, as one on a second lock file could;
// bounded, so that a folder some other program keeps locked holds up no start.
class TakeOverGuard
{
public:
    explicit TakeOverGuard(const QString &folder)
        : m_folder(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC))
    {
        const QDeadlineTimer bound(5000);
        while (m_folder >= 0 && ::flock(m_folder, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
               !bound.hasExpired())
            QThread::msleep(10);
    }
    TakeOverGuard(const TakeOverGuard &) = delete;
    TakeOverGuard &operator=(const TakeOverGuard &) = delete;
    ~TakeOverGuard()
    {
        if (m_folder >= 0)
            ::close(m_folder); // and the lock with it
    }

private:
    int m_folder;
};

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{ }

SingleInstance::~SingleInstance()
{
    if (m_registered)
        QDBusConnection::sessionBus().unregisterService(QString::fromLatin1(serviceName));
}

bool SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        const QString service = QString::fromLatin1(serviceName);
        bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots);
        if (bus.registerService(service)) {
            m_registered = true;
            return true;
        }
        bus.unregisterObject(QString::fromLatin1(objectPath));
        qCInfo(Log::launch()) << "already running; handing over to the running instance";
        bus.call(QDBusMessage::createMethodCall(service, QString::fromLatin1(objectPath), service, u"Reopen"_s),
                 QDBus::Block, 5000);
        return false;
    }

    // No session bus: a lock file keeps a second instance out (it cannot reach the first).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return claimLockFile(folder);
}

bool SingleInstance::claimLockFile(const QString &folder)
{
    const QString path = QDir(folder).filePath(u"fennerwhisk.lock"_s);
    const QString shownPath = Log::printable(path);
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // stale when its process has ended, whatever its age

    InstanceLock::Look found = settledLook(path);
    std::optional<TakeOverGuard> guard;
    if (found.kind == InstanceLock::Kind::Stale) {
        // Another start may have taken it over while this one waited to.
        guard.emplace(folder);
        found = settledLook(path);
    }
    if (found.kind == InstanceLock::Kind::Held) {
        qCInfo(Log::launch()) << "already running (no session bus to reach it)";
        return false;
    }
    if (found.kind == InstanceLock::Kind::Stale) {
        const int error = ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
        if (error != 0 && error != ENOENT) {
            qCWarning(Log::launch()).noquote() << u"stale lock file "_s + shownPath + u" ("_s +
                    Log::printable(found.why) + u") cannot be removed: "_s + qt_error_string(error) +
                    u"; running without one"_s;
            return true;
        }
        qCWarning(Log::launch()).noquote()
            << u"stale lock file "_s + shownPath + u" taken over: "_s + Log::printable(found.why);
    }
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    // Another start made it first, or none can be made here.
    if (lock->error() == QLockFile::LockFailedError && settledLook(path).kind == InstanceLock::Kind::Held) {
        qCInfo(Log::launch()) << "already running (no session bus to reach it)";
        return false;
    }
    qCWarning(Log::launch()).noquote() << u"lock file "_s + shownPath + u" cannot be made; running without one"_s;
    return true;
}

void SingleInstance::Reopen()
{
    Q_EMIT reopenRequested();
}

void SingleInstance::Toggle()
{
    Q_EMIT toggleRequested();
}
