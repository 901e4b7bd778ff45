/*
 * Gives the tests two enums and a struct, each with the specialisations the preferences code looks
 * up to turn it into a stored value and back. The enums map each enumerator to a raw string, and
 * Shade also sets the flag that prefers the bare raw value. Channel is coded by hand, field by
 * field, and its decode takes a complete record or nothing.
 */
#pragma once

// Small value types of the tests' own, standing in for the program's records and enums.
#include "core/prefs/json_codec.h"
#include "core/prefs/raw_enum.h"

#include <QJsonObject>

enum class Flank { Left, Right, Centre };
template<>
struct Prefs::RawValues<Flank>
{
    static constexpr std::array values{std::pair{Flank::Left, u"left"}, std::pair{Flank::Right, u"right"},
                                       std::pair{Flank::Centre, u"centre"}};
};

// Stored as its bare raw value.
enum class Shade { Light, Dark };
template<>
struct Prefs::RawValues<Shade>
{
    static constexpr std::array values{std::pair{Shade::Light, u"light"}, std::pair{Shade::Dark, u"dark"}};
};
template<>
inline constexpr bool Prefs::preferRawRepresentable<Shade> = true;

struct Channel
{
    QString name;
    QString url;
    bool isBreakingSource = false;
    double weight = 1;
    friend bool operator==(const Channel &, const Channel &) = default;
};

template<>
struct Prefs::JsonCoding<Channel>
{
    static QJsonValue encode(const Channel &channel, JsonEncoder &encoder)
    {
        return QJsonObject{{u"name"_qs, channel.name},
                           {u"url"_qs, channel.url},
                           {u"isBreakingSource"_qs, channel.isBreakingSource},
                           {u"weight"_qs, encoder.number(channel.weight)}};
    }
    static std::optional<Channel> decode(const QJsonValue &json)
    {
        const QJsonObject object = json.toObject();
        const auto name = JsonCoding<QString>::decode(object.value(u"name"_qs));
        const auto url = JsonCoding<QString>::decode(object.value(u"url"_qs));
        const auto breaking = JsonCoding<bool>::decode(object.value(u"isBreakingSource"_qs));
        const auto weight = JsonCoding<double>::decode(object.value(u"weight"_qs));
        // toObject() gives an empty object for any other kind of JSON, so the lookups above do no
        // harm and isObject() is tested only here. One field that does not decode refuses the
        // whole record; the defaults of Channel, such as weight 1, are not filled in.
        if (!json.isObject() || !name || !url || !breaking || !weight)
            return std::nullopt;
        return Channel{*name, *url, *breaking, *weight};
    }
};
