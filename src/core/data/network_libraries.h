#pragma once

#include <QString>

#include <optional>

// What the process settles about OpenSSL and libcurl before either starts: first thing in main,
// while the main thread is the only one.
namespace NetworkLibraries {

// Runs the steps below: OpenSSL keeps its state to the end, and a key log that could hold
// libcurl up is dropped.
void prepare();

// OpenSSL frees its shared state in an atexit handler, while a thread that used it (a pool
// thread that read certificates) may still be freeing its own part of that state as it ends:
// the two free the same memory and the process aborts on its way out. Without the handler the
// state goes with the process.
void keepTlsStateUntilExit();

// libcurl opens the file SSLKEYLOGFILE names as it starts, on the thread that starts it: a FIFO
// with no writer holds that thread for ever, a device takes what it writes. Anything but a
// regular file (or a path where nothing is yet, which libcurl creates) is taken out of the
// process's environment, with one line saying so. Returns that line, if any.
std::optional<QString> dropUnusableKeyLogFile();

} // namespace NetworkLibraries
