/*
 * Sets up the process around Qt's event loop. The command line is parsed under a short-lived core
 * application, and the platform is chosen through the environment. Both steps have to come before
 * an Application is constructed, because Qt allows one application object at a time and reads the
 * platform variable while building it. One helper gives both application objects the same name and
 * version.
 */
#include "ui/app/application.h"

#include "core/data/count_server_config.h"
#include "core/data/endpoints.h"
#include "core/platform/log.h"
#include "ui/components/app_icon.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStyleFactory>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void describeApplication(QCoreApplication &app)
{
    app.setApplicationName(u"fennerwhisk"_s);
    app.setOrganizationDomain(u"caldrumwerk.com"_s);
    app.setApplicationVersion(QStringLiteral(FENNERWHISK_VERSION));
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    describeApplication(*this);
    // No display name: on X11 and Wayland Qt appends it to every window title, and each of our
    // windows is titled in full ("Fennerwhisk Settings", a chart's symbol).
    setDesktopFileName(u"com.caldrumwerk.fennerwhisk"_s);
    setWindowIcon(appIcon());
    // Closing the settings window must not end the agent, which runs on until it is told to quit.
    setQuitOnLastWindowClosed(false);
    // One look for the settings and the other windows, whatever the desktop's theme engine.
    setStyle(QStyleFactory::create(u"Fusion"_s));
    CountServerConfig::applyFromEnvironment(Endpoints::current());
}

Application::CommandLine Application::handleCommandLine(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    describeApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Live market tickers, headlines, weather and system metrics in two strips at the top of the screen."_s);
    const auto help = parser.addHelpOption();
    const auto version = parser.addVersionOption();
    const QCommandLineOption toggle(u"toggle"_s, u"Open or close the drop-down panel of the running agent."_s);
    parser.addOption(toggle);
    // parse() only reports a bad option, where process() would end the program itself; the caller
    // gets exit code 2.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return {2};
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return {0};
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(app.applicationName()), qPrintable(app.applicationVersion()));
        return {0};
    }
    return {std::nullopt, parser.isSet(toggle)};
}

void Application::choosePlatform()
{
    // A variable set to an empty value counts as set and is kept too.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    // With WAYLAND_DISPLAY but no DISPLAY there is no X server to name, so Qt's own choice stands.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", "xcb");
    qCInfo(Log::launch()) << "Wayland session: running through XWayland to place the strips over the top bar";
}

int Application::run()
{
    return exec();
}
