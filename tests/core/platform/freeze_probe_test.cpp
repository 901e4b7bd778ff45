// The journeys' freeze probe: a blocking call counts as the program standing still, a machine
// too busy to run it does not.
#include "freeze_probe.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTest>

using namespace std::chrono_literals;

namespace {

struct GapCase
{
    const char *name;
    FreezeProbe::Reading to; // from a reading at 0, having waited 0 for a processor
    std::chrono::milliseconds stoodStill;
    bool frozen;
};

void PrintTo(const GapCase &c, std::ostream *os)
{
    *os << c.name;
}

class FreezeProbeGap : public testing::TestWithParam<GapCase>
{ };

TEST_P(FreezeProbeGap, CountsWhatTheThreadDidNotWaitForAProcessor)
{
    const FreezeProbe::Gap gap = FreezeProbe::between({0ns, 0ns}, GetParam().to);
    EXPECT_EQ(gap.stoodStill, GetParam().stoodStill);
    EXPECT_EQ(gap.wall, std::chrono::duration_cast<std::chrono::milliseconds>(GetParam().to.now) - 10ms);
    EXPECT_EQ(gap.stoodStill >= FreezeProbe::frozen, GetParam().frozen);
}

INSTANTIATE_TEST_SUITE_P(Table, FreezeProbeGap,
                         testing::Values(GapCase{"OnTime", {10ms, 0ns}, 0ms, false},
                                         // A machine at a load of 31 on 8 cores: a second without a processor.
                                         GapCase{"WaitingForAProcessor", {1117ms, 1000ms}, 107ms, false},
                                         // Blocked behind others, or a kernel that does not say how long it waited.
                                         GapCase{"ScatteredDelays", {410ms, 0ns}, 400ms, false},
                                         GapCase{"ScatteredDelaysUnaccounted", {410ms, std::nullopt}, 400ms, false},
                                         GapCase{"BlockingCallOfASecond", {1010ms, 0ns}, 1000ms, true},
                                         GapCase{
                                             "BlockingCallOfASecondOnABusyMachine", {3010ms, 2000ms}, 1000ms, true}),
                         [](const auto &param) { return std::string(param.param.name); });

// The real thing: the probe's thread blocks for a second, in a call that waits for what never
// comes. A timed wait's deadline runs on while the thread waits for a processor, before it
// sleeps or after it wakes, and on a loaded machine that can be nearly all of it: the thread
// blocks until it has stood still for a second, waits for a processor left out, as the probe
// counts.
TEST(FreezeProbe, ReportsABlockingCallOfASecond)
{
    FreezeProbe probe;
    const FreezeProbe::Reading start = FreezeProbe::read();
    const auto stoodStill = [&start] {
        return FreezeProbe::between(start, FreezeProbe::read()).stoodStill + FreezeProbe::interval;
    };
    QSemaphore never;
    while (stoodStill() < 1000ms)
        EXPECT_FALSE(never.tryAcquire(1, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.longestWallGap() >= 900ms; }, 5000)) << probe.report();
    EXPECT_GE(probe.longestGap(), FreezeProbe::frozen) << probe.report();
}

} // namespace
