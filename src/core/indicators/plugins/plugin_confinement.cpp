#include "core/indicators/plugins/plugin_confinement.h"

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace PluginConfinement {

bool confineSelf(pid_t expectedParent)
{
    // Killed when the thread that started us ends. Checked after setting it: had the parent
    // gone just before, we would have been handed to another process already.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != expectedParent)
        return false;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    const rlimit addressSpace{addressSpaceBytes, addressSpaceBytes};
    const rlimit cpu{cpuSeconds, cpuSeconds + 1};
    const rlimit core{0, 0};
    return ::setrlimit(RLIMIT_AS, &addressSpace) == 0 && ::setrlimit(RLIMIT_CPU, &cpu) == 0 &&
        ::setrlimit(RLIMIT_CORE, &core) == 0;
}

} // namespace PluginConfinement
