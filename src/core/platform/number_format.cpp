/*
 * Turns doubles and 64-bit integers into text with std::to_chars, which pays no heed to the
 * locale, writing into stack buffers and handing the characters to QString as Latin-1. The
 * functions that take a double first let nonFinite answer for NaN and the infinities, so the code
 * after that call deals with finite numbers. describe takes digits and exponent apart and lays
 * them out itself; the others pass on what to_chars yields.
 */
#include "core/platform/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace NumberFormat {

namespace {

// An empty optional means the value is finite and the caller must format it. The sign of a NaN is
// dropped.
std::optional<QString> nonFinite(double value)
{
    if (std::isnan(value))
        return u"nan"_s;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_s : u"inf"_s;
    return std::nullopt;
}

} // namespace

QString describe(double value)
{
    if (auto text = nonFinite(value))
        return *text;
    // Negative zero compares equal to 0, so the sign bit is what tells the two apart.
    if (value == 0)
        return std::signbit(value) ? u"-0.0"_s : u"0.0"_s;

    // Shortest round-trip digits in scientific form: "d[.ddd]e[+-]XX".
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view text(buffer.data(), result.ptr - buffer.data());
    const auto ePos = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0)))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    // std::from_chars takes a minus sign but no plus, so a '+' is stepped over: "1.5e+16" gives 16
    // and "1e-05" gives -5.
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+'), text.data() + text.size(), exponent);

    std::string out;
    if (negative)
        out.push_back('-');
    // Both limits are exclusive: 0.0001 has exponent -4 and 2^53 equals the bound, so both stay
    // decimal.
    const bool useExponent = exponent < -4 || std::fabs(value) > 9007199254740992.0; // 2^53
    if (useExponent) {
        out.push_back(digits.front());
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out.push_back('0');
        out.append(std::to_string(magnitude));
    } else if (exponent < 0) {
        out.append("0.");
        // For 0.00025 the digits are "25" and the exponent is -4, so three zeros go between the
        // point and the digits.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits);
    } else {
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        // 1500 has digits "15" and exponent 3, so four integer digits are due and two zeros fill
        // them up: "1500.0". 12.5 has "125" and exponent 1, so the point goes in after two digits.
        if (digits.size() <= intDigits) {
            out.append(digits);
            out.append(intDigits - digits.size(), '0');
            out.append(".0");
        } else {
            out.append(digits, 0, intDigits);
            out.push_back('.');
            out.append(digits, intDigits);
        }
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString shortest(double value)
{
    if (auto text = nonFinite(value))
        return *text;
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString fixed(double value, int decimals)
{
    if (auto text = nonFinite(value))
        return *text;
    // The largest doubles have 309 digits before the point in fixed notation, so the 64 characters
    // used for the shortest form would not do here.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                      std::max(0, decimals));
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString integer(std::int64_t value)
{
    // The longest result is that of the lowest value, 19 digits and a sign.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace NumberFormat
