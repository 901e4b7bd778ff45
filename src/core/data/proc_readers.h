#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Readers of the kernel's load counters under a file-system root: "/" on a running system, a
// fixture tree in tests. The parsers take the file text and never fail on odd input: what
// cannot be read counts as missing.
namespace ProcReaders {

struct CpuTicks
{
    std::uint64_t busy = 0; // user + nice + system + irq + softirq + steal
    std::uint64_t total = 0; // busy + idle + iowait

    friend bool operator==(const CpuTicks &, const CpuTicks &) = default;
};

struct Memory
{
    double usedBytes = 0; // MemTotal − MemAvailable, never below 0
    double totalBytes = 0;

    friend bool operator==(const Memory &, const Memory &) = default;
};

struct InterfaceBytes
{
    QByteArray name{};
    std::uint64_t received = 0;
    std::uint64_t sent = 0;

    friend bool operator==(const InterfaceBytes &, const InterfaceBytes &) = default;
};

struct NetBytes
{
    std::uint64_t received = 0;
    std::uint64_t sent = 0;

    friend bool operator==(const NetBytes &, const NetBytes &) = default;
};

// The "cpu" line of /proc/stat, summed over all processors. Guest time is already inside user
// time, so it is not added again. Nothing without a readable "cpu" line of at least four
// counters.
std::optional<CpuTicks> parseStat(QByteArrayView text);

// MemTotal and MemAvailable of /proc/meminfo (in kB there); nothing when either is missing.
std::optional<Memory> parseMeminfo(QByteArrayView text);

// Every interface line of /proc/net/dev with its received and sent bytes; lines that cannot be
// read are left out. Nothing when the text has no interface table at all.
std::optional<QList<InterfaceBytes>> parseNetDev(QByteArrayView text);

// The value of /sys/class/net/<if>/flags ("0x1003"); nothing when unreadable.
std::optional<std::uint32_t> parseInterfaceFlags(QByteArrayView text);

inline constexpr std::uint32_t loopbackFlag = 0x8;

// The files themselves, under `root`.
std::optional<CpuTicks> cpuTicks(const QString &root);
std::optional<Memory> memory(const QString &root);
// Summed over every interface except loopback ones; an interface whose flags cannot be read
// is left out.
std::optional<NetBytes> netBytes(const QString &root);

} // namespace ProcReaders
