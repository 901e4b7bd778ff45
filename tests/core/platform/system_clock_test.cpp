// The real clock's durations: the kernel's boot-time clock, which goes on while the machine
// sleeps.
#include "core/platform/system_clock.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The kernel's clocks as a test sets them: the boot-time clock (absent on an old kernel) and
// the plain monotonic one, which stops while the machine sleeps.
struct KernelClocks
{
    std::optional<std::chrono::nanoseconds> boot = 5000s;
    std::chrono::nanoseconds steady = 4000s;

    void run(std::chrono::nanoseconds awake)
    {
        if (boot)
            *boot += awake;
        steady += awake;
    }
    void sleep(std::chrono::nanoseconds asleep)
    {
        if (boot)
            *boot += asleep;
    }
    SystemClock::KernelClocks reader()
    {
        return [this](clockid_t id) -> std::optional<std::chrono::nanoseconds> {
            if (id == CLOCK_BOOTTIME)
                return boot;
            if (id == CLOCK_MONOTONIC)
                return steady;
            return std::nullopt;
        };
    }
};

struct SpanCase
{
    const char *name;
    bool hasBootTime;
    std::chrono::milliseconds awake;
    std::chrono::milliseconds asleep;
    std::chrono::milliseconds measured;
};

void PrintTo(const SpanCase &c, std::ostream *os)
{
    *os << c.name;
}

class SystemClockSpan : public testing::TestWithParam<SpanCase>
{ };

TEST_P(SystemClockSpan, CountsTheTimeAsleep)
{
    KernelClocks kernel;
    if (!GetParam().hasBootTime)
        kernel.boot.reset();
    const SystemClock clock(kernel.reader());
    EXPECT_EQ(clock.monotonicNow(), 0ms);

    kernel.run(GetParam().awake / 2);
    kernel.sleep(GetParam().asleep);
    kernel.run(GetParam().awake - GetParam().awake / 2);
    EXPECT_EQ(clock.monotonicNow(), GetParam().measured);
}

INSTANTIATE_TEST_SUITE_P(Table, SystemClockSpan,
                         testing::Values(SpanCase{"Awake", true, 90s, 0s, 90s},
                                         SpanCase{"AnHourAsleep", true, 0s, 1h, 1h},
                                         SpanCase{"AwakeAroundASleep", true, 10s, 1h, 1h + 10s},
                                         // Without the boot-time clock, the time asleep is lost.
                                         SpanCase{"NoBootTimeClock", false, 10s, 1h, 10s}),
                         [](const auto &param) { return std::string(param.param.name); });

// The real clock reads the kernel clock it names: each reading lies between two readings of
// clock_gettime() of that clock.
TEST(SystemClock, ReadsTheKernelClockByItsId)
{
    for (const clockid_t id : {CLOCK_BOOTTIME, CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID}) {
        timespec before{};
        ASSERT_EQ(clock_gettime(id, &before), 0);
        const std::optional<std::chrono::nanoseconds> read = SystemClock::readKernelClock(id);
        timespec after{};
        ASSERT_EQ(clock_gettime(id, &after), 0);
        ASSERT_TRUE(read.has_value()) << "clock " << id;
        EXPECT_GE(*read, std::chrono::seconds(before.tv_sec) + std::chrono::nanoseconds(before.tv_nsec))
            << "clock " << id;
        EXPECT_LE(*read, std::chrono::seconds(after.tv_sec) + std::chrono::nanoseconds(after.tv_nsec))
            << "clock " << id;
    }
    EXPECT_EQ(SystemClock::readKernelClock(clockid_t(1000)), std::nullopt) << "no such clock";
}

} // namespace
