/*
 * Builds, compares and hashes settings held as QVariants in their stored form. The constructors
 * and fromStored() bring values to that form, and kindOf() sorts them into the few kinds that
 * equality and hashing know. Both of these recurse into dictionaries and arrays. They must change
 * together, since equal values have to give equal hashes.
 */
#include "core/prefs/any_serializable.h"

#include <cmath>
#include <cstring>

namespace Prefs {

AnySerializable::AnySerializable(bool value) : m_value(value)
{ }

// Widened because kindOf() knows only the 64-bit integer type: a plain int would count as no kind
// and equal nothing. So 5 given as int equals 5 given as qint64.
AnySerializable::AnySerializable(int value) : m_value(QVariant::fromValue(qint64(value)))
{ }

AnySerializable::AnySerializable(qint64 value) : m_value(QVariant::fromValue(value))
{ }

AnySerializable::AnySerializable(double value) : m_value(value)
{ }

AnySerializable::AnySerializable(const char16_t *text) : m_value(QString::fromUtf16(text))
{ }

AnySerializable::AnySerializable(const QString &text) : m_value(text)
{ }

AnySerializable::AnySerializable(const QVariantList &values) : m_value(Plist::normalized(values))
{ }

AnySerializable::AnySerializable(const QVariantMap &values) : m_value(Plist::normalized(values))
{ }

AnySerializable AnySerializable::fromStored(const QVariant &stored)
{
    AnySerializable result;
    result.m_value = Plist::normalized(stored);
    return result;
}

namespace {

enum class Kind { None, Bytes, Date, Boolean, Integer, Real, Text, Dictionary, Array };

// Goes by the exact type id and converts nothing; an invalid variant, which is the nil value,
// falls to None like any type not listed.
Kind kindOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return Kind::Bytes;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::LongLong:
        return Kind::Integer;
    case QMetaType::Double:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QVariantMap:
        return Kind::Dictionary;
    case QMetaType::QVariantList:
        return Kind::Array;
    default:
        return Kind::None;
    }
}

bool storedEqual(const QVariant &a, const QVariant &b)
{
    const Kind kind = kindOf(a);
    // Kinds are compared first because QVariant's own == converts between number types and would
    // find integer 1 equal to real 1.0.
    if (kind == Kind::None || kind != kindOf(b))
        return false;
    switch (kind) {
    case Kind::Real:
        return a.toDouble() == b.toDouble();
    case Kind::Dictionary: {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.size() != right.size())
            return false;
        // Keys are unique, so with equal sizes it is enough to find each left key on the right.
        // Values go through storedEqual() again to keep the kind rule at depth: {a: 1} and {a:
        // 1.0} differ.
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            const auto other = right.constFind(it.key());
            if (other == right.cend() || !storedEqual(it.value(), other.value()))
                return false;
        }
        return true;
    }
    case Kind::Array: {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (!storedEqual(left.at(i), right.at(i)))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

// The kind is not mixed in, so values of different kinds may collide, as an empty dictionary and
// an empty array do; equality tells them apart.
size_t storedHash(const QVariant &value, size_t seed)
{
    switch (kindOf(value)) {
    case Kind::Bytes:
        return ::qHash(value.toByteArray(), seed);
    case Kind::Date:
        return ::qHash(value.toDateTime(), seed);
    case Kind::Boolean:
        return ::qHash(value.toBool(), seed);
    case Kind::Integer:
        return ::qHash(value.toLongLong(), seed);
    case Kind::Real: {
        const double real = value.toDouble();
        return ::qHash(real == 0 ? 0.0 : real, seed); // -0.0 hashes as 0.0
    }
    case Kind::Text:
        return ::qHash(value.toString(), seed);
    case Kind::Dictionary: {
        const QVariantMap map = value.toMap();
        size_t hash = ::qHash(map.size(), seed);
        // The running hash is the seed of the next step, which makes the result depend on order. A
        // QVariantMap iterates in key order, so equal dictionaries hash alike however they were
        // filled.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            hash = qHashMulti(hash, it.key(), storedHash(it.value(), seed));
        return hash;
    }
    case Kind::Array: {
        const QVariantList list = value.toList();
        size_t hash = ::qHash(list.size(), seed);
        for (const QVariant &element : list)
            hash = qHashMulti(hash, storedHash(element, seed));
        return hash;
    }
    case Kind::None:
        break;
    }
    return seed;
}

} // namespace

bool operator==(const AnySerializable &a, const AnySerializable &b)
{
    return storedEqual(a.m_value, b.m_value);
}

size_t qHash(const AnySerializable &value, size_t seed)
{
    return storedHash(value.m_value, seed);
}

} // namespace Prefs
