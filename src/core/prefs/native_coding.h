/*
 * Converts C++ values to and from the QVariant forms kept in the defaults database, choosing the
 * conversion by type at compile time. toPlist() builds the stored form and cast() takes it back,
 * returning an empty optional when the stored object does not fit. Lists, maps and optionals
 * delegate to the coding of their element type, so a nested type such as a list of maps works as
 * long as the innermost type is native.
 */
#pragma once

#include "core/platform/user_defaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <concepts>
#include <optional>
#include <utility>

namespace Prefs {

// The types the defaults database holds as they are: written unchanged, read back by an
// exact cast. Every other type goes through a bridge.
template<class T>
struct NativeCoding
{
    // A list, map or optional of such a type lands here too, because the constrained
    // specialisations below require a native element.
    static constexpr bool native = false;
};

template<>
struct NativeCoding<bool>
{
    static constexpr bool native = true;
    static QVariant toPlist(bool value) { return value; }
    static std::optional<bool> cast(const QVariant &object) { return Plist::toBool(object); }
};

template<std::integral T>
requires(!std::same_as<T, bool>) struct NativeCoding<T>
{
    static constexpr bool native = true;
    static QVariant toPlist(T value) { return QVariant::fromValue(static_cast<qint64>(value)); }
    static std::optional<T> cast(const QVariant &object)
    {
        const auto number = Plist::toInteger(object);
        // A stored 300 read as an 8-bit unsigned integer is refused here; the plain cast below
        // would turn it into 44.
        if (!number || !std::in_range<T>(*number))
            return std::nullopt;
        return static_cast<T>(*number);
    }
};

template<std::floating_point T>
struct NativeCoding<T>
{
    static constexpr bool native = true;
    static QVariant toPlist(T value) { return static_cast<double>(value); }
    static std::optional<T> cast(const QVariant &object)
    {
        const auto number = Plist::toReal(object);
        return number ? std::optional(static_cast<T>(*number)) : std::nullopt;
    }
};

// Text, bytes and dates: the stored object must be of that very type.
template<class T, QMetaType::Type id>
struct ExactNativeCoding
{
    static constexpr bool native = true;
    static QVariant toPlist(const T &value) { return QVariant::fromValue(value); }
    static std::optional<T> cast(const QVariant &object)
    {
        // value() alone would convert between types, giving the text "5" for a stored number 5, so
        // the type id is compared first.
        if (object.typeId() != id)
            return std::nullopt;
        return object.value<T>();
    }
};

template<>
struct NativeCoding<QString> : ExactNativeCoding<QString, QMetaType::QString>
{ };
template<>
struct NativeCoding<QByteArray> : ExactNativeCoding<QByteArray, QMetaType::QByteArray>
{ };
template<>
struct NativeCoding<QDateTime> : ExactNativeCoding<QDateTime, QMetaType::QDateTime>
{
    // Hides the base version so that the stored date does not depend on the local time zone.
    // cast() does not convert back to local time.
    static QVariant toPlist(const QDateTime &value) { return value.toUTC(); }
};

template<class E>
requires(NativeCoding<E>::native) struct NativeCoding<QList<E>>
{
    static constexpr bool native = true;
    static QVariant toPlist(const QList<E> &values)
    {
        // Strings also go into a QVariantList, since cast() compares the type id and would refuse
        // a QStringList.
        QVariantList list;
        list.reserve(values.size());
        for (const auto &value : values)
            list.append(NativeCoding<E>::toPlist(value));
        return list;
    }
    static std::optional<QList<E>> cast(const QVariant &object)
    {
        if (object.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QList<E> values;
        for (const auto &element : object.toList()) {
            auto value = NativeCoding<E>::cast(element);
            // One bad element fails the whole list: ["a", 7] read as a list of QString gives
            // nothing, not ["a"]. An empty stored list succeeds as an empty list.
            if (!value)
                return std::nullopt;
            values.append(std::move(*value));
        }
        return values;
    }
};

template<class V>
requires(NativeCoding<V>::native) struct NativeCoding<QMap<QString, V>>
{
    static constexpr bool native = true;
    static QVariant toPlist(const QMap<QString, V> &values)
    {
        QVariantMap map;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            map.insert(it.key(), NativeCoding<V>::toPlist(it.value()));
        return map;
    }
    static std::optional<QMap<QString, V>> cast(const QVariant &object)
    {
        if (object.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        QMap<QString, V> values;
        const QVariantMap map = object.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            auto value = NativeCoding<V>::cast(it.value());
            if (!value)
                return std::nullopt;
            values.insert(it.key(), std::move(*value));
        }
        return values;
    }
};

// An optional of a native type is native; its absence is a removal, never a stored value.
template<class W>
requires(NativeCoding<W>::native) struct NativeCoding<std::optional<W>>
{
    static constexpr bool native = true;
    static QVariant toPlist(const std::optional<W> &value)
    {
        return value ? NativeCoding<W>::toPlist(*value) : QVariant();
    }
    static std::optional<std::optional<W>> cast(const QVariant &object)
    {
        auto value = NativeCoding<W>::cast(object);
        // The outer optional tells whether the object could be read, the inner one is the value; a
        // success never carries an empty inner one.
        return value ? std::optional(std::optional<W>(std::move(*value))) : std::nullopt;
    }
};

} // namespace Prefs
