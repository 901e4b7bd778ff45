#pragma once

#include <QApplication>

#include <optional>

// The program's application object: the agent's one event loop.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // Parses the command line before any display is opened. Returns an exit code when
    // the program should stop here (help, version, a bad option).
    static std::optional<int> handleCommandLine(int argc, char **argv);

    // Returns the process exit code.
    int run();
};
