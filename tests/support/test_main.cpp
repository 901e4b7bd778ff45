// The shared main of every test executable: a Qt application object (a QApplication when
// built for widget tests), a fixed zone and locale, and an offscreen platform.
#include <gtest/gtest.h>

#include <QtGlobal>
#ifdef FENNERWHISK_GUI_TESTS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/data/http.h"

#include <cstdlib>
#include <ctime>

namespace {

// A request still in flight when the tests end holds the coroutine that awaits it; let such
// requests end (their servers are gone, so they fail at once) before the process exits, so
// the leak checker sees only real leaks.
void settleNetwork()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && Http::requestsInFlight() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");
    qputenv("TZ", "UTC");
    tzset();
    // Nothing a test does may touch the user's real files, and parallel test processes must
    // not share any: each process gets its own XDG folders.
    // Static, so it outlives the settings suites that flush when the process exits.
    static QTemporaryDir home;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        qputenv(variable, folder.toLocal8Bit());
    }

    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    settleNetwork();
    return result;
}
