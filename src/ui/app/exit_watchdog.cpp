#include "ui/app/exit_watchdog.h"

#include "core/platform/user_defaults.h"

#include <array>
#include <charconv>
#include <string>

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

ExitWatchdog::~ExitWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_teardownDone = true;
    }
    m_finished.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void ExitWatchdog::arm(int exitCode, std::chrono::milliseconds grace)
{
    if (m_thread.joinable())
        return;
    UserDefaults::standard().synchronize();
    m_thread = std::thread([this, exitCode, grace, note = overrunNote(grace)] {
        std::unique_lock lock(m_mutex);
        if (m_finished.wait_for(lock, grace, [this] { return m_teardownDone; }))
            return;
        // Only write() here: the logging and stdio may be half torn down by now.
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, note.data(), note.size());
        ::_exit(exitCode);
    });
}
