#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace Prefs {

// The raw values of a stored enumeration, in declaration order. Specialise next to the enum:
//
//     template<> struct Prefs::RawValues<SideMode> {
//         static constexpr std::array values{std::pair{SideMode::News, u"news"}, …};
//     };
template<class E>
struct RawValues;

template<class E>
concept RawEnum = std::is_enum_v<E> && requires
{
    RawValues<E>::values;
};

template<RawEnum E>
QString rawValue(E value)
{
    for (const auto &[candidate, raw] : RawValues<E>::values)
        if (candidate == value)
            return QString::fromUtf16(raw);
    return {};
}

// The case whose raw value is exactly `raw`; nothing when none matches.
template<RawEnum E>
std::optional<E> fromRawValue(QStringView raw)
{
    for (const auto &[candidate, text] : RawValues<E>::values)
        if (raw == QStringView(text))
            return candidate;
    return std::nullopt;
}

template<RawEnum E>
constexpr auto allCases()
{
    constexpr auto &values = RawValues<E>::values;
    std::array<E, values.size()> cases{};
    for (size_t i = 0; i < values.size(); ++i)
        cases[i] = values[i].first;
    return cases;
}

// Marks a raw-value enum that is stored as its bare raw value rather than as JSON text.
template<class E>
inline constexpr bool preferRawRepresentable = false;

} // namespace Prefs
