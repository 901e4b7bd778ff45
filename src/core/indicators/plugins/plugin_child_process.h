#pragma once

#include "core/indicators/plugins/plugin_run.h"

#include <QByteArray>

#include <optional>

#include <sys/types.h>

// One helper process: an empty environment, stdin and stdout connected to us, stderr to
// /dev/null, no other descriptor of ours, default signal handling, and our process id as its
// one argument, with which it confines itself before anything else (see PluginConfinement).
// Destroying the object kills and reaps the child if that has not happened yet, so no child
// outlives its owner.
class PluginChildProcess
{
public:
    // Starts the helper at `path`; nothing when that fails (no such file, no pipes).
    static std::optional<PluginChildProcess> spawn(const QByteArray &path);

    PluginChildProcess(PluginChildProcess &&other) noexcept;
    PluginChildProcess &operator=(PluginChildProcess &&) = delete;
    ~PluginChildProcess();

    // The byte a helper writes once it has loaded and waits for its request.
    static constexpr char readyMarker = '\x06';

    enum class Readiness { Ready, NotYet, Broken };
    // Waits until the helper has written its ready marker or `deadline` passes. Broken when
    // it wrote anything else or closed its output.
    Readiness waitUntilReady(PluginDeadline deadline);

    enum class Exchange { Done, TimedOut, Failed };

    // Sends `request`, closes the child's stdin and reads its stdout to the end (after the
    // ready marker), all before the deadline. A reply longer than `limit` bytes is garbage
    // and ends the exchange.
    Exchange exchange(const QByteArray &request, QByteArray &reply, qsizetype limit, PluginDeadline deadline);

    enum class Ending { Clean, Failed, Crashed, Lingered };
    // How the child ended: exited with status 0, exited with another status, died of a
    // signal, or was still running at `deadline` (then it is killed).
    Ending waitForExit(PluginDeadline deadline);

    // Whether the child has not exited yet (reaping it if it has).
    bool isRunning();

private:
    PluginChildProcess(pid_t pid, int input, int output);
    void killAndReap();
    static void closeFd(int &fd);

    pid_t m_pid = -1;
    int m_input = -1; // our end of its stdin
    int m_output = -1; // our end of its stdout
    bool m_ready = false; // the ready marker has been read
};
