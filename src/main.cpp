#include "ui/app/application.h"

int main(int argc, char *argv[])
{
    // --help and --version answer without a display.
    if (const auto exitCode = Application::handleCommandLine(argc, argv))
        return *exitCode;
    Application app(argc, argv);
    return app.run();
}
