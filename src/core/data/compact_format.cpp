#include "core/data/compact_format.h"

#include "core/platform/number_format.h"

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace CompactFormat {

namespace {

struct Unit
{
    double divisor;
    QString suffix;
};

// Drops trailing zeros after the point, then a bare point: "1.50" -> "1.5", "10.0" -> "10".
QString withoutTrailingZeros(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The text the scaled value would be written with; reads back as a number so the caller can
// see whether rounding carried it up to the next unit.
QString scaledCount(double value, double divisor)
{
    const double x = value / divisor;
    const int decimals = x >= 100 ? 0 : x >= 10 ? 1 : 2;
    return NumberFormat::fixed(x, decimals);
}

// Writes `value` in the first unit whose text stays below `base` once rounded; `units` runs
// from the smallest to the largest, and the largest takes whatever is left.
template<class Format, size_t N>
QString promoted(double value, const std::array<Unit, N> &units, size_t first, double base, Format format)
{
    for (size_t i = first; i < N; ++i) {
        const QString text = format(value, units[i].divisor);
        if (i + 1 == N || text.toDouble() < base)
            return text + units[i].suffix;
    }
    return {};
}

} // namespace

QString count(double value)
{
    if (!std::isfinite(value) || value < 0)
        return u"0"_s;
    const double r = std::round(value); // halves away from zero
    if (r < 1'000)
        return NumberFormat::fixed(r, 0);
    static const std::array units{Unit{1e3, u"K"_s}, Unit{1e6, u"M"_s}, Unit{1e9, u"B"_s}};
    const size_t first = r >= 1e9 ? 2 : r >= 1e6 ? 1 : 0;
    return promoted(r, units, first, 1'000,
                    [](double v, double divisor) { return withoutTrailingZeros(scaledCount(v, divisor)); });
}

QString rate(double bytesPerSecond)
{
    const double v = bytesPerSecond;
    if (!std::isfinite(v) || v < 0)
        return u"0B"_s;
    if (v < 1'000)
        return NumberFormat::fixed(std::trunc(v), 0) + u"B"_s;
    static const std::array units{Unit{1e3, u"K"_s}, Unit{1e6, u"M"_s}, Unit{1e9, u"G"_s}};
    const size_t first = v >= 1e9 ? 2 : v >= 1e6 ? 1 : 0;
    return promoted(v, units, first, 1'000, [](double x, double divisor) {
        // Kilobytes without a fraction, the larger units with one.
        return NumberFormat::fixed(x / divisor, divisor == 1e3 ? 0 : 1);
    });
}

QString bytes(double value)
{
    if (!std::isfinite(value) || value < 0)
        return u"0K"_s;
    constexpr double kib = 1024.0;
    static const std::array units{Unit{kib, u"K"_s}, Unit{kib * kib, u"M"_s}, Unit{kib * kib * kib, u"G"_s}};
    const size_t first = value >= units[2].divisor ? 2 : value >= units[1].divisor ? 1 : 0;
    return promoted(value, units, first, 1'024, [](double x, double divisor) {
        // Kilobytes and megabytes without a fraction, gigabytes with one.
        return NumberFormat::fixed(x / divisor, divisor < kib * kib * kib ? 0 : 1);
    });
}

QString percent(double value)
{
    if (!std::isfinite(value))
        return u"0%"_s;
    const double r = std::round(value) + 0.0; // + 0.0 turns -0 into 0
    return NumberFormat::fixed(r, 0) + u"%"_s;
}

} // namespace CompactFormat
