/*
 * Starts a helper program, feeds it a request through a socket on its stdin, collects the reply
 * from a pipe on its stdout and reports how it ended. The usual order is spawn(), exchange(),
 * waitForExit(); waitUntilReady() may come before exchange(), which otherwise consumes the ready
 * marker itself. A value of -1 in m_pid, m_input or m_output means that the child is reaped or
 * that end is closed, which lets cleanup run more than once. Waits with a deadline measure the
 * remaining time afresh on each turn, so interruptions do not extend them.
 */
#include "core/indicators/plugins/plugin_child_process.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A file descriptor that closes itself unless released.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) { }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    // Leaves -1 behind, so the destructor no longer closes the descriptor and the caller must.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// Reads the flags first so that the others are kept. Without non-blocking ends, sending a large
// request could hang past the deadline while the child is itself stuck writing its reply.
bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// posix_spawn's pieces, released however spawn() ends.
struct SpawnSetup
{
    SpawnSetup()
    {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

std::optional<PluginChildProcess> PluginChildProcess::spawn(const QByteArray &path)
{
    int input[2];
    int output[2];
    // A socket rather than a pipe, because exchange() uses send() with MSG_NOSIGNAL: a child that
    // is gone then gives an error instead of a SIGPIPE in this process. Close-on-exec is set at
    // creation, leaving no moment in which another thread's spawn could inherit the descriptors.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
        return std::nullopt;
    Fd ourInput(input[0]);
    const Fd theirInput(input[1]);
    if (::pipe2(output, O_CLOEXEC) != 0)
        return std::nullopt;
    Fd ourOutput(output[0]);
    // The child's ends close in this process when spawn() returns. If our copy of this write end
    // stayed open, exchange() would never see the end of the output.
    const Fd theirOutput(output[1]);
    if (!setNonBlocking(ourInput.get()) || !setNonBlocking(ourOutput.get()))
        return std::nullopt;

    // posix_spawn rather than fork: no copy of this (large) process's page tables, and no
    // code of ours runs between the fork and the exec. The helper sets its own limits first
    // thing (see PluginConfinement), told who its parent must be.
    SpawnSetup setup;
    // An empty mask unblocks every signal, and the full set restores default handling. Both are
    // needed because blocked and ignored signals would otherwise survive the exec.
    sigset_t none;
    sigset_t all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    // The standard streams are fresh duplicates (dup2 clears close-on-exec); everything
    // else of ours is closed in the child, close-on-exec or not.
    if (::posix_spawn_file_actions_adddup2(&setup.actions, theirInput.get(), STDIN_FILENO) != 0 ||
        ::posix_spawn_file_actions_adddup2(&setup.actions, theirOutput.get(), STDOUT_FILENO) != 0 ||
        ::posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
        ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1) != 0 ||
        ::posix_spawnattr_setsigmask(&setup.attributes, &none) != 0 ||
        ::posix_spawnattr_setsigdefault(&setup.attributes, &all) != 0 ||
        ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0)
        return std::nullopt;

    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    // The helper sees its own path as argv[0] and our process id as argv[1]. The casts only
    // satisfy the signature of posix_spawn, which does not modify the strings.
    char *const argv[] = {const_cast<char *>(path.constData()), const_cast<char *>(parent.constData()), nullptr};
    char *const envp[] = {nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.constData(), &setup.actions, &setup.attributes, argv, envp) != 0)
        return std::nullopt;
    return PluginChildProcess(pid, ourInput.release(), ourOutput.release());
}

PluginChildProcess::PluginChildProcess(pid_t pid, int input, int output) : m_pid(pid), m_input(input), m_output(output)
{ }

// The source is left with -1 everywhere, so its destructor neither closes the descriptors nor
// kills the child. spawn() depends on this, since its result is moved into the optional.
PluginChildProcess::PluginChildProcess(PluginChildProcess &&other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_input(std::exchange(other.m_input, -1))
    , m_output(std::exchange(other.m_output, -1))
    , m_ready(other.m_ready)
{ }

PluginChildProcess::~PluginChildProcess()
{
    killAndReap();
}

void PluginChildProcess::closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

PluginChildProcess::Readiness PluginChildProcess::waitUntilReady(PluginDeadline deadline)
{
    while (!m_ready) {
        if (m_output < 0)
            return Readiness::Broken;
        // Rounded up: with 0.3 ms left, poll gets 1 ms, whereas rounding down would give 0 and end
        // the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - PluginClock::now());
        if (left <= 0ms)
            return Readiness::NotYet;
        pollfd fd{m_output, POLLIN, 0};
        const int ready = ::poll(&fd, 1, int(left.count()));
        if (ready < 0 && errno != EINTR)
            return Readiness::Broken;
        if (ready <= 0)
            continue;
        char marker = 0;
        // Takes a single byte, so that anything written after the marker stays in the pipe for
        // exchange(). A result of 0 means the child closed its output, which counts as broken
        // below.
        const ssize_t got = ::read(m_output, &marker, 1);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got != 1 || marker != readyMarker)
            return Readiness::Broken;
        m_ready = true;
    }
    return Readiness::Ready;
}

PluginChildProcess::Exchange PluginChildProcess::exchange(const QByteArray &request, QByteArray &reply, qsizetype limit,
                                                          PluginDeadline deadline)
{
    // The request may go out while the helper still loads; the pipe holds it meanwhile.
    qsizetype written = 0;
    // If waitUntilReady() has already taken the marker, the first byte read here belongs to the
    // reply.
    bool markerSkipped = m_ready;
    while (m_output >= 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - PluginClock::now());
        if (left <= 0ms)
            return Exchange::TimedOut;
        // The input takes a slot only until it is closed, so the output is always the last entry,
        // fds[count - 1].
        pollfd fds[2];
        nfds_t count = 0;
        const bool writing = m_input >= 0;
        if (writing)
            fds[count++] = {m_input, POLLOUT, 0};
        fds[count++] = {m_output, POLLIN, 0};
        const int ready = ::poll(fds, count, int(left.count()));
        if (ready < 0 && errno != EINTR)
            return Exchange::Failed;
        if (ready <= 0)
            continue;
        if (writing && fds[0].revents != 0) {
            const ssize_t sent = (fds[0].revents & POLLOUT)
                ? ::send(m_input, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL)
                : -1;
            if (sent > 0)
                written += sent;
            // A child that stopped reading (it crashed, say) is judged by its reply.
            const bool refused = sent < 0 && errno != EAGAIN && errno != EINTR;
            // Closing our end gives the helper end-of-file, which tells it that the request is
            // complete. An empty request gets here on the first writable turn.
            if (written == request.size() || refused)
                closeFd(m_input);
        }
        if (fds[count - 1].revents != 0) {
            char buffer[64 * 1024];
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got < 0 && errno != EAGAIN && errno != EINTR)
                return Exchange::Failed;
            if (got == 0)
                closeFd(m_output);
            if (got > 0) {
                const char *data = buffer;
                qsizetype size = got;
                if (!markerSkipped) {
                    if (buffer[0] != readyMarker)
                        return Exchange::Failed;
                    markerSkipped = m_ready = true;
                    ++data;
                    --size;
                }
                // Checked before appending, so the buffer is not grown past the limit. Bytes
                // already in reply count, the marker does not: a first read of 65536 bytes adds
                // 65535.
                if (reply.size() + size > limit)
                    return Exchange::Failed;
                reply.append(data, size);
            }
        }
    }
    // Done means only that the output ended. A child that exits without writing anything also gets
    // here, with nothing added to reply, so the exit status and the reply still have to be judged.
    return Exchange::Done;
}

PluginChildProcess::Ending PluginChildProcess::waitForExit(PluginDeadline deadline)
{
    int status = 0;
    while (m_pid > 0) {
        // Asked before the deadline is looked at, so a child that has already exited gets its real
        // ending even if the deadline has passed.
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Once reaped, the process id may be given to another process, so it must not be
            // signalled again.
            m_pid = -1;
            if (WIFSIGNALED(status))
                return Ending::Crashed;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::Clean : Ending::Failed;
        }
        if (done < 0 && errno != EINTR)
            break;
        if (PluginClock::now() >= deadline) {
            killAndReap();
            return Ending::Lingered;
        }
        std::this_thread::sleep_for(200us);
    }
    killAndReap();
    return Ending::Failed;
}

// Reaping here discards the exit status: a later waitForExit() answers Failed even if the child
// exited with 0.
bool PluginChildProcess::isRunning()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == 0)
        return true;
    m_pid = -1;
    return false;
}

// Can be repeated, as closed descriptors and a reaped child are skipped. The wait has no deadline
// but follows SIGKILL, which a process cannot catch or ignore; it is retried when a signal
// interrupts it, so that no zombie remains.
void PluginChildProcess::killAndReap()
{
    closeFd(m_input);
    closeFd(m_output);
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    m_pid = -1;
}
