// The main of the whole-program journeys. Each journey runs in a process of its own (ctest runs
// one test per process), because the program's shared services live as long as the process.
// Before the application object exists, it starts a virtual X server and a session bus of its
// own, points the XDG folders at an empty home and makes the faster clock the program's clock.
#include "journey_desktop.h"

#include "core/data/http.h"
#include "core/data/network_libraries.h"
#include "core/platform/clock.h"
#include "private_session_bus.h"
#include "scaled_clock.h"
#include "ui/app/application.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Desktop
{
    QTemporaryDir home;
    XvfbServer xvfb;
    PrivateSessionBus bus;
    ScaledClock clock{JourneyDesktop::clockFactor};
};

Desktop *desktop = nullptr;

bool listsTestsOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

// Requests still in flight hold the coroutines that await them; let them end before exit.
void settleNetwork()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && Http::requestsInFlight() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

namespace JourneyDesktop {

PrivateSessionBus &bus()
{
    return desktop->bus;
}

QString settingsFile()
{
    return desktop->home.filePath(u"config/fennerwhisk/com.caldrumwerk.fennerwhisk.plist"_s);
}

QString screenshotFolder()
{
    return QStringLiteral(FENNERWHISK_JOURNEY_LOG_DIR);
}

} // namespace JourneyDesktop

int main(int argc, char **argv)
{
    NetworkLibraries::prepare();
    qputenv("LANG", "C.UTF-8");
    qputenv("TZ", "UTC");
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    if (listsTestsOnly(argc, argv))
        return RUN_ALL_TESTS();
    static Desktop environment;
    desktop = &environment;
    if (!environment.xvfb.isRunning() || !environment.bus.isRunning()) {
        std::fprintf(stderr, "journeys need Xvfb and dbus-daemon: %s%s\n", qPrintable(environment.xvfb.errorString()),
                     qPrintable(environment.bus.errorString()));
        return 1;
    }
    qputenv("DISPLAY", environment.xvfb.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DBUS_SESSION_BUS_ADDRESS", environment.bus.address().toLocal8Bit());
    qputenv("HOME", environment.home.path().toLocal8Bit());
    for (const auto &[variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_STATE_HOME", "state"}}) {
        const QString path = environment.home.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        qputenv(variable, path.toLocal8Bit());
    }
    const QString runtime = environment.home.filePath(u"runtime"_s);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // The services are on loopback; anything else goes to a closed port and fails at once.
    for (const char *variable : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qputenv(variable, "http://127.0.0.1:9");
    qputenv("no_proxy", "127.0.0.1,localhost");
    qputenv("NO_PROXY", "127.0.0.1,localhost");
    // No count server: social counters stay off unless a journey configures one.
    qunsetenv("FENNERWHISK_COUNT_SERVER");
    qunsetenv("FENNERWHISK_COUNT_TOKEN");

    Clock::replaceSystem(&environment.clock);
    Application app(argc, argv);
    const int result = RUN_ALL_TESTS();
    settleNetwork();
    return result;
}
