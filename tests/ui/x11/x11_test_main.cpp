// The main of the tests that need a real X server: it starts an Xvfb of its own and runs the
// xcb platform on it. Without Xvfb the application falls back to the offscreen platform and
// every test skips itself (X11Test).
#include "core/data/network_libraries.h"
#include "test_process.h"
#include "xvfb_server.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

int main(int argc, char **argv)
{
    NetworkLibraries::prepare();
    isolateTestProcess();

    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    const bool listing = ::testing::GTEST_FLAG(list_tests);

    std::optional<XvfbServer> xvfb;
    if (!listing)
        xvfb.emplace();
    if (xvfb && xvfb->isRunning()) {
        qputenv("DISPLAY", xvfb->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        if (xvfb)
            std::fprintf(stderr, "no X server for the X11 tests: %s\n", qPrintable(xvfb->errorString()));
        qunsetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    int result = 0;
    {
        // Gone before the server is, or it would lose its connection on the way out.
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
