/*
 * Turns kernel counters into load figures and then into cell texts. Data moves one way: sample
 * gathers counters through ProcReaders, reading compares them with an earlier sample, and
 * cellValue formats the result. Nothing is kept here between calls, so the caller has to pass the
 * earlier sample back as prev, stamped by the same clock.
 */
#include "core/data/system_client.h"

#include "core/data/compact_format.h"
#include "core/data/proc_readers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SystemClient {

std::optional<Counters> sample(Clock::time_point at, const QString &root)
{
    const auto cpu = ProcReaders::cpuTicks(root);
    if (!cpu)
        return std::nullopt;
    // Only the processor counters are essential; failed memory or network reads fall back to
    // default structs so the sample still goes through.
    const auto memory = ProcReaders::memory(root).value_or(ProcReaders::Memory{});
    const auto net = ProcReaders::netBytes(root).value_or(ProcReaders::NetBytes{});
    return Counters{
        .cpuBusyTicks = cpu->busy,
        .cpuTotalTicks = cpu->total,
        .netInBytes = net.received,
        .netOutBytes = net.sent,
        .ramUsedBytes = memory.usedBytes,
        .ramTotalBytes = memory.totalBytes,
        .at = at,
    };
}

Reading reading(const std::optional<Counters> &prev, const Counters &now)
{
    Reading result;
    // A total of 0 means memory could not be read, and the test avoids dividing by it. With 4 GB
    // used of 16 GB the result is 25.
    result.ramPercent = now.ramTotalBytes > 0 ? now.ramUsedBytes / now.ramTotalBytes * 100 : 0;
    result.ramUsedBytes = now.ramUsedBytes;
    // Memory is a level, so one sample is enough for it; everything below is a difference and
    // stays absent without prev.
    if (!prev)
        return result;
    const double seconds = std::chrono::duration<double>(now.at - prev->at).count();
    result.cpuPercent = busyPercent(prev->cpuBusyTicks, prev->cpuTotalTicks, now.cpuBusyTicks, now.cpuTotalTicks);
    result.netDownBytesPerSec = ratePerSecond(prev->netInBytes, now.netInBytes, seconds);
    result.netUpBytesPerSec = ratePerSecond(prev->netOutBytes, now.netOutBytes, seconds);
    return result;
}

std::optional<CellText> cellValue(SystemMetric metric, const Reading &reading)
{
    switch (metric) {
    case SystemMetric::CpuRam:
        return CellText{u"CPU "_s + (reading.cpuPercent ? formatPercent(*reading.cpuPercent) : u"–"_s),
                        u"RAM "_s + formatPercent(reading.ramPercent)};
    case SystemMetric::Network:
        // One missing direction blanks the whole cell, unlike the CPU text above, which shows a
        // dash.
        if (!reading.netDownBytesPerSec || !reading.netUpBytesPerSec)
            return std::nullopt;
        return CellText{u"↓"_s + formatRate(*reading.netDownBytesPerSec),
                        u"↑"_s + formatRate(*reading.netUpBytesPerSec)};
    }
    return std::nullopt;
}

std::optional<double> busyPercent(std::uint64_t prevBusy, std::uint64_t prevTotal, std::uint64_t busy,
                                  std::uint64_t total)
{
    // The counters are unsigned, so a backwards step would wrap to a huge difference, and an
    // unchanged total would divide by zero. Going from 100 of 1000 to 150 of 1200 gives 50 / 200,
    // or 25 percent.
    if (total <= prevTotal || busy < prevBusy)
        return std::nullopt;
    const double share = double(busy - prevBusy) / double(total - prevTotal) * 100;
    return std::clamp(share, 0.0, 100.0);
}

std::optional<double> ratePerSecond(std::uint64_t prevBytes, std::uint64_t bytes, double seconds)
{
    // Written as a negated test so that a NaN interval is rejected too. From 1000 to 5000 bytes in
    // 2 s gives 2000 per second.
    if (!(seconds > 0.05) || bytes < prevBytes)
        return std::nullopt;
    return double(bytes - prevBytes) / seconds;
}

QString formatPercent(double value)
{
    return CompactFormat::percent(value);
}

QString formatRate(double bytesPerSecond)
{
    return CompactFormat::rate(bytesPerSecond);
}

QString formatBytes(double bytes)
{
    return CompactFormat::bytes(bytes);
}

} // namespace SystemClient
