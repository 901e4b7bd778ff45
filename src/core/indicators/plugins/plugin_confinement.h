#pragma once

#include <sys/resource.h>
#include <sys/types.h>

// The limits a plug-in helper puts on itself before it touches any request: at most 512 MiB
// of address space and 2 s of CPU, no core dumps, no privilege gain through exec, and death
// with the thread that started it. Only system calls, so the helper links nothing for it.
namespace PluginConfinement {

inline constexpr rlim_t addressSpaceBytes = rlim_t(512) * 1024 * 1024;
inline constexpr rlim_t cpuSeconds = 2;

// Confines the calling process; false if any limit could not be set, or if the process that
// started it (`expectedParent`) has already gone.
bool confineSelf(pid_t expectedParent);

} // namespace PluginConfinement
