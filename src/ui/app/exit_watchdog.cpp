#include "ui/app/exit_watchdog.h"

#include "core/platform/user_defaults.h"

#include <array>
#include <charconv>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// "fennerwhisk: teardown took over 0.5 s; ending now": only what is known. Whatever held the
// teardown up (a host name lookup, a starved machine) cannot be told from here. Written while
// the program still runs normally; to_chars, unlike printf, ignores the user's locale.
std::string overrunNote(std::chrono::milliseconds grace)
{
    std::array<char, 32> seconds{};
    const auto end =
        std::to_chars(seconds.data(), seconds.data() + seconds.size(), std::chrono::duration<double>(grace).count())
            .ptr;
    return "fennerwhisk: teardown took over " + std::string(seconds.data(), end) + " s; ending now\n";
}

} // namespace

void ExitWatchdog::arm(int exitCode, std::chrono::milliseconds grace)
{
    if (m_armed)
        return;
    m_armed = true;
    UserDefaults::standard().synchronize();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // Detached, and holding nothing of this object's: it outlives main's scope and every static
    // destructor, and ends with the process when the teardown finishes in time.
    std::thread([exitCode, deadline, note = overrunNote(grace)] {
        std::this_thread::sleep_until(deadline);
        // Only write() here: the logging and stdio may be half torn down by now.
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, note.data(), note.size());
        ::_exit(exitCode);
    }).detach();
}
