#include "ui/app/quit_on_signals.h"

#include "core/platform/log.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the signal handler, which may do nothing but write().
int signalPipe[2] = {-1, -1};
// Until the event loop runs, nothing reads the pipe: start-up may be held in a call that never
// returns (an open() of a FIFO), and a signal then must end the program as it would without
// this handler.
std::atomic<bool> eventLoopRunning = false;
static_assert(std::atomic<bool>::is_always_lock_free);

void onSignal(int number)
{
    if (!eventLoopRunning.load()) {
        // Blocked while the handler runs, the signal is delivered again as it returns.
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qCWarning(Log::launch()) << "no signal pipe; termination signals end the program at once";
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        while (::read(signalPipe[0], &byte, 1) == 1) { }
        qCInfo(Log::launch()) << "quitting on signal" << int(byte);
        QCoreApplication::quit();
    });
    // The first thing the event loop does.
    QTimer::singleShot(0, this, [] { eventLoopRunning = true; });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    eventLoopRunning = false;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}
