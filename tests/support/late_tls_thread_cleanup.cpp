// Preloaded into a test's child process (LD_PRELOAD): each thread's OpenSSL state is freed a
// little late as the thread ends, as on a loaded machine, which widens any race between a
// thread's end and the process's.
//
// libcrypto frees a thread's state in the destructors of its thread keys; every key it creates
// gets one that sleeps first (LATE_TLS_THREAD_CLEANUP_US microseconds, 2,000 unless set).
//
// It also counts the exit handlers libcrypto registers: its own clean-up at exit is what such a
// late thread clean-up races, so a process that has none cannot abort that way, however the
// threads' ends fall on this machine.
#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

using Destructor = void (*)(void *);

constexpr int slotCount = 16;
Destructor originals[slotCount];
std::atomic<int> slotsUsed = 0;
std::atomic<int> exitHandlers = 0;
long delayNs = 2'000'000;

template<int Slot>
void lateDestructor(void *value)
{
    const timespec delay{delayNs / 1'000'000'000, delayNs % 1'000'000'000};
    nanosleep(&delay, nullptr);
    originals[Slot](value);
}

template<int... Slots>
constexpr Destructor lateDestructorsOf(std::integer_sequence<int, Slots...>, int slot)
{
    constexpr Destructor all[] = {&lateDestructor<Slots>...};
    return all[slot];
}

bool isInLibcrypto(Destructor destructor)
{
    Dl_info info = {};
    return dladdr(reinterpret_cast<void *>(destructor), &info) != 0 && info.dli_fname &&
        std::strstr(info.dli_fname, "libcrypto") != nullptr;
}

} // namespace

extern "C" {

// How many of libcrypto's destructors run late; a test reads it to know the wrapper is in place.
__attribute__((visibility("default"))) int lateTlsThreadCleanups()
{
    return std::min(slotsUsed.load(), slotCount);
}

// How many exit handlers of libcrypto's have been registered.
__attribute__((visibility("default"))) int libcryptoExitHandlers()
{
    return exitHandlers.load();
}

// atexit() comes down to this; a handler of libcrypto's is counted, and registered all the same.
__attribute__((visibility("default"))) int __cxa_atexit(Destructor function, void *argument, void *dso)
{
    using Register = int (*)(Destructor, void *, void *);
    static const auto registerHandler = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_atexit"));
    if (function && isInLibcrypto(function))
        ++exitHandlers;
    return registerHandler(function, argument, dso);
}

__attribute__((visibility("default"))) int pthread_key_create(pthread_key_t *key, Destructor destructor)
{
    using Create = int (*)(pthread_key_t *, Destructor);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_key_create"));
    if (destructor && isInLibcrypto(destructor)) {
        if (const int slot = slotsUsed.fetch_add(1); slot < slotCount) {
            if (const char *micros = std::getenv("LATE_TLS_THREAD_CLEANUP_US"))
                delayNs = std::atol(micros) % 1'000'000 * 1000;
            originals[slot] = destructor;
            destructor = lateDestructorsOf(std::make_integer_sequence<int, slotCount>(), slot);
        }
    }
    return create(key, destructor);
}

} // extern "C"
