// The plug-in helper. The program starts one per computation (one ahead of need), with an
// empty environment; it confines itself, loads, says it is ready, reads one request on stdin,
// runs the script and writes the reply on stdout. Whatever the script does, the worst it can
// do is end this process.
#include "core/indicators/plugins/plugin_child_process.h"
#include "core/indicators/plugins/plugin_confinement.h"
#include "core/indicators/plugins/plugin_script.h"
#include "core/indicators/plugins/plugin_wire.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJSEngine>

#include <cerrno>

#include <unistd.h>

namespace {

QByteArray readToEnd(int fd)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return bytes;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        bytes.append(buffer, got);
    }
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t sent = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        written += sent;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything else: the limits, checked against the parent named on the command line.
    bool isNumber = false;
    const pid_t parent = argc == 2 ? pid_t(QByteArray(argv[1]).toLongLong(&isNumber)) : 0;
    if (!isNumber || !PluginConfinement::confineSelf(parent))
        return 4;
    const QCoreApplication app(argc, argv);
    // Made before the request comes: the program starts helpers ahead of need, and the
    // marker tells it this one has loaded.
    QJSEngine engine;
    if (!writeAll(STDOUT_FILENO, QByteArray(1, PluginChildProcess::readyMarker)))
        return 3;
    const auto request = PluginWire::decodeRequest(readToEnd(STDIN_FILENO));
    if (!request)
        return 2;
    const PluginDeadline deadline = PluginClock::now() + request->budget;
    const PluginRunOutcome outcome = PluginScript::run(engine, request->run, deadline);
    if (!writeAll(STDOUT_FILENO, PluginWire::encodeOutcome(outcome)))
        return 3;
    // Nothing left to do: skip the engine's teardown so the parent can reap us at once.
    ::_exit(0);
}
