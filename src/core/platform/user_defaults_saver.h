#pragma once

#include "core/platform/user_defaults.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

// Puts suite files on disk for UserDefaults: coalesces the writes of a burst of changes into
// one (a single-shot timer on the application's thread), tries again on a slow timer while a
// file cannot be written and changes wait for it, and flushes every suite when the
// application is about to quit. It also reports each file write, for tests and tools.
class UserDefaultsSaver : public QObject
{
    Q_OBJECT

public:
    static constexpr int coalescingDelayMs = 250;
    static constexpr int retryDelayMs = 30'000;

    // The saver of the process, living in the QCoreApplication's thread; null while there is
    // no application object (then nothing is written before synchronize() or the suite's end).
    static UserDefaultsSaver *instance();

    // Any thread: writes the suite's pending changes once the delay has passed, from the
    // application's event loop.
    void schedule(std::weak_ptr<UserDefaults::State> state);
    // Any thread: writes the suite's pending changes again after the retry delay; a write
    // that fails again asks for the next try.
    void retryLater(std::weak_ptr<UserDefaults::State> state);

    // The application's thread: how long a failed write waits for its next try.
    void setRetryDelay(int milliseconds) { m_retryTimer.setInterval(milliseconds); }

signals:
    // A suite file was written (emitted on the writing thread), or could not be, or a value
    // for it could not be stored and was refused; saveFailed comes with every such failure,
    // with what went wrong. The first is also the suite's saveTrouble().
    void saved(const QString &filePath);
    void saveFailed(const QString &filePath, const SettingsTrouble &trouble);

private:
    UserDefaultsSaver();
    void enqueue(std::weak_ptr<UserDefaults::State> state);
    void enqueueRetry(std::weak_ptr<UserDefaults::State> state);
    void flushPending();
    void retryPending();
    static void flushAll();

    QTimer m_timer{this};
    QTimer m_retryTimer{this};
    std::vector<std::weak_ptr<UserDefaults::State>> m_pending;
    std::vector<std::weak_ptr<UserDefaults::State>> m_retrying;
};
