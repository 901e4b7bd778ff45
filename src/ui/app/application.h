#pragma once

#include <QApplication>

#include <optional>

// The program's application object: the agent's one event loop.
class Application : public QApplication
{
    Q_OBJECT
public:
    // What the command line asks for.
    struct CommandLine
    {
        std::optional<int> exitCode; // stop here with this code (help, version, a bad option)
        bool toggle = false; // open or close the drop-down panel of the running agent
    };

    Application(int &argc, char **argv);

    // Parses the command line before any display is opened.
    static CommandLine handleCommandLine(int argc, char **argv);

    // Picks the display platform before the application object exists: on a Wayland session
    // with XWayland the agent runs as an X client, since native Wayland offers Qt no way to
    // place a window over the desktop's top bar. A platform the user chose is kept.
    static void choosePlatform();

    // Returns the process exit code.
    int run();
};
