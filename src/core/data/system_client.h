#pragma once

#include "core/data/cell_text.h"
#include "core/models/slot_options.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

// The machine's own load for the system slots: CPU busy share, memory in use and network
// throughput. A sample holds cumulative counters; two successive samples make a reading of
// shares and rates. Stateless: the caller keeps the previous sample.
namespace SystemClient {

using Clock = std::chrono::steady_clock;

// One raw sample of cumulative counters.
struct Counters
{
    std::uint64_t cpuBusyTicks = 0; // user + nice + system + irq + softirq + steal, all processors
    std::uint64_t cpuTotalTicks = 0; // busy + idle + iowait
    std::uint64_t netInBytes = 0; // received, summed over non-loopback interfaces
    std::uint64_t netOutBytes = 0; // sent, likewise
    double ramUsedBytes = 0;
    double ramTotalBytes = 0;
    Clock::time_point at{}; // when the sample was taken, as the caller's clock says

    friend bool operator==(const Counters &, const Counters &) = default;
};

struct Reading
{
    std::optional<double> cpuPercent{}; // 0…100; absent on the first pass or after a counter reset
    double ramPercent = 0; // not clamped
    double ramUsedBytes = 0;
    std::optional<double> netDownBytesPerSec{};
    std::optional<double> netUpBytesPerSec{};

    friend bool operator==(const Reading &, const Reading &) = default;
};

// One sample from the kernel's files under `root` ("/" on a running system), stamped `at`.
// Nothing when the processor counters cannot be read; unreadable memory or network counters
// count as 0.
std::optional<Counters> sample(Clock::time_point at, const QString &root = QStringLiteral("/"));

// The reading between the previous sample (none on the first pass) and the new one.
Reading reading(const std::optional<Counters> &prev, const Counters &now);

// The two texts of a system cell: "CPU 12%" / "RAM 48%" (an en dash while the CPU share is
// unknown), or "↓1.2M" / "↑80K". Nothing for the network until both rates are known.
std::optional<CellText> cellValue(SystemMetric metric, const Reading &reading);

// The arithmetic steps. busyPercent: Δbusy ÷ Δtotal × 100, clamped to 0…100, when the total
// grew and busy did not shrink. ratePerSecond: Δbytes ÷ seconds when more than 0.05 s passed and
// the counter did not go backwards (an interface reset gives no rate rather than a negative
// one). usedBytes: total − available, never below 0.
std::optional<double> busyPercent(std::uint64_t prevBusy, std::uint64_t prevTotal, std::uint64_t busy,
                                  std::uint64_t total);
std::optional<double> ratePerSecond(std::uint64_t prevBytes, std::uint64_t bytes, double seconds);

QString formatPercent(double value);
QString formatRate(double bytesPerSecond);
QString formatBytes(double bytes);

} // namespace SystemClient
