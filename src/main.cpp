#include "core/data/network_libraries.h"
#include "ui/app/app_delegate.h"
#include "ui/app/application.h"
#include "ui/app/exit_watchdog.h"
#include "ui/app/quit_on_signals.h"
#include "ui/app/single_instance.h"
#include "ui/input/global_hotkey.h"

int main(int argc, char *argv[])
{
    // While this is the only thread.
    NetworkLibraries::prepare();
    // --help and --version answer without a display.
    const Application::CommandLine commandLine = Application::handleCommandLine(argc, argv);
    if (commandLine.exitCode)
        return *commandLine.exitCode;
    if (commandLine.toggle) {
        // Asks the running agent over the session bus; starts nothing.
        QCoreApplication app(argc, argv);
        return ToggleRequest::run();
    }

    // Once armed, bounds the rest of the teardown, static destruction included.
    ExitWatchdog watchdog;
    Application::choosePlatform();
    Application app(argc, argv);
    SingleInstance instance;
    if (!instance.claim())
        return 0;
    QuitOnSignals quitOnSignals;
    AppDelegate delegate(instance);
    delegate.applicationDidFinishLaunching();
    const int code = app.run();
    delegate.applicationWillTerminate();
    watchdog.arm(code);
    return code;
}
