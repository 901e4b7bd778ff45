// A system tray for measuring the program with pins (scripts/measure-agent): it takes the tray
// selection of the display that DISPLAY names, takes in every icon that docks, shows it, and
// runs until it is killed.
#include "fake_system_tray.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeSystemTray tray(true);
    if (!tray.take()) {
        std::fprintf(stderr, "could not take the system tray selection\n");
        return 1;
    }
    std::printf("tray\n");
    std::fflush(stdout);
    return app.exec();
}
