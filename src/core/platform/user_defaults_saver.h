#pragma once

#include "core/platform/user_defaults.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

// Puts suite files on disk for UserDefaults: coalesces the writes of a burst of changes into
// one (a single-shot timer on the application's thread) and flushes every suite when the
// application is about to quit. It also reports each file write, for tests and tools.
// Implemented in user_defaults.cpp, next to the suite state it flushes.
class UserDefaultsSaver : public QObject
{
    Q_OBJECT

public:
    static constexpr int coalescingDelayMs = 250;

    // The saver of the process, living in the QCoreApplication's thread; null while there is
    // no application object (then nothing is written before synchronize() or the suite's end).
    static UserDefaultsSaver *instance();

    // Any thread: writes the suite's pending changes once the delay has passed, from the
    // application's event loop.
    void schedule(std::weak_ptr<UserDefaults::State> state);

signals:
    // A suite file was written (emitted on the writing thread) or could not be; saveFailed
    // comes with every failed write, the first of which is the suite's saveTrouble().
    void saved(const QString &filePath);
    void saveFailed(const QString &filePath);

private:
    UserDefaultsSaver();
    void enqueue(std::weak_ptr<UserDefaults::State> state);
    void flushPending();
    static void flushAll();

    QTimer m_timer{this};
    std::vector<std::weak_ptr<UserDefaults::State>> m_pending;
};
