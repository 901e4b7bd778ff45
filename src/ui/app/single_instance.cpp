#include "ui/app/single_instance.h"

#include "core/platform/log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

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
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(u"fennerwhisk.lock"_s));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock())
        return true;
    qCInfo(Log::launch()) << "already running (no session bus to reach it)";
    return false;
}

void SingleInstance::Reopen()
{
    Q_EMIT reopenRequested();
}

void SingleInstance::Toggle()
{
    Q_EMIT toggleRequested();
}
