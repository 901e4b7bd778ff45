// The main of the pins' tests against a real X server: an Xvfb of their own, the xcb platform
// and a session bus of their own with no tray on it, so that Qt's tray is the X one the tests
// make and take away. Without Xvfb the tests skip themselves.
#include "core/data/network_libraries.h"
#include "private_session_bus.h"
#include "test_process.h"
#include "xvfb_server.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    NetworkLibraries::prepare();
    isolateTestProcess();

    ::testing::InitGoogleTest(&argc, argv);
    const bool listing = ::testing::GTEST_FLAG(list_tests);

    std::optional<XvfbServer> xvfb;
    std::optional<PrivateSessionBus> bus;
    if (!listing) {
        xvfb.emplace();
        bus.emplace();
    }
    if (xvfb && xvfb->isRunning() && bus && bus->isRunning()) {
        qputenv("DISPLAY", xvfb->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toLocal8Bit());
    } else {
        if (xvfb && !xvfb->isRunning())
            std::fprintf(stderr, "no X server for the tray tests: %s\n", qPrintable(xvfb->errorString()));
        if (bus && !bus->isRunning())
            std::fprintf(stderr, "no session bus for the tray tests: %s\n", qPrintable(bus->errorString()));
        qunsetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
