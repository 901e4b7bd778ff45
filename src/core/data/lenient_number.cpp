/*
 * Reads a finite double from text or from a JSON value, and gives nothing for input that does not
 * fit as a whole; fromJson() passes strings on to parse().
 */
#include "core/data/lenient_number.h"

#include <array>
#include <charconv>
#include <cmath>

namespace LenientNumber {

std::optional<double> parse(QStringView text)
{
    // Long enough for any sensible decimal; longer texts are not prices.
    std::array<char, 64> ascii{};
    // At most 63 characters pass, so the copy below stays inside the array.
    if (text.isEmpty() || text.size() >= qsizetype(ascii.size()))
        return std::nullopt;
    qsizetype start = 0;
    if (text.front() == u'+')
        start = 1; // from_chars takes "-" but not "+"
    if (start >= text.size())
        return std::nullopt;
    size_t length = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-';
        // Only ASCII gets through, so the narrowing cast loses nothing.
        if (!allowed)
            return std::nullopt;
        ascii[length++] = static_cast<char>(c);
    }
    // "+-5" leaves "-5" in the buffer, which from_chars alone would accept.
    if (ascii[0] == '+' || (start == 1 && ascii[0] == '-'))
        return std::nullopt; // a second sign
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + length, value, std::chars_format::general);
    // from_chars stops where the number ends: "1.2.3" yields 1.2 with `end` short of the length,
    // and is refused.
    if (error != std::errc() || end != ascii.data() + length || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> fromJson(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    if (value.isString())
        return parse(value.toString());
    return std::nullopt;
}

} // namespace LenientNumber
