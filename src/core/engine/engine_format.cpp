#include "core/engine/engine_format.h"

#include "core/platform/number_format.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace EngineFormat {

namespace {

// What a price or a change shows when there is no number to show.
QString noNumber()
{
    return u"\u2014"_s;
}

// A value already rounded to a whole number: as an integer where a 64-bit integer holds it,
// else in fixed notation without decimals (the same digits, without the overflow).
QString wholeNumber(double rounded)
{
    constexpr double int64Limit = 9223372036854775808.0; // 2^63
    if (rounded >= -int64Limit && rounded < int64Limit)
        return NumberFormat::integer(static_cast<std::int64_t>(rounded));
    return NumberFormat::fixed(rounded, 0);
}

} // namespace

QString formatPrice(double v)
{
    if (!std::isfinite(v))
        return noNumber();
    if (v >= 10000)
        return wholeNumber(std::round(v));
    if (v >= 1000)
        return NumberFormat::fixed(v, 1);
    if (v >= 1)
        return NumberFormat::fixed(v, 2);
    // Hundred-thousandths of a unit, clamped before the conversion so that no value can
    // overflow it: 0.999996 stays 0.99999 and a negative price reads 0.00000.
    const double units = std::clamp(std::round(v * 100000), 0.0, 99999.0);
    return u"0."_s + NumberFormat::integer(static_cast<std::int64_t>(units)).rightJustified(5, u'0');
}

QString formatPct(double v)
{
    if (!std::isfinite(v))
        return noNumber();
    const QChar sign = v >= 0 ? u'+' : u'-'; // negative zero compares equal to zero: "+0.00"
    const double magnitude = std::fabs(v);
    if (magnitude < 10)
        return sign + NumberFormat::fixed(magnitude, 2);
    if (magnitude < 100)
        return sign + NumberFormat::fixed(magnitude, 1);
    return sign + wholeNumber(std::round(magnitude));
}

QString formatPnL(double v)
{
    if (!std::isfinite(v))
        return u"+$0.00"_s;
    const QString sign = v >= 0 ? u"+$"_s : u"-$"_s;
    if (v == 0)
        return sign + u"0.00"_s;

    // Three significant digits, rounded before the unit is chosen so that 999.5 carries into
    // "1.00k".
    const double magnitude = std::fabs(v);
    const double step = std::pow(10.0, std::floor(std::log10(magnitude)) - 2);
    double rounded = step * std::round(magnitude / step);
    // At the ends of the double range the step underflows to zero or the rounding overflows;
    // such an amount is shown as it is.
    if (!std::isfinite(rounded))
        rounded = magnitude;

    double scaled = rounded;
    QString unit;
    if (rounded >= 1e9) {
        scaled = rounded / 1e9;
        unit = u"B"_s;
    } else if (rounded >= 1e6) {
        scaled = rounded / 1e6;
        unit = u"M"_s;
    } else if (rounded >= 1000) {
        scaled = rounded / 1000;
        unit = u"k"_s;
    }
    const int decimals = scaled >= 100 ? 0 : scaled >= 10 ? 1 : 2;
    return sign + NumberFormat::fixed(scaled, decimals) + unit;
}

QString newsTime(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    return QLocale::system().toString(instant.toLocalTime(), u"d MMM HH:mm"_s);
}

} // namespace EngineFormat
