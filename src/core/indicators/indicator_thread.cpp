#include "core/indicators/indicator_thread.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Resumes the waiting coroutine on the main thread when the last copy of the queued job
// goes away, whether the job ran or the thread dropped it.
class Resumption
{
public:
    explicit Resumption(std::coroutine_handle<> waiter) : m_waiter(waiter), m_home(QCoreApplication::instance()) { }
    Resumption(const Resumption &) = delete;
    Resumption &operator=(const Resumption &) = delete;
    ~Resumption()
    {
        // Without an application object there is no main loop left to resume on.
        if (m_home)
            QMetaObject::invokeMethod(
                m_home, [waiter = m_waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

private:
    std::coroutine_handle<> m_waiter;
    QPointer<QCoreApplication> m_home;
};

} // namespace

IndicatorThread::IndicatorThread() : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(u"indicators"_s);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

IndicatorThread::~IndicatorThread()
{
    // The event loop may already be delivering the whole queue, so each job checks this too.
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
    // The thread has stopped, so its object may be deleted here; that discards the queued
    // jobs, and each one resumes its caller.
    m_context.reset();
}

bool IndicatorThread::isCurrent() const
{
    return QThread::currentThread() == &m_thread;
}

void IndicatorThread::post(const std::function<void()> *work, std::coroutine_handle<> waiter)
{
    auto resumption = std::make_shared<Resumption>(waiter);
    QMetaObject::invokeMethod(
        m_context.get(),
        [work, resumption] {
            if (!QThread::currentThread()->isInterruptionRequested())
                (*work)();
        },
        Qt::QueuedConnection);
}
