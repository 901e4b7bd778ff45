/*
 * Converts program values to the QVariant objects kept in the defaults database, and back. The
 * Serializable trait picks a route for each type at compile time, either NativeCoding or a bridge,
 * and toSerializable() and toValue() follow it. Container bridges call these two functions again
 * for their elements, so nested types are converted level by level. A bridge whose stored form is
 * not a QVariant passes it through another round of conversion, as a URL first becomes JSON text.
 * Writing takes a single route, while reading a native type tries a direct cast and then its
 * bridge.
 */
#pragma once

#include "core/platform/uuid_text.h"
#include "core/prefs/json_codec.h"
#include "core/prefs/native_coding.h"
#include "core/prefs/raw_enum.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <concepts>
#include <optional>
#include <type_traits>

// How a value type reaches the defaults database. Natively stored types go as they are;
// every other type names a bridge, a two-way converter to a property-list form:
//
//     struct SomeBridge {
//         using Value = …;   // what the program works with
//         using Stored = …;  // a serializable type, or QVariant for a plain property-list object
//         static std::optional<Stored> serialize(const std::optional<Value> &);
//         static std::optional<Value> deserialize(const std::optional<Stored> &);
//     };
//
// Both directions pass absence through and give absence for every failure; nothing throws.
namespace Prefs {

template<class T>
struct Serializable;

// Checks only that the two trait members exist. A bridge with missing or mismatched functions
// passes here and fails to compile where a conversion is instantiated.
template<class T>
concept SerializableType = requires
{
    {
        Serializable<T>::isNativelySupportedType
        } -> std::convertible_to<bool>;
    typename Serializable<T>::Bridge;
};

// Both conversions are declared ahead of the bridges, which call them for their elements. For an
// element such as int, argument-dependent lookup would not find them later.
template<class T>
QVariant toSerializable(const T &value);
template<class T>
std::optional<T> toValue(const QVariant &object);

// Marks a type stored as a QDataStream archive (raw bytes) rather than as JSON text.
template<class T>
inline constexpr bool preferDataStream = false;

// --- Bridges --------------------------------------------------------------------------------

// A JSON text of the value (records, raw-value enums, URLs).
template<class T>
struct TopLevelCodableBridge
{
    using Value = T;
    using Stored = QString;
    static std::optional<QString> serialize(const std::optional<T> &value)
    {
        // Encoding can itself give nothing, so an empty result means either that there was no
        // value or that it could not be encoded.
        return value ? Json::encodeText(*value) : std::nullopt;
    }
    static std::optional<T> deserialize(const std::optional<QString> &text)
    {
        return text ? Json::decodeText<T>(*text) : std::nullopt;
    }
};

template<RawEnum E>
using RawRepresentableCodableBridge = TopLevelCodableBridge<E>;

// The bare raw value.
template<RawEnum E>
struct RawRepresentableBridge
{
    using Value = E;
    using Stored = QString;
    static std::optional<QString> serialize(const std::optional<E> &value)
    {
        return value ? std::optional(rawValue(*value)) : std::nullopt;
    }
    static std::optional<E> deserialize(const std::optional<QString> &raw)
    {
        // The match is exact, including case: with a raw value of "news", the text "News" gives
        // nothing.
        return raw ? fromRawValue<E>(*raw) : std::nullopt;
    }
};

// A QDataStream archive of the value; a damaged archive prints one line and gives nothing.
template<class T>
struct DataStreamBridge
{
    using Value = T;
    using Stored = QByteArray;
    static std::optional<QByteArray> serialize(const std::optional<T> &value)
    {
        if (!value)
            return std::nullopt;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The version fixes the byte layout whatever Qt the program runs on. It must equal the one
        // in deserialize(), and changing it can make archives already stored unreadable.
        stream.setVersion(QDataStream::Qt_6_4);
        stream << *value;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        return bytes;
    }
    static std::optional<T> deserialize(const std::optional<QByteArray> &bytes)
    {
        if (!bytes)
            return std::nullopt;
        QDataStream stream(*bytes);
        stream.setVersion(QDataStream::Qt_6_4);
        // The stream operator fills an existing object, so T must be default-constructible.
        T value{};
        stream >> value;
        // Bytes left over count as damage too: eight bytes read as a single qint32 leave four
        // behind, so the archive is refused although the read itself succeeded.
        if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
            Json::reportEncodingError(
                QStringLiteral("The data couldn't be read because it isn't in the correct format."));
            return std::nullopt;
        }
        return value;
    }
};

struct UrlBridge
{
    using Value = QUrl;
    using Stored = QString;
    static std::optional<QString> serialize(const std::optional<QUrl> &url);
    static std::optional<QUrl> deserialize(const std::optional<QString> &text);
};

struct UuidBridge
{
    using Value = QUuid;
    using Stored = QString;
    static std::optional<QString> serialize(const std::optional<QUuid> &uuid)
    {
        return uuid ? std::optional(UuidText::toString(*uuid)) : std::nullopt;
    }
    static std::optional<QUuid> deserialize(const std::optional<QString> &text)
    {
        return text ? UuidText::parse(*text) : std::nullopt;
    }
};

template<class W>
struct OptionalBridge
{
    using Value = std::optional<W>;
    using Stored = QVariant;
    static std::optional<QVariant> serialize(const std::optional<Value> &value)
    {
        // There are two levels of absence. toSerializable() wraps whatever it is given, so an
        // empty optional arrives as a filled outer one with an empty inner one; both must be
        // tested before the double dereference below.
        if (!value || !*value)
            return std::nullopt;
        const QVariant stored = toSerializable(**value);
        return stored.isValid() ? std::optional(stored) : std::nullopt;
    }
    static std::optional<Value> deserialize(const std::optional<QVariant> &object)
    {
        if (!object)
            return std::nullopt;
        auto value = toValue<W>(*object);
        return value ? std::optional(Value(std::move(*value))) : std::nullopt;
    }
};

template<class T>
inline constexpr bool isStdOptional = false;
template<class W>
inline constexpr bool isStdOptional<std::optional<W>> = true;

// An array of each element's stored form. An element that fails is dropped; the rest keep
// their order.
template<class E>
struct ArrayBridge
{
    using Value = QList<E>;
    using Stored = QVariant;
    static std::optional<QVariant> serialize(const std::optional<Value> &values)
    {
        if (!values)
            return std::nullopt;
        QVariantList stored;
        for (const auto &value : *values) {
            if constexpr (isStdOptional<E>) {
                if (!value) // an absent element cannot be listed: the whole array fails
                    return std::nullopt;
            }
            const QVariant element = toSerializable(value);
            // A dropped element leaves no gap: if the second of three values fails, two are stored
            // and the third moves from index 2 to index 1.
            if (element.isValid())
                stored.append(element);
        }
        // An empty list is still a value: it is stored as an empty array and not treated as
        // absent.
        return stored;
    }
    static std::optional<Value> deserialize(const std::optional<QVariant> &object)
    {
        // The type must be exactly QVariantList. A QStringList has a type id of its own and gives
        // nothing here, even though QVariant could convert it.
        if (!object || object->typeId() != QMetaType::QVariantList)
            return std::nullopt;
        Value values;
        for (const auto &element : object->toList())
            if (auto value = toValue<E>(element))
                values.append(std::move(*value));
        return values;
    }
};

// Dictionary keys as text, converted back losslessly; a key that does not convert is dropped.
template<class K>
struct KeyText;
// Text and integer keys are covered here. The primary template has no definition, so a dictionary
// with another key type does not compile until KeyText is specialised for it.
template<>
struct KeyText<QString>
{
    static QString toText(const QString &key) { return key; }
    static std::optional<QString> fromText(const QString &text) { return text; }
};
template<std::integral K>
requires(!std::same_as<K, bool>) struct KeyText<K>
{
    static QString toText(K key) { return QString::number(key); }
    static std::optional<K> fromText(const QString &text)
    {
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        // Printing the number again must reproduce the text, so "007" is refused because it prints
        // as "7". This keeps two stored keys from collapsing into one. The range test comes before
        // the cast: 300 is refused for an 8-bit key instead of wrapping to 44.
        if (!ok || !std::in_range<K>(number) || QString::number(number) != text)
            return std::nullopt;
        return static_cast<K>(number);
    }
};

template<class K, class E>
struct DictionaryBridge
{
    using Value = QMap<K, E>;
    using Stored = QVariant;
    static std::optional<QVariant> serialize(const std::optional<Value> &values)
    {
        if (!values)
            return std::nullopt;
        QVariantMap stored;
        for (auto it = values->cbegin(); it != values->cend(); ++it) {
            const QVariant element = toSerializable(it.value());
            // The stored map sorts its keys as text, so 10 comes before 9; the QMap built on
            // reading puts integer keys back in numeric order.
            if (element.isValid())
                stored.insert(KeyText<K>::toText(it.key()), element);
        }
        return stored;
    }
    static std::optional<Value> deserialize(const std::optional<QVariant> &object)
    {
        if (!object || object->typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        Value values;
        const QVariantMap map = object->toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // A key that does not convert costs only its own entry; the loop goes on with the
            // others.
            const auto key = KeyText<K>::fromText(it.key());
            if (!key)
                continue;
            if (auto value = toValue<E>(it.value()))
                values.insert(*key, std::move(*value));
        }
        return values;
    }
};

// Sets and other collections are stored as arrays.
template<class E>
struct SetBridge
{
    using Value = QSet<E>;
    using Stored = QVariant;
    static std::optional<QVariant> serialize(const std::optional<Value> &values)
    {
        if (!values)
            return std::nullopt;
        QVariantList stored;
        // QSet has no defined iteration order, so equal sets may be stored as arrays in different
        // orders. Do not compare the stored arrays to detect a change.
        for (const auto &value : *values) {
            const QVariant element = toSerializable(value);
            if (element.isValid())
                stored.append(element);
        }
        return stored;
    }
    static std::optional<Value> deserialize(const std::optional<QVariant> &object)
    {
        if (!object || object->typeId() != QMetaType::QVariantList)
            return std::nullopt;
        Value values;
        for (const auto &element : object->toList()) {
            auto value = toValue<E>(element);
            if (!value) {
                // Strictness depends on the element type: one bad element makes a set of native
                // elements unreadable, while a set of bridged elements only loses that element.
                if constexpr (Serializable<E>::isNativelySupportedType)
                    return std::nullopt; // a native array must hold only elements
                continue;
            }
            // Repeated elements merge, so the array 1, 1, 2 gives a set of two.
            values.insert(std::move(*value));
        }
        return values;
    }
};

// A pair of bounds, stored as a two-element array; the order of the bounds is not checked.
template<class B>
struct Range
{
    B lowerBound{};
    B upperBound{};
    friend bool operator==(const Range &, const Range &) = default;
};
template<class B>
struct ClosedRange
{
    B lowerBound{};
    B upperBound{};
    friend bool operator==(const ClosedRange &, const ClosedRange &) = default;
};

// Serves both range types. The stored form does not record which one it was: bounds 1 and 5 give
// the same array for Range and ClosedRange, and the type asked for decides on reading.
template<class R>
struct RangeBridge
{
    using Value = R;
    using Stored = QVariant;
    using Bound = decltype(R::lowerBound);
    static std::optional<QVariant> serialize(const std::optional<R> &range)
    {
        if (!range)
            return std::nullopt;
        const QVariant lower = toSerializable(range->lowerBound);
        const QVariant upper = toSerializable(range->upperBound);
        // Half a range is never stored: if either bound has no stored form, the whole range has
        // none.
        if (!lower.isValid() || !upper.isValid())
            return std::nullopt;
        return QVariantList{lower, upper};
    }
    static std::optional<R> deserialize(const std::optional<QVariant> &object)
    {
        if (!object || object->typeId() != QMetaType::QVariantList)
            return std::nullopt;
        const QVariantList list = object->toList();
        // Only the first two elements count, so 1, 5, 9 reads as the bounds 1 and 5.
        if (list.size() < 2)
            return std::nullopt;
        auto lower = toValue<Bound>(list.at(0));
        auto upper = toValue<Bound>(list.at(1));
        if (!lower || !upper)
            return std::nullopt;
        // Aggregate initialisation goes by position, so a range type must declare lowerBound
        // before upperBound.
        return R{std::move(*lower), std::move(*upper)};
    }
};

// --- Which bridge a type takes ----------------------------------------------------------------

template<class T>
struct DefaultSerializable
{
    static constexpr bool isNativelySupportedType = NativeCoding<T>::native;
    using Bridge = decltype([] {
        // The order decides when a type carries several marks: an enum marked for both its raw
        // value and a data stream takes the raw value. The lambda is never called; only its return
        // type is used. Native types get a bridge here too, which toValue() needs as its second
        // attempt.
        if constexpr (RawEnum<T> && preferRawRepresentable<T>)
            return RawRepresentableBridge<T>{};
        else if constexpr (preferDataStream<T>)
            return DataStreamBridge<T>{};
        else
            return TopLevelCodableBridge<T>{};
    }());
};

template<class T>
struct Serializable : DefaultSerializable<T>
{ };

template<>
struct Serializable<QUrl>
{
    static constexpr bool isNativelySupportedType = false;
    using Bridge = UrlBridge;
};
template<>
struct Serializable<QUuid>
{
    static constexpr bool isNativelySupportedType = false;
    using Bridge = UuidBridge;
};
template<class W>
struct Serializable<std::optional<W>>
{
    // An optional is native when its content is. Writing then goes through NativeCoding, and
    // OptionalBridge is left as the second attempt on reading.
    static constexpr bool isNativelySupportedType = NativeCoding<W>::native;
    using Bridge = OptionalBridge<W>;
};
template<class E>
struct Serializable<QList<E>>
{
    // With native elements the whole list is first cast in one go. If that fails, ArrayBridge goes
    // through it element by element and keeps those that convert.
    static constexpr bool isNativelySupportedType = NativeCoding<E>::native;
    using Bridge = ArrayBridge<E>;
};
template<class K, class E>
struct Serializable<QMap<K, E>>
{
    // The keys must be QString as well, since a QVariantMap has text keys; a map with integer keys
    // takes the bridge even when its elements are native.
    static constexpr bool isNativelySupportedType = std::same_as<K, QString> && NativeCoding<E>::native;
    using Bridge = DictionaryBridge<K, E>;
};
template<class E>
struct Serializable<QSet<E>>
{
    // Not native even for native elements, so a set is turned into an array by SetBridge on each
    // write.
    static constexpr bool isNativelySupportedType = false;
    using Bridge = SetBridge<E>;
};
template<class B>
struct Serializable<Range<B>>
{
    static constexpr bool isNativelySupportedType = false;
    using Bridge = RangeBridge<Range<B>>;
};
template<class B>
struct Serializable<ClosedRange<B>>
{
    static constexpr bool isNativelySupportedType = false;
    using Bridge = RangeBridge<ClosedRange<B>>;
};

// --- Conversions between a value and its stored form ---------------------------------------

// The stored form of a value; an invalid QVariant when it cannot be serialized.
template<class T>
QVariant toSerializable(const T &value)
{
    if constexpr (Serializable<T>::isNativelySupportedType) {
        return NativeCoding<T>::toPlist(value);
    } else {
        using Bridge = typename Serializable<T>::Bridge;
        using Stored = typename Bridge::Stored;
        const std::optional<Stored> stored = Bridge::serialize(std::optional<typename Bridge::Value>(value));
        if (!stored)
            return {};
        // A QVariant is the final form. Anything else goes round again: a QUrl becomes a JSON
        // QString, which is then converted as a QString. The chain must end in a native type or in
        // a bridge that stores a QVariant.
        if constexpr (std::same_as<Stored, QVariant>)
            return *stored;
        else
            return toSerializable<Stored>(*stored); // a bridge may hand over another serializable value
    }
}

// Restores a value from its stored form; nothing when it cannot be restored.
template<class T>
std::optional<T> toValue(const QVariant &object)
{
    if constexpr (Serializable<T>::isNativelySupportedType) {
        // A failed cast is not the end: control falls through to the bridge, which by default
        // tries to read the object as JSON text.
        if (auto value = NativeCoding<T>::cast(object))
            return value;
    }
    using Bridge = typename Serializable<T>::Bridge;
    using Stored = typename Bridge::Stored;
    std::optional<Stored> stored;
    if constexpr (std::same_as<Stored, QVariant>) {
        // An invalid QVariant means absence, so the bridge receives an empty optional and not an
        // invalid object.
        if (object.isValid())
            stored = object;
    } else if constexpr (!std::same_as<Stored, T>) {
        stored = toValue<Stored>(object);
    } else {
        // Here T is its own bridge's stored type, as with QString and the JSON bridge. Calling
        // toValue<Stored>() would be this same function again and would never end, so the object
        // is cast directly.
        stored = NativeCoding<Stored>::cast(object);
    }
    std::optional<typename Bridge::Value> value = Bridge::deserialize(stored);
    if (!value)
        return std::nullopt;
    if constexpr (std::same_as<typename Bridge::Value, T>)
        return value;
    else
        return T(std::move(*value));
}

// True for the "no value" of optional types, whose write is a removal.
template<class T>
bool isNil(const T &value)
{
    // A type that is not an optional can take part by offering isNil(). Other null states do not
    // count: a null QUuid gives false, since QUuid has isNull() but no isNil().
    if constexpr (isStdOptional<T>)
        return !value.has_value();
    else if constexpr (requires { value.isNil(); })
        return value.isNil();
    else
        return false;
}

} // namespace Prefs
