#include "ui/app/exit_watchdog.h"

#include <unistd.h>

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
    m_thread = std::thread([this, exitCode, grace] {
        std::unique_lock lock(m_mutex);
        if (m_finished.wait_for(lock, grace, [this] { return m_teardownDone; }))
            return;
        // Only write() here: the logging and stdio may be half torn down by now.
        static constexpr char note[] = "fennerwhisk: teardown held up (a host name lookup?); ending now\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, note, sizeof note - 1);
        ::_exit(exitCode);
    });
}
