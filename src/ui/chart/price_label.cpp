#include "ui/chart/price_label.h"

#include "core/engine/engine_format.h"
#include "core/platform/number_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace PriceLabel {

namespace {

// Beyond this magnitude whole digits no longer fit a label.
constexpr double exponentFrom = 1e15;

QString noNumber()
{
    return u"\u2014"_s;
}

// "1.00e300", "-2.50e16": three significant digits and a plain exponent.
QString withExponent(double value)
{
    int exponent = int(std::floor(std::log10(std::fabs(value))));
    double mantissa = value / std::pow(10.0, exponent);
    // Rounding to two decimals can carry into a tenth digit: 9.996e20 is 1.00e21.
    if (std::fabs(std::round(mantissa * 100) / 100) >= 10) {
        ++exponent;
        mantissa /= 10;
    }
    return NumberFormat::fixed(mantissa, 2) + u'e' + NumberFormat::integer(exponent);
}

} // namespace

QString price(double value)
{
    if (!std::isfinite(value))
        return noNumber();
    if (value >= exponentFrom)
        return withExponent(value);
    return EngineFormat::formatPrice(value);
}

QString paneValue(double value)
{
    if (!std::isfinite(value))
        return noNumber();
    const double magnitude = std::fabs(value);
    if (magnitude >= exponentFrom)
        return withExponent(value);
    if (magnitude >= 100)
        return NumberFormat::fixed(value, 0);
    if (magnitude >= 1)
        return NumberFormat::fixed(value, 1);
    return NumberFormat::fixed(value, 2);
}

} // namespace PriceLabel
