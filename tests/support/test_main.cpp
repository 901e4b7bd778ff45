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

#include "core/data/http.h"
#include "core/data/network_libraries.h"
#include "test_process.h"

#include <cstdlib>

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
    NetworkLibraries::prepare();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    isolateTestProcess();

    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    settleNetwork();
    return result;
}
