#pragma once

#include "core/prefs/raw_enum.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

// The JSON form of the program's values: records, enumerations (the JSON string of their raw
// value), numbers, text, dates (seconds since 2001-01-01 UTC) and bytes (Base64).
//
// A type takes part by specialising JsonCoding<T> with
//     static QJsonValue encode(const T &value, JsonEncoder &encoder);
//     static std::optional<T> decode(const QJsonValue &json);
// Encoding reports errors (a number that is not finite) through the encoder; decoding gives
// nothing for anything it cannot read.
namespace Prefs {

class JsonEncoder
{
public:
    QJsonValue number(double value);
    QJsonValue number(qint64 value) { return QJsonValue(value); }
    void fail(const QString &message);
    bool failed() const { return m_error.has_value(); }
    QString error() const { return m_error.value_or(QString()); }

    template<class T>
    QJsonValue encode(const T &value);

private:
    std::optional<QString> m_error;
};

template<class T>
struct JsonCoding;

template<class T>
concept JsonCodable = requires(const T &value, JsonEncoder &encoder, const QJsonValue &json)
{
    {
        JsonCoding<T>::encode(value, encoder)
        } -> std::convertible_to<QJsonValue>;
    {
        JsonCoding<T>::decode(json)
        } -> std::same_as<std::optional<T>>;
};

template<class T>
QJsonValue JsonEncoder::encode(const T &value)
{
    return JsonCoding<T>::encode(value, *this);
}

// Seconds between 1970-01-01 and 2001-01-01, the epoch of stored dates.
inline constexpr qint64 referenceDateOffsetSeconds = 978307200;

namespace Json {

// Compact JSON text of any JSON value, fragments included ("\"news\"", "5").
QString toText(const QJsonValue &value);
// Parses JSON text of any value, fragments included; nothing for invalid text or for
// more than one value.
std::optional<QJsonValue> fromText(const QString &text);
std::optional<QJsonValue> fromUtf8(const QByteArray &bytes);

// Prints an encoding error as one line on standard output, as the store has always done.
void reportEncodingError(const QString &message);

// Encodes a value into JSON text; nothing (after printing the error on standard output)
// when encoding fails.
template<class T>
std::optional<QString> encodeText(const T &value)
{
    JsonEncoder encoder;
    const QJsonValue json = encoder.encode(value);
    if (encoder.failed()) {
        reportEncodingError(encoder.error());
        return std::nullopt;
    }
    return toText(json);
}

template<class T>
std::optional<T> decodeText(const QString &text)
{
    const auto json = fromText(text);
    if (!json)
        return std::nullopt;
    return JsonCoding<T>::decode(*json);
}

// Decoding of a JSON number into a real or an integer the way a strict decoder does it:
// integers only when the number is integral and in range.
std::optional<double> toReal(const QJsonValue &json);
std::optional<qint64> toInteger(const QJsonValue &json);

} // namespace Json

template<>
struct JsonCoding<bool>
{
    static QJsonValue encode(bool value, JsonEncoder &) { return value; }
    static std::optional<bool> decode(const QJsonValue &json)
    {
        return json.isBool() ? std::optional(json.toBool()) : std::nullopt;
    }
};

template<std::integral T>
requires(!std::same_as<T, bool>) struct JsonCoding<T>
{
    static QJsonValue encode(T value, JsonEncoder &) { return QJsonValue(static_cast<qint64>(value)); }
    static std::optional<T> decode(const QJsonValue &json)
    {
        const auto number = Json::toInteger(json);
        if (!number || !std::in_range<T>(*number))
            return std::nullopt;
        return static_cast<T>(*number);
    }
};

template<std::floating_point T>
struct JsonCoding<T>
{
    static QJsonValue encode(T value, JsonEncoder &encoder) { return encoder.number(static_cast<double>(value)); }
    static std::optional<T> decode(const QJsonValue &json)
    {
        const auto number = Json::toReal(json);
        return number ? std::optional(static_cast<T>(*number)) : std::nullopt;
    }
};

template<>
struct JsonCoding<QString>
{
    static QJsonValue encode(const QString &value, JsonEncoder &) { return value; }
    static std::optional<QString> decode(const QJsonValue &json)
    {
        return json.isString() ? std::optional(json.toString()) : std::nullopt;
    }
};

template<>
struct JsonCoding<QByteArray>
{
    static QJsonValue encode(const QByteArray &value, JsonEncoder &) { return QString::fromLatin1(value.toBase64()); }
    static std::optional<QByteArray> decode(const QJsonValue &json);
};

template<>
struct JsonCoding<QDateTime>
{
    static QJsonValue encode(const QDateTime &value, JsonEncoder &encoder);
    static std::optional<QDateTime> decode(const QJsonValue &json);
};

template<RawEnum E>
struct JsonCoding<E>
{
    static QJsonValue encode(E value, JsonEncoder &) { return rawValue(value); }
    static std::optional<E> decode(const QJsonValue &json)
    {
        return json.isString() ? fromRawValue<E>(json.toString()) : std::nullopt;
    }
};

template<JsonCodable T>
struct JsonCoding<std::optional<T>>
{
    static QJsonValue encode(const std::optional<T> &value, JsonEncoder &encoder)
    {
        return value ? encoder.encode(*value) : QJsonValue(QJsonValue::Null);
    }
    static std::optional<std::optional<T>> decode(const QJsonValue &json)
    {
        if (json.isNull() || json.isUndefined())
            return std::optional<T>();
        auto value = JsonCoding<T>::decode(json);
        return value ? std::optional(std::optional<T>(std::move(*value))) : std::nullopt;
    }
};

// Arrays decode strictly: one bad element fails the whole array, as a plain decoder does.
template<JsonCodable T>
struct JsonCoding<QList<T>>
{
    static QJsonValue encode(const QList<T> &values, JsonEncoder &encoder)
    {
        QJsonArray array;
        for (const auto &value : values)
            array.append(encoder.encode(value));
        return array;
    }
    static std::optional<QList<T>> decode(const QJsonValue &json)
    {
        if (!json.isArray())
            return std::nullopt;
        QList<T> values;
        for (const auto &element : json.toArray()) {
            auto value = JsonCoding<T>::decode(element);
            if (!value)
                return std::nullopt;
            values.append(std::move(*value));
        }
        return values;
    }
};

template<JsonCodable T>
struct JsonCoding<QMap<QString, T>>
{
    static QJsonValue encode(const QMap<QString, T> &values, JsonEncoder &encoder)
    {
        QJsonObject object;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            object.insert(it.key(), encoder.encode(it.value()));
        return object;
    }
    static std::optional<QMap<QString, T>> decode(const QJsonValue &json)
    {
        if (!json.isObject())
            return std::nullopt;
        QMap<QString, T> values;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto value = JsonCoding<T>::decode(it.value());
            if (!value)
                return std::nullopt;
            values.insert(it.key(), std::move(*value));
        }
        return values;
    }
};

} // namespace Prefs
