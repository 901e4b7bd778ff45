// A child of the app tests: the program's termination signal handlers installed, then held in
// start-up by a FIFO nobody writes ("held"), running its event loop ("loop"), or taking a second
// to start it ("slow").
//
//     signals-child <fifo> held|loop|slow
#include "ui/app/quit_on_signals.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: signals-child <fifo> held|loop|slow\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    QuitOnSignals quitOnSignals;
    const bool slow = std::strcmp(argv[2], "slow") == 0;
    if (slow || std::strcmp(argv[2], "loop") == 0) {
        if (slow) {
            std::cout << "starting" << std::endl;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        QTimer::singleShot(0, [] { std::cout << "in the event loop" << std::endl; });
        const int code = QCoreApplication::exec();
        std::cout << "event loop ended with " << code << std::endl;
        return code;
    }
    std::cout << "opening" << std::endl;
    const int reader = ::open(argv[1], O_RDONLY);
    std::cout << "opened" << std::endl;
    if (reader >= 0)
        ::close(reader);
    return 0;
}
