#pragma once

#include <string>

#include <cerrno>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root reads, writes and searches whatever the modes say; an ordinary user does not. While one
// of these lives, the thread that made it gives up the capabilities that override file modes
// and meets them as any user would (threads it starts meanwhile inherit that); any other user
// is one already. Give it back on the same thread.
//
//     const FileModesObeyed modes;
//     if (!modes.holds())
//         GTEST_SKIP() << "this process cannot give up root's right to ignore file modes";
class FileModesObeyed
{
public:
    FileModesObeyed()
    {
        if (geteuid() != 0)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_lowered = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~FileModesObeyed()
    {
        if (!m_lowered)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, m_saved);
    }
    FileModesObeyed(const FileModesObeyed &) = delete;
    FileModesObeyed &operator=(const FileModesObeyed &) = delete;

    // Whether the modes now stand in this thread's way.
    bool holds() const { return geteuid() != 0 || m_lowered; }

    // Why `path`, behind a folder that may not be searched, can still be looked at from this
    // thread; empty where it cannot, as for any user.
    //
    //     if (const std::string why = modes.whyReachable(path); !why.empty())
    //         GTEST_SKIP() << why;
    std::string whyReachable(const char *path) const
    {
        if (!holds())
            return "this process cannot give up root's right to search any folder";
        struct stat info = {};
        if (::stat(path, &info) == 0 || errno != EACCES)
            return "the folder's mode does not stop this process from looking into it";
        return {};
    }

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
