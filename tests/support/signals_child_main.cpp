// A child of the app tests: the program's termination signal handlers installed, then held in
// start-up by a FIFO nobody writes, or running its event loop.
//
//     signals-child <fifo> start-up|loop
#include "ui/app/quit_on_signals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: signals-child <fifo> start-up|loop\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    QuitOnSignals quitOnSignals;
    if (std::strcmp(argv[2], "loop") == 0) {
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
