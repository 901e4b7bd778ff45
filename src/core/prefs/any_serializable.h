#pragma once

#include "core/prefs/serializable.h"

#include <QVariant>

// A setting of no fixed type: holds a value already in its stored form, so one key can hold
// values of mixed types. Values leave it restored to a type the caller names.
namespace Prefs {

class AnySerializable
{
public:
    // The nil value: written to a key, it removes the stored object.
    AnySerializable() = default;
    AnySerializable(std::nullptr_t) { }

    // Literal-like forms, held in their plain types.
    AnySerializable(bool value);
    AnySerializable(int value);
    AnySerializable(qint64 value);
    AnySerializable(double value);
    AnySerializable(const char16_t *text);
    AnySerializable(const QString &text);
    AnySerializable(const QVariantList &values);
    AnySerializable(const QVariantMap &values);

    // Any serializable value, held in its stored form (nil when it cannot be serialized).
    template<class T>
    requires SerializableType<T>
    static AnySerializable of(const T &value) { return fromStored(toSerializable(value)); }
    static AnySerializable fromStored(const QVariant &stored);

    bool isNil() const { return !m_value.isValid(); }
    const QVariant &stored() const { return m_value; }

    template<class T>
    std::optional<T> get() const
    {
        return toValue<T>(m_value);
    }
    template<class T>
    void set(const T &value)
    {
        *this = of(value);
    }

    // Equal when both hold the same kind of value (bytes, date, Boolean, integer, real, text,
    // dictionary, array) and the values are equal; nil equals nothing, an integer never equals
    // a real, and -0.0 equals 0.0.
    friend bool operator==(const AnySerializable &a, const AnySerializable &b);
    friend size_t qHash(const AnySerializable &value, size_t seed);

private:
    QVariant m_value;
};

size_t qHash(const AnySerializable &value, size_t seed = 0);

struct AnyBridge
{
    using Value = AnySerializable;
    using Stored = QVariant;
    static std::optional<QVariant> serialize(const std::optional<AnySerializable> &value)
    {
        if (!value || value->isNil())
            return std::nullopt;
        return value->stored();
    }
    // Unlike every other bridge, absence restores as the nil value rather than as nothing.
    static std::optional<AnySerializable> deserialize(const std::optional<QVariant> &object)
    {
        return object ? AnySerializable::fromStored(*object) : AnySerializable();
    }
};

template<>
struct Serializable<AnySerializable>
{
    static constexpr bool isNativelySupportedType = false;
    using Bridge = AnyBridge;
};

} // namespace Prefs
