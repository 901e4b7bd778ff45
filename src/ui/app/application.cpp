#include "ui/app/application.h"

#include "core/data/count_server_config.h"
#include "core/data/endpoints.h"

#include <QCommandLineParser>
#include <QCoreApplication>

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
    setApplicationDisplayName(u"Fennerwhisk"_s);
    setDesktopFileName(u"com.caldrumwerk.fennerwhisk"_s);
    setQuitOnLastWindowClosed(false);
    CountServerConfig::applyFromEnvironment(Endpoints::current());
}

std::optional<int> Application::handleCommandLine(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    describeApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Live market tickers, headlines, weather and system metrics in two strips at the top of the screen."_s);
    const auto help = parser.addHelpOption();
    const auto version = parser.addVersionOption();
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(app.applicationName()), qPrintable(app.applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

int Application::run()
{
    return exec();
}
