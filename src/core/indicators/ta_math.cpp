/*
 * Computes averages, deviations, relative strength and true range over plain columns of doubles.
 * The kernels start from a result of absent entries as long as the input and fill it in place from
 * the first index whose window is complete, so a window that does not fit simply leaves the
 * entries absent. ema() and emaOptional() share one loop, while the two Wilder kernels seed with a
 * plain mean and then update it bar by bar. Nothing is kept between calls.
 */
#include "core/indicators/ta_math.h"

#include <cmath>
#include <limits>
#include <vector>

namespace TAMath {

namespace {

// n absent entries, filled in place through the returned pointer.
IndicatorValues absentValues(size_t n)
{
    return IndicatorValues(static_cast<qsizetype>(n));
}

// Whether a kernel needing `needed` values (period, or period + 1) has them; false for p < 1.
bool hasWindow(qint64 period, size_t n, bool needsPrevious)
{
    if (period < 1)
        return false;
    const auto count = static_cast<qint64>(n);
    // A kernel built on changes from the previous close needs one value more: 14 values are enough
    // for sma() with period 14, but not for rsiWilder().
    return needsPrevious ? period < count : period <= count;
}

} // namespace

IndicatorValues sma(std::span<const double> values, qint64 period)
{
    const size_t n = values.size();
    IndicatorValues result = absentValues(n);
    if (!hasWindow(period, n, false))
        return result;
    const auto p = static_cast<size_t>(period);
    const auto divisor = static_cast<double>(period);
    std::optional<double> *out = result.data();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum = sum + values[i];
        // From here on the oldest value leaves the window: with period 3, i = 3 takes out
        // values[0]. The sum is never rebuilt, so rounding, or a NaN once added, carries into the
        // later entries.
        if (i >= p)
            sum = sum - values[i - p];
        if (i >= p - 1)
            out[i] = sum / divisor;
    }
    return result;
}

namespace {

// The exponential average of `values` written into `out`, which holds values.size() absent
// entries; shared by ema() and emaOptional(), which writes it into its own result.
void emaInto(std::span<const double> values, qint64 period, std::optional<double> *out)
{
    const size_t n = values.size();
    if (!hasWindow(period, n, false))
        return;
    const auto p = static_cast<size_t>(period);
    const auto pd = static_cast<double>(period);
    double sum = 0;
    for (size_t i = 0; i < p; ++i)
        sum = sum + values[i];
    double e = sum / pd;
    out[p - 1] = e;
    // With period 3 alpha is 0.5: the values 1, 2, 3, 6 seed index 2 with 2, and index 3 becomes
    // 0.5 * 2 + 0.5 * 6 = 4.
    const double alpha = 2.0 / (pd + 1.0);
    const double keep = 1.0 - alpha;
    for (size_t i = p; i < n; ++i) {
        // Rewriting this as e + alpha * (value - e) is equal on paper but can round differently,
        // and the series would no longer reproduce to the bit.
        const double carried = keep * e;
        const double added = alpha * values[i];
        e = carried + added;
        out[i] = e;
    }
}

} // namespace

IndicatorValues ema(std::span<const double> values, qint64 period)
{
    IndicatorValues result = absentValues(values.size());
    emaInto(values, period, result.data());
    return result;
}

namespace {

// The population deviation of `lanes` consecutive windows of `p` values starting at `first`,
// into out[first + p - 1 …]. Each window is summed on its own, left to right, exactly as if
// it were alone; the windows only share the loop, so the processor can overlap their
// otherwise serial additions.
template<size_t lanes>
void deviationsOf(const double *values, size_t first, size_t p, double pd, std::optional<double> *out)
{
    double sum[lanes] = {};
    for (size_t j = 0; j < p; ++j) {
        for (size_t lane = 0; lane < lanes; ++lane)
            sum[lane] = sum[lane] + values[first + lane + j];
    }
    double mean[lanes];
    for (size_t lane = 0; lane < lanes; ++lane)
        mean[lane] = sum[lane] / pd;
    double squares[lanes] = {};
    // The second pass needs the finished mean: for 2, 4, 6 the mean is 4, the squares add up to 8
    // and the result is sqrt(8 / 3), about 1.63.
    for (size_t j = 0; j < p; ++j) {
        for (size_t lane = 0; lane < lanes; ++lane) {
            const double deviation = values[first + lane + j] - mean[lane];
            squares[lane] = squares[lane] + deviation * deviation;
        }
    }
    for (size_t lane = 0; lane < lanes; ++lane)
        out[first + lane + p - 1] = std::sqrt(squares[lane] / pd);
}

} // namespace

IndicatorValues rollingStd(std::span<const double> values, qint64 period)
{
    const size_t n = values.size();
    IndicatorValues result = absentValues(n);
    if (!hasWindow(period, n, false))
        return result;
    const auto p = static_cast<size_t>(period);
    const auto pd = static_cast<double>(period);
    std::optional<double> *out = result.data();
    // Ten values with period 4 have 7 windows: one group of four, then three single ones.
    const size_t windows = n - p + 1;
    size_t first = 0;
    // Kept as an addition because windows - 4 would wrap around in size_t when there are fewer
    // than four windows.
    for (; first + 4 <= windows; first += 4)
        deviationsOf<4>(values.data(), first, p, pd, out);
    for (; first < windows; ++first)
        deviationsOf<1>(values.data(), first, p, pd, out);
    return result;
}

namespace {

// An average gain of 3 against a loss of 1 gives 100 - 100 / 4 = 75. Testing the loss first also
// makes a flat stretch read 100 instead of the NaN of 0 / 0.
double rsi(double gain, double loss)
{
    return loss != 0 ? 100.0 - 100.0 / (gain / loss + 1.0) : 100.0;
}

} // namespace

IndicatorValues rsiWilder(std::span<const double> closes, qint64 period)
{
    const size_t n = closes.size();
    IndicatorValues result = absentValues(n);
    if (!hasWindow(period, n, true))
        return result;
    const auto p = static_cast<size_t>(period);
    const auto pd = static_cast<double>(period);
    // The old average weighs period - 1 parts and the new change one: with period 14, an average
    // of 2 and a gain of 16 give (2 * 13 + 16) / 14 = 3.
    const auto kept = static_cast<double>(period - 1);
    std::optional<double> *out = result.data();
    double gainSum = 0;
    double lossSum = 0;
    for (size_t i = 1; i <= p; ++i) {
        const double change = closes[i] - closes[i - 1];
        if (change >= 0)
            gainSum = gainSum + change;
        else
            lossSum = lossSum + -change;
    }
    double avgGain = gainSum / pd;
    double avgLoss = lossSum / pd;
    out[p] = rsi(avgGain, avgLoss);
    for (size_t i = p + 1; i < n; ++i) {
        const double change = closes[i] - closes[i - 1];
        // A NaN change fails both comparisons and so enters both averages, which keeps the later
        // readings NaN rather than plausible numbers.
        const double gain = change <= 0 ? 0.0 : change;
        const double loss = change >= 0 ? 0.0 : -change;
        avgGain = (avgGain * kept + gain) / pd;
        avgLoss = (avgLoss * kept + loss) / pd;
        out[i] = rsi(avgGain, avgLoss);
    }
    return result;
}

IndicatorValues emaOptional(std::span<const std::optional<double>> values, qint64 period)
{
    const size_t n = values.size();
    IndicatorValues result = absentValues(n);
    size_t first = 0;
    while (first < n && !values[first])
        ++first;
    if (first == n)
        return result;
    std::vector<double> tail;
    tail.reserve(n - first);
    for (size_t i = first; i < n; ++i)
        tail.push_back(values[i].value_or(std::numeric_limits<double>::quiet_NaN()));
    // Writing from `first` on keeps each average at the index of its input: after two leading
    // gaps, period 3 gives its first value at index 4.
    emaInto(tail, period, result.data() + first);
    return result;
}

IndicatorValues atrWilder(std::span<const double> highs, std::span<const double> lows, std::span<const double> closes,
                          qint64 period)
{
    const size_t n = closes.size();
    IndicatorValues result = absentValues(n);
    // The loops index highs and lows by the length of closes, so a shorter column would be read
    // past its end.
    if (highs.size() != n || lows.size() != n || !hasWindow(period, n, true))
        return result;
    const auto p = static_cast<size_t>(period);
    const auto pd = static_cast<double>(period);
    const auto kept = static_cast<double>(period - 1);
    std::vector<double> trueRange(n);
    trueRange[0] = highs[0] - lows[0];
    for (size_t i = 1; i < n; ++i) {
        const double range = highs[i] - lows[i];
        const double previousClose = closes[i - 1];
        const double a = std::fabs(highs[i] - previousClose);
        const double b = std::fabs(lows[i] - previousClose);
        // The largest of the three distances wins: a high of 12 and a low of 10 after a close of
        // 15 give 2, 3 and 5, so the gap counts and the true range is 5.
        const double t = range <= a ? a : range;
        trueRange[i] = t <= b ? b : t;
    }
    std::optional<double> *out = result.data();
    double sum = 0;
    // The seed starts at bar 1, the first whose true range looks back at a previous close.
    for (size_t i = 1; i <= p; ++i)
        sum = sum + trueRange[i];
    double atr = sum / pd;
    out[p] = atr;
    for (size_t i = p + 1; i < n; ++i) {
        atr = (atr * kept + trueRange[i]) / pd;
        out[i] = atr;
    }
    return result;
}

} // namespace TAMath
