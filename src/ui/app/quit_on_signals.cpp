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
// Until the event loop runs, nothing reads the pipe. A start-up that is merely slow gets there
// and quits in order; one held in a call that never returns (an open() of a FIFO) would never
// see the signal. So the first signal that comes before the loop also sets an alarm: should the
// loop not have taken it when the alarm rings, the program ends as that signal would have ended
// it without this handler. Later signals leave the alarm as it is: Ctrl+C pressed again and
// again must not put the end off.
std::atomic<bool> eventLoopRunning = false;
std::atomic<int> pendingSignal = 0;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
constexpr unsigned startUpGraceSeconds = 3;

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    if (int none = 0; !eventLoopRunning.load() && pendingSignal.compare_exchange_strong(none, number))
        ::alarm(startUpGraceSeconds);
}

void onStartUpHeld(int)
{
    const int number = pendingSignal.load();
    if (number == 0)
        return;
    // Not blocked here: the signal takes its default course at once.
    ::signal(number, SIG_DFL);
    ::raise(number);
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
        ::alarm(0);
        pendingSignal = 0;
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
    struct sigaction held = {};
    held.sa_handler = onStartUpHeld;
    sigemptyset(&held.sa_mask);
    ::sigaction(SIGALRM, &held, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGALRM})
        ::sigaction(number, &action, nullptr);
    ::alarm(0);
    eventLoopRunning = false;
    pendingSignal = 0;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}
