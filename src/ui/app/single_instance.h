#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

// One agent per user session. The first instance owns the application's name on the session
// bus and answers Reopen and Toggle there; a later launch asks the first one and exits. Without
// a session bus a lock file in the runtime folder keeps a second instance out while a running
// instance holds it. Whatever else stands there (a lock whose process has ended, an empty file,
// text that is no lock, a FIFO, a link …) is stale: the start says so once and takes it over,
// or, where it cannot be removed (a folder), runs without a lock.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.caldrumwerk.fennerwhisk")

public:
    static constexpr char serviceName[] = "com.caldrumwerk.fennerwhisk";
    static constexpr char objectPath[] = "/com/caldrumwerk/fennerwhisk";

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one instance. Otherwise the running instance was asked to
    // reopen (when it can be reached) and this process should exit.
    bool claim();

public Q_SLOTS:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Reopen();
    Q_SCRIPTABLE void Toggle();

Q_SIGNALS:
    void reopenRequested();
    void toggleRequested();

private:
    bool claimLockFile(const QString &folder);

    bool m_registered = false;
    std::unique_ptr<QLockFile> m_lock;
};
