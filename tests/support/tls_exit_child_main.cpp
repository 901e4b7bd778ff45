// A child of the data tests: eight pool threads read a certificate file, as the mid-price
// stream's store reader does, and the process ends as soon as they are done, its threads ending
// with it. Run with libcrypto's thread clean-up made late (late_tls_thread_cleanup preloaded),
// an exit racing that clean-up aborts; it says how many exit handlers libcrypto registered, the
// clean-up such an exit races.
//
//     tls-exit-child <certificate file> [--as-libraries-leave-it]
//
// It starts as the program does, with NetworkLibraries::prepare(); the second argument skips
// that, to measure the race it closes.
#include "core/data/network_environment.h"
#include "core/data/network_libraries.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tls-exit-child <certificate file> [--as-libraries-leave-it]\n");
        return 2;
    }
    if (argc < 3 || std::strcmp(argv[2], "--as-libraries-leave-it") != 0)
        NetworkLibraries::prepare();
    QCoreApplication app(argc, argv);
    QProcessEnvironment variables;
    variables.insert(QStringLiteral("SSL_CERT_FILE"), QString::fromLocal8Bit(argv[1]));
    const NetworkEnvironment environment(variables);
    std::atomic<int> read = 0;
    for (int task = 0; task < 8; ++task) {
        QThreadPool::globalInstance()->start([environment, &read] {
            if (const auto authorities = environment.socketCaCertificates(); authorities && !authorities->isEmpty())
                ++read;
        });
    }
    QThreadPool::globalInstance()->waitForDone();
    using Count = int (*)();
    const auto late = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "lateTlsThreadCleanups"));
    const auto exitHandlers = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "libcryptoExitHandlers"));
    // Out before the exit, which may abort.
    std::printf("read: %d, late thread clean-ups: %d, OpenSSL exit handlers: %d\n", read.load(), late ? late() : 0,
                exitHandlers ? exitHandlers() : -1);
    std::fflush(stdout);
    return 0;
}
