/*
 * Turns the text the Linux kernel publishes under /proc and /sys into processor, memory and
 * network totals. The functions that take a root build a path, read the text and hand it to a
 * parser; the parsers work on views into that text and copy out what they return. Failure travels
 * upward as an empty optional. Network totals need a further read per interface, because the flags
 * that mark loopback are kept apart from the counters. No state is kept between calls.
 */
#include "core/data/proc_readers.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <charconv>

using namespace Qt::StringLiterals;

namespace ProcReaders {

namespace {

// These files are a few kilobytes; a tree with thousands of interfaces still fits.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whitespace-separated fields of one line.
QList<QByteArrayView> fields(QByteArrayView line)
{
    QList<QByteArrayView> result;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        // Trailing blanks leave i equal to start at the end of the line, so no empty field is
        // added.
        if (i > start)
            result.append(line.sliced(start, i - start));
    }
    return result;
}

QList<QByteArrayView> lines(QByteArrayView text)
{
    QList<QByteArrayView> result;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        result.append(text.sliced(start, end - start));
        // Steps over the newline; a text ending in one gives no extra empty line, while a blank
        // line in the middle gives an empty view.
        start = end + 1;
    }
    return result;
}

// The whole text must be digits: "12kB" stops early, and a sign, a blank, an "0x" prefix or a
// value beyond 64 bits is refused as well.
std::optional<std::uint64_t> unsignedNumber(QByteArrayView text, int base = 10)
{
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, base);
    if (text.isEmpty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    // Kernel files report a size of 0, so read until a read comes back empty. The files are a
    // few kilobytes, read every two seconds: a small buffer, not one of the cap's size.
    QByteArray data;
    std::array<char, 16 * 1024> chunk;
    while (data.size() < maxFileBytes) {
        // Never asks for more than the cap leaves, so a longer file is cut at 4 MiB rather than
        // refused.
        const qint64 read = file.read(chunk.data(), std::min<qint64>(qint64(chunk.size()), maxFileBytes - data.size()));
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        data.append(chunk.data(), read);
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

// `relative` must not begin with a slash: QDir::filePath returns an absolute path unchanged, and
// the root would be ignored.
QString under(const QString &root, const QString &relative)
{
    return QDir(root).filePath(relative);
}

} // namespace

std::optional<CpuTicks> parseStat(QByteArrayView text)
{
    for (QByteArrayView line : lines(text)) {
        const QList<QByteArrayView> parts = fields(line);
        // The exact comparison passes over the per-processor lines such as "cpu0".
        if (parts.isEmpty() || parts.first() != "cpu")
            continue;
        // user nice system idle iowait irq softirq steal [guest guest_nice]; older kernels
        // stop after idle or iowait.
        std::array<std::uint64_t, 8> ticks{};
        // The label is not a counter, and the cap of eight leaves out guest and guest_nice.
        // Counters an older kernel lacks stay 0.
        const qsizetype count = std::min<qsizetype>(parts.size() - 1, qsizetype(ticks.size()));
        if (count < 4)
            return std::nullopt;
        for (qsizetype i = 0; i < count; ++i) {
            const auto value = unsignedNumber(parts[i + 1]);
            if (!value)
                return std::nullopt;
            ticks[size_t(i)] = *value;
        }
        const auto [user, nice, system, idle, iowait, irq, softirq, steal] = ticks;
        // For "cpu 100 5 20 800 10 0 3 2" busy is 130 and total 940.
        const std::uint64_t busy = user + nice + system + irq + softirq + steal;
        return CpuTicks{busy, busy + idle + iowait};
    }
    return std::nullopt;
}

std::optional<Memory> parseMeminfo(QByteArrayView text)
{
    std::optional<std::uint64_t> totalKb;
    std::optional<std::uint64_t> availableKb;
    for (QByteArrayView line : lines(text)) {
        const QList<QByteArrayView> parts = fields(line);
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            totalKb = unsignedNumber(parts[1]);
        else if (parts[0] == "MemAvailable:")
            availableKb = unsignedNumber(parts[1]);
    }
    if (!totalKb || !availableKb)
        return std::nullopt;
    const double total = double(*totalKb) * 1024;
    const double available = double(*availableKb) * 1024;
    // Subtracting as double lets the result go below zero and be clamped: 1000 kB total with 1200
    // kB available gives 0, where unsigned arithmetic would wrap round.
    return Memory{std::max(0.0, total - available), total};
}

std::optional<QList<InterfaceBytes>> parseNetDev(QByteArrayView text)
{
    if (!text.contains("face |"))
        return std::nullopt; // not the interface table
    QList<InterfaceBytes> interfaces;
    for (QByteArrayView line : lines(text)) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.contains('|'))
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        // received: bytes packets errs drop fifo frame compressed multicast; then sent: bytes …
        const QList<QByteArrayView> counters = fields(line.sliced(colon + 1));
        if (name.isEmpty() || counters.size() < 9)
            continue;
        const auto received = unsignedNumber(counters[0]);
        // Eight received counters come first, so index 8 is the first sent one, the bytes.
        const auto sent = unsignedNumber(counters[8]);
        if (!received || !sent)
            continue;
        interfaces.append(InterfaceBytes{name.toByteArray(), *received, *sent});
    }
    return interfaces;
}

std::optional<std::uint32_t> parseInterfaceFlags(QByteArrayView text)
{
    QByteArrayView digits = text.trimmed();
    if (!digits.startsWith("0x"))
        return std::nullopt;
    const auto value = unsignedNumber(digits.sliced(2), 16);
    // Checked before the narrowing below, which would silently drop the high bits.
    if (!value || *value > 0xffffffffu)
        return std::nullopt;
    return std::uint32_t(*value);
}

std::optional<CpuTicks> cpuTicks(const QString &root)
{
    const auto text = readFile(under(root, u"proc/stat"_s));
    return text ? parseStat(*text) : std::nullopt;
}

std::optional<Memory> memory(const QString &root)
{
    const auto text = readFile(under(root, u"proc/meminfo"_s));
    return text ? parseMeminfo(*text) : std::nullopt;
}

std::optional<NetBytes> netBytes(const QString &root)
{
    const auto text = readFile(under(root, u"proc/net/dev"_s));
    const auto interfaces = text ? parseNetDev(*text) : std::nullopt;
    if (!interfaces)
        return std::nullopt;
    // An unreadable table gives nothing, but a table with no interface counted gives a sum of 0.
    NetBytes sum;
    for (const InterfaceBytes &entry : *interfaces) {
        // Kernel interface names never hold "/"; a name that does is not one to look up.
        if (entry.name.contains('/') || entry.name.startsWith('.'))
            continue;
        const QString name = QString::fromLocal8Bit(entry.name);
        const auto flagsText = readFile(under(root, u"sys/class/net/"_s + name + u"/flags"_s));
        const auto flags = flagsText ? parseInterfaceFlags(*flagsText) : std::nullopt;
        // An interface that vanished after the table was read is skipped too, so the sum can fall
        // between two calls. Flags 0x1003 have bit 0x8 clear and count; 0x9 has it set.
        if (!flags || (*flags & loopbackFlag))
            continue;
        sum.received += entry.received;
        sum.sent += entry.sent;
    }
    return sum;
}

} // namespace ProcReaders
