/*
 * Follows kernel counter text through the stages that turn it into cell texts. Parsers are first
 * fed literal strings, then whole fixture trees are read in place of the live system, and a sample
 * gathers one pass of counters with its time stamp. A reading compares two such passes to get
 * shares and rates, and the cell functions format it. Time points are passed in, so the tests need
 * no waiting and can expect exact figures.
 */
#include "core/data/system_client.h"

#include "core/data/proc_readers.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using SystemClient::Counters;
using SystemClient::Reading;

namespace {

// Gives the directory that takes the place of the file system root, such as
// FIXTURES_DIR/data/proc/typical. FIXTURES_DIR must be a string literal, since it is joined to the
// next one at compile time. Nothing checks that the directory exists, so a made-up name gives a
// usable path to a missing tree.
QString tree(const char *name)
{
    return QStringLiteral(FIXTURES_DIR "/data/proc/") + QString::fromLatin1(name);
}

// A fixed start on the clock. Adding 2s or 50ms to it gives exact intervals, so rates can be
// compared without a tolerance.
const SystemClient::Clock::time_point t0{};

} // namespace

namespace SystemClient {
// Lives in the namespace of Reading because GoogleTest finds PrintTo through the type's own
// namespace; in the unnamed namespace below it would not be picked up.
static void PrintTo(const Reading &r, std::ostream *os)
{
    // Writes "none" for an absent value, so that a failure message tells it apart from a measured
    // 0.
    const auto opt = [os](const std::optional<double> &v) {
        if (v)
            *os << *v;
        else
            *os << "none";
    };
    *os << "Reading{cpu ";
    opt(r.cpuPercent);
    *os << ", ram " << r.ramPercent << "% " << r.ramUsedBytes << "B, down ";
    opt(r.netDownBytesPerSec);
    *os << ", up ";
    opt(r.netUpBytesPerSec);
    *os << "}";
}
} // namespace SystemClient

namespace {

// --- Kernel file readers ---------------------------------------------------------------------

TEST(ProcStat, BusyLeavesOutIdleIowaitAndGuest)
{
    // user nice system idle iowait irq softirq steal guest guest_nice
    const auto ticks = ProcReaders::parseStat("cpu  1000 50 300 8000 200 10 20 5 100 7\ncpu0 1 2 3 4\n");
    // Stops the test on an empty result, because the next lines dereference the optional.
    ASSERT_TRUE(ticks);
    // The sum is 1385. Guest 100 and guest_nice 7 stay out because the kernel already counts them
    // within user and nice; adding them would count that time twice.
    EXPECT_EQ(ticks->busy, 1000u + 50 + 300 + 10 + 20 + 5);
    // Idle and iowait join only the total: 1385 + 8000 + 200 = 9585.
    EXPECT_EQ(ticks->total, ticks->busy + 8000 + 200);
}

// One text for the parser, with the ticks it should give or nullopt where it should refuse the
// text.
struct StatCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    const char *text;
    std::optional<ProcReaders::CpuTicks> expected;
};

// Prints the name instead of the text, which keeps the raw bytes of the "Binary" row out of the
// test output.
void PrintTo(const StatCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProcStatShapes : public testing::TestWithParam<StatCase>
{ };

TEST_P(ProcStatShapes, ReadOrGiveNothing)
{
    EXPECT_EQ(ProcReaders::parseStat(GetParam().text), GetParam().expected);
}

// Four counters are the least that is accepted: 100 + 5 + 30 = 135 busy, and 800 idle makes 935. A
// fifth counter, 65 of iowait, lifts the total to 1000 and leaves busy at 135. The value in
// "TooLarge" does not fit in 64 bits, and the whole line is refused rather than cut to a maximum.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcStatShapes,
    testing::Values(StatCase{"FourCounters", "cpu 100 5 30 800\n", ProcReaders::CpuTicks{135, 935}},
                    StatCase{"FiveCountersNoNewline", "cpu 100 5 30 800 65", ProcReaders::CpuTicks{135, 1000}},
                    StatCase{"AggregateLineAfterOthers", "intr 1 2\ncpu 1 1 1 1\n", ProcReaders::CpuTicks{3, 4}},
                    StatCase{"Empty", "", std::nullopt},
                    StatCase{"OnlyPerProcessorLines", "cpu0 1 2 3 4\n", std::nullopt},
                    StatCase{"ThreeCounters", "cpu 1 2 3\n", std::nullopt},
                    StatCase{"Words", "cpu ten twenty thirty forty\n", std::nullopt},
                    StatCase{"Negative", "cpu -1 2 3 4\n", std::nullopt},
                    StatCase{"TooLarge", "cpu 99999999999999999999 2 3 4\n", std::nullopt},
                    StatCase{"Binary", "\x01\x02\xff cpu", std::nullopt}),
    [](const testing::TestParamInfo<StatCase> &param) { return std::string(param.param.name); });

TEST(ProcMeminfo, UsedIsTotalLessAvailable)
{
    // The MemFree line is a decoy: used memory is 16,000,000 - 10,000,000 = 6,000,000 kB, then
    // times 1024 for bytes.
    const auto memory = ProcReaders::parseMeminfo("MemTotal: 16000000 kB\nMemFree: 1 kB\nMemAvailable: 10000000 kB\n");
    EXPECT_EQ(memory, (ProcReaders::Memory{6'000'000.0 * 1024, 16'000'000.0 * 1024}));
    // More available than total (a confused kernel or file) is no memory in use, not negative.
    EXPECT_EQ(ProcReaders::parseMeminfo("MemTotal: 10 kB\nMemAvailable: 20 kB\n"), (ProcReaders::Memory{0, 10240}));
    // MemFree does not stand in for a missing MemAvailable; the result is nullopt, not a guess.
    EXPECT_EQ(ProcReaders::parseMeminfo("MemTotal: 10 kB\nMemFree: 5 kB\n"), std::nullopt);
    EXPECT_EQ(ProcReaders::parseMeminfo("MemTotal: lots\nMemAvailable: 5 kB\n"), std::nullopt);
    EXPECT_EQ(ProcReaders::parseMeminfo(""), std::nullopt);
}

TEST(ProcNetDev, ReadsEveryInterfaceLineAndSkipsGarbledOnes)
{
    // The first number after the colon is bytes received and the ninth is bytes sent. "eth0:123"
    // has no space after the colon and must still split there. The last three lines are dropped
    // one by one for too few numbers, a negative number and an empty name.
    const auto interfaces = ProcReaders::parseNetDev("Inter-|   Receive |  Transmit\n"
                                                     " face |bytes packets|bytes packets\n"
                                                     "    lo: 5 1 0 0 0 0 0 0 6 1 0 0 0 0 0 0\n"
                                                     "eth0:123 1 0 0 0 0 0 0 456 1 0 0 0 0 0 0\n"
                                                     "  short: 1 2 3\n"
                                                     "  neg: -1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"
                                                     ": 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n");
    const QList<ProcReaders::InterfaceBytes> expected{{"lo", 5, 6}, {"eth0", 123, 456}};
    EXPECT_EQ(interfaces, expected);
    // Text without the table is nullopt, which differs from a table with no usable interfaces.
    EXPECT_EQ(ProcReaders::parseNetDev("not the table\n"), std::nullopt);
}

TEST(ProcInterfaceFlags, ReadsHex)
{
    EXPECT_EQ(ProcReaders::parseInterfaceFlags("0x1003\n"), 0x1003u);
    EXPECT_EQ(ProcReaders::parseInterfaceFlags("0x9"), 0x9u);
    // The 0x prefix is required, at least one digit must follow it, and the value must fit in 32
    // bits; 0x1ffffffff needs 33.
    EXPECT_EQ(ProcReaders::parseInterfaceFlags("9"), std::nullopt);
    EXPECT_EQ(ProcReaders::parseInterfaceFlags("0x"), std::nullopt);
    EXPECT_EQ(ProcReaders::parseInterfaceFlags("0x1ffffffff"), std::nullopt);
}

TEST(ProcTree, NetworkSumsNonLoopbackInterfacesWithReadableFlags)
{
    // eth0, wlan0 and docker0; lo is loopback, vethx has no flags, bad0's line is garbled.
    EXPECT_EQ(ProcReaders::netBytes(tree("typical")), (ProcReaders::NetBytes{1'307'000, 248'000}));
    // A tree with nothing but loopback is a valid reading of zero traffic, while the next two
    // trees give no reading at all.
    EXPECT_EQ(ProcReaders::netBytes(tree("loopback_only")), (ProcReaders::NetBytes{0, 0}));
    EXPECT_EQ(ProcReaders::netBytes(tree("old_kernel")), std::nullopt);
    EXPECT_EQ(ProcReaders::netBytes(tree("no_such_tree")), std::nullopt);
}

TEST(ProcTree, ReadsFilesLongerThanOneRead)
{
    // A host with hundreds of container interfaces has a /proc/net/dev of tens of kilobytes; the
    // interface at its end counts like the first.
    const QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QByteArray dev = "Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n";
    // These thousand interfaces get no flags file, so they must not count. If they did, the sums
    // below would be 2000 and 3000 instead of 1000 and 2000.
    for (int i = 0; i < 1000; ++i)
        dev += "veth" + QByteArray::number(i) + ": 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n";
    // Comes last in the file, so a reader that stops after its first chunk would miss it.
    dev += "  eth0: 1000 9 0 0 0 0 0 0 2000 7 0 0 0 0 0 0\n";
    // Guards the premise of the test: were the text made shorter, it might fit in one read and
    // prove nothing.
    ASSERT_GT(dev.size(), 32 * 1024);
    // Creates the parent directories first, since QFile does not. The file closes when the lambda
    // returns, so its bytes are on disk before netBytes reads them. A failed ASSERT leaves only
    // the lambda, and the test itself goes on.
    const auto write = [&root](const QString &name, const QByteArray &bytes) {
        ASSERT_TRUE(QDir(root.path()).mkpath(QFileInfo(name).path()));
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    write(u"proc/net/dev"_s, dev);
    write(u"sys/class/net/eth0/flags"_s, "0x1003\n");
    EXPECT_EQ(ProcReaders::netBytes(root.path()), (ProcReaders::NetBytes{1000, 2000}));
}

// --- Samples ---------------------------------------------------------------------------------

TEST(SystemSample, ReadsTheWholeTree)
{
    // The time passed in is stored unchanged in the sample, where later rate calculations find it.
    const auto sample = SystemClient::sample(t0 + 5s, tree("typical"));
    // The ticks match the counters of the first parser test, 1385 busy of 9585, and the network
    // sums match those of netBytes on this tree.
    const Counters expected{.cpuBusyTicks = 1385,
                            .cpuTotalTicks = 9585,
                            .netInBytes = 1'307'000,
                            .netOutBytes = 248'000,
                            .ramUsedBytes = 6'000'000.0 * 1024,
                            .ramTotalBytes = 16'000'000.0 * 1024,
                            .at = t0 + 5s};
    EXPECT_EQ(sample, expected);
}

TEST(SystemSample, MissingMemoryOrNetworkCountsAsZeroButMissingCpuDropsTheSample)
{
    const auto old = SystemClient::sample(t0, tree("old_kernel"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->cpuTotalTicks, 935u);
    // The same tree makes netBytes return nullopt, but sample turns that into 0, so a Counters
    // value alone cannot tell missing from zero.
    EXPECT_EQ(old->ramTotalBytes, 0);
    EXPECT_EQ(old->netInBytes, 0u);

    EXPECT_EQ(SystemClient::sample(t0, tree("garbled")), std::nullopt);
    EXPECT_EQ(SystemClient::sample(t0, tree("no_such_tree")), std::nullopt);
}

TEST(SystemSample, TwoPassesOverFixtureTreesGiveShareAndRates)
{
    const auto first = SystemClient::sample(t0, tree("typical"));
    const auto second = SystemClient::sample(t0 + 2s, tree("later"));
    ASSERT_TRUE(first && second);

    // The earlier pass is optional and the later one is not, hence the dereference of the second
    // argument only.
    const Reading reading = SystemClient::reading(first, *second);

    EXPECT_EQ(reading.cpuPercent, 25.0); // 50 of 200 ticks
    EXPECT_EQ(reading.ramPercent, 50.0);
    EXPECT_EQ(reading.netDownBytesPerSec, 1'000'000.0); // 2 MB in 2 s
    // 10,000 bytes in 2 s.
    EXPECT_EQ(reading.netUpBytesPerSec, 5'000.0);
    EXPECT_EQ(SystemClient::cellValue(SystemMetric::CpuRam, reading), (CellText{u"CPU 25%"_s, u"RAM 50%"_s}));
    EXPECT_EQ(SystemClient::cellValue(SystemMetric::Network, reading), (CellText{u"↓1.0M"_s, u"↑5K"_s}));
}

TEST(SystemSample, RunningSystemCanBeSampled)
{
    // With no root given, the live system is read, so only signs can be checked and the host has
    // to provide these kernel files.
    const auto sample = SystemClient::sample(SystemClient::Clock::now());
    ASSERT_TRUE(sample);
    EXPECT_GT(sample->cpuTotalTicks, 0u);
    EXPECT_GT(sample->ramTotalBytes, 0);
}

// --- Readings --------------------------------------------------------------------------------

TEST(SystemReading, FirstPassHasNoShareAndNoRates)
{
    const Counters now{.cpuBusyTicks = 50, .cpuTotalTicks = 200, .ramUsedBytes = 1, .ramTotalBytes = 4, .at = t0};

    const Reading reading = SystemClient::reading(std::nullopt, now);

    // Memory needs no earlier pass: 1 of 4 bytes is 25%. The share and both rates stay unset.
    EXPECT_EQ(reading, (Reading{.ramPercent = 25, .ramUsedBytes = 1}));
    // An unknown share still leaves a cell with a dash, since memory is known; the network cell
    // has nothing to show and is left out whole.
    EXPECT_EQ(SystemClient::cellValue(SystemMetric::CpuRam, reading), (CellText{u"CPU –"_s, u"RAM 25%"_s}));
    EXPECT_EQ(SystemClient::cellValue(SystemMetric::Network, reading), std::nullopt);
}

// Two passes and the reading between them. Counters left out of a row are zero, and optional
// results left out must be absent, not 0.
struct PassCase
{
    const char *name;
    Counters prev;
    Counters now;
    Reading expected;
};

void PrintTo(const PassCase &c, std::ostream *os)
{
    *os << c.name;
}

class SystemPasses : public testing::TestWithParam<PassCase>
{ };

TEST_P(SystemPasses, ComputeShareAndRates)
{
    EXPECT_EQ(SystemClient::reading(GetParam().prev, GetParam().now), GetParam().expected);
}

// Each figure is judged by itself. In "CountersReset" busy ticks and received bytes fall, so both
// results are absent, yet sent bytes still give (30 - 10) / 2 = 10. At 50 ms the rates are dropped
// but the share stays 1 of 2; at 62.5 ms they appear, 125 / 0.0625 = 2000. "NoTicksPassed" has no
// share, but its rates are a real 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemPasses,
    testing::Values(
        PassCase{"Normal",
                 {.cpuBusyTicks = 100, .cpuTotalTicks = 1000, .netInBytes = 0, .netOutBytes = 0, .at = t0},
                 {.cpuBusyTicks = 150, .cpuTotalTicks = 1200, .netInBytes = 4000, .netOutBytes = 1000, .at = t0 + 2s},
                 {.cpuPercent = 25, .netDownBytesPerSec = 2000, .netUpBytesPerSec = 500}},
        PassCase{"TooCloseTogetherForRates",
                 {.cpuBusyTicks = 0, .cpuTotalTicks = 0, .at = t0},
                 {.cpuBusyTicks = 1, .cpuTotalTicks = 2, .netInBytes = 10, .at = t0 + 50ms},
                 {.cpuPercent = 50}},
        PassCase{"JustOverTheRateThreshold",
                 {.at = t0},
                 {.netInBytes = 125, .netOutBytes = 0, .at = t0 + 62500us},
                 {.netDownBytesPerSec = 2000, .netUpBytesPerSec = 0}},
        PassCase{"ClockWentBackwards", {.at = t0 + 2s}, {.netInBytes = 10, .at = t0}, {}},
        PassCase{"NoTicksPassed",
                 {.cpuBusyTicks = 5, .cpuTotalTicks = 10, .at = t0},
                 {.cpuBusyTicks = 5, .cpuTotalTicks = 10, .at = t0 + 2s},
                 {.netDownBytesPerSec = 0, .netUpBytesPerSec = 0}},
        PassCase{"CountersReset",
                 {.cpuBusyTicks = 500, .cpuTotalTicks = 1000, .netInBytes = 9000, .netOutBytes = 10, .at = t0},
                 {.cpuBusyTicks = 10, .cpuTotalTicks = 2000, .netInBytes = 100, .netOutBytes = 30, .at = t0 + 2s},
                 {.netUpBytesPerSec = 10}},
        PassCase{"RamOverTotalIsNotClamped",
                 {.at = t0},
                 {.ramUsedBytes = 3, .ramTotalBytes = 2, .at = t0 + 2s},
                 {.ramPercent = 150, .ramUsedBytes = 3, .netDownBytesPerSec = 0, .netUpBytesPerSec = 0}},
        PassCase{"UnknownTotalMemory",
                 {.at = t0},
                 {.ramUsedBytes = 3, .ramTotalBytes = 0, .at = t0 + 2s},
                 {.ramPercent = 0, .ramUsedBytes = 3, .netDownBytesPerSec = 0, .netUpBytesPerSec = 0}}),
    [](const testing::TestParamInfo<PassCase> &param) { return std::string(param.param.name); });

TEST(SystemArithmetic, BusyShareIsClampedAndNeedsProgress)
{
    // The arguments are the earlier busy and total, then the later busy and total.
    EXPECT_EQ(SystemClient::busyPercent(0, 0, 50, 200), 25.0);
    EXPECT_EQ(SystemClient::busyPercent(0, 0, 300, 200), 100.0); // busy outran total
    // No total ticks passed here, which would mean a division by zero; in the next line busy went
    // backwards from 10 to 5.
    EXPECT_EQ(SystemClient::busyPercent(0, 100, 0, 100), std::nullopt);
    EXPECT_EQ(SystemClient::busyPercent(10, 0, 5, 100), std::nullopt);
}

TEST(SystemArithmetic, RateNeedsTimeAndAForwardCounter)
{
    EXPECT_EQ(SystemClient::ratePerSecond(0, 1000, 2), 500.0);
    EXPECT_EQ(SystemClient::ratePerSecond(0, 1000, 0.05), std::nullopt);
    EXPECT_EQ(SystemClient::ratePerSecond(1000, 0, 2), std::nullopt);
    // NaN compares false with every number, so a plain "too short" comparison would let it
    // through.
    EXPECT_EQ(SystemClient::ratePerSecond(0, 1000, std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(SystemCells, NetworkNeedsBothRates)
{
    EXPECT_EQ(SystemClient::cellValue(SystemMetric::Network, Reading{.netDownBytesPerSec = 999'999}), std::nullopt);
    // 999,999 becomes 1.0M and not 1000K, while 999.9 loses its fraction instead of rounding up to
    // 1000B.
    EXPECT_EQ(SystemClient::cellValue(SystemMetric::Network,
                                      Reading{.netDownBytesPerSec = 999'999, .netUpBytesPerSec = 999.9}),
              (CellText{u"↓1.0M"_s, u"↑999B"_s}));
    // Halves go up: 12.5 gives 13 and 99.5 gives 100.
    EXPECT_EQ(SystemClient::cellValue(SystemMetric::CpuRam, Reading{.cpuPercent = 12.5, .ramPercent = 99.5}),
              (CellText{u"CPU 13%"_s, u"RAM 100%"_s}));
}

TEST(SystemFormats, AreTheCompactFormats)
{
    EXPECT_EQ(SystemClient::formatRate(2'500'000), u"2.5M"_s);
    // Byte amounts step by 1024, as 3 × 1024³ is 3,221,225,472; rates step by 1000. With steps of
    // 1000 this would read 3.2G.
    EXPECT_EQ(SystemClient::formatBytes(3'221'225'472), u"3.0G"_s);
    EXPECT_EQ(SystemClient::formatPercent(0.4), u"0%"_s);
}

} // namespace
