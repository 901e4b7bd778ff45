// The Plist helpers of user_defaults.h: the exact conversions between property-list values
// that every suite read and write goes through.

#include "core/platform/user_defaults.h"

#include "core/platform/property_list.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <limits>

namespace Plist {

namespace {

// Both powers of two are exact as doubles, while the largest qint64 and quint64 are not. Range
// checks therefore compare against these as exclusive upper bounds.
constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

// These three predicates sort the numeric type ids for every conversion below. A numeric type that
// none of them lists is treated as not convertible.
bool isSignedInteger(int type)
{
    return type == QMetaType::Int || type == QMetaType::Short || type == QMetaType::Char || type == QMetaType::SChar ||
        type == QMetaType::Long || type == QMetaType::LongLong;
}

bool isUnsignedInteger(int type)
{
    return type == QMetaType::UInt || type == QMetaType::UShort || type == QMetaType::UChar ||
        type == QMetaType::ULong || type == QMetaType::ULongLong;
}

bool isReal(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Converts whole numbers from -2^63 up to, but not including, 2^63: 3.0 gives 3, while 3.5, NaN
// and the infinities give nothing. The range is tested before the cast because casting a double
// that does not fit is undefined behaviour.
std::optional<qint64> realToInteger(double value)
{
    if (!std::isfinite(value) || value != std::trunc(value) || value < -twoTo63 || value >= twoTo63)
        return std::nullopt;
    return static_cast<qint64>(value);
}

// `depth` is the nesting level a container would have in the suite file, whose root is 1.
QVariant normalizedAt(const QVariant &value, int depth)
{
    // Narrows the many QVariant types down to bool, qint64, double, QString, QByteArray, UTC
    // QDateTime, QVariantList and QVariantMap, the types that the property-list writer accepts. An
    // invalid QVariant means the value cannot be stored, and a single such element rejects the
    // whole container around it.
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return QVariant(value.toBool());
    if (isSignedInteger(type))
        return QVariant(qint64(value.toLongLong()));
    if (isUnsignedInteger(type)) {
        const quint64 number = value.toULongLong();
        // Integers are stored as qint64, so an unsigned value of 2^63 or more is refused instead
        // of wrapping to a negative one.
        return number > quint64(std::numeric_limits<qint64>::max()) ? QVariant() : QVariant(qint64(number));
    }
    if (isReal(type))
        return QVariant(type == QMetaType::Float ? double(value.toFloat()) : value.toDouble());
    switch (type) {
    case QMetaType::QString:
        return PropertyList::isRepresentable(value.toString()) ? QVariant(value.toString()) : QVariant();
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime utc = value.toDateTime().toUTC();
        // The year is taken after the conversion to UTC, which can move a time near New Year into
        // another year. An invalid date counts as year 0 and fails the same range check.
        const int year = utc.isValid() ? utc.date().year() : 0;
        return year >= 1 && year <= 9999 ? QVariant(utc) : QVariant();
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        // Checked before the elements are visited, which also bounds the recursion.
        if (depth > PropertyList::maxDepth)
            return {};
        QVariantList list;
        // toList turns a QStringList into a list of string variants, so both types share this
        // path.
        const QVariantList source = value.toList();
        list.reserve(source.size());
        for (const QVariant &element : source) {
            QVariant normal = normalizedAt(element, depth + 1);
            if (!normal.isValid())
                return {};
            list.append(std::move(normal));
        }
        return QVariant(std::move(list));
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        if (depth > PropertyList::maxDepth)
            return {};
        QVariantMap map;
        const auto insert = [&](const QString &key, const QVariant &element) {
            if (!PropertyList::isRepresentable(key))
                return false;
            QVariant normal = normalizedAt(element, depth + 1);
            // An invalid element is put in as well, but the false returned next makes the caller
            // drop the whole map.
            map.insert(key, normal);
            return normal.isValid();
        };
        if (type == QMetaType::QVariantMap) {
            const QVariantMap source = value.toMap();
            for (auto it = source.cbegin(); it != source.cend(); ++it)
                if (!insert(it.key(), it.value()))
                    return {};
        } else {
            // The entries of a hash end up in a QVariantMap and so come out sorted by key.
            const QVariantHash source = value.toHash();
            for (auto it = source.cbegin(); it != source.cend(); ++it)
                if (!insert(it.key(), it.value()))
                    return {};
        }
        return QVariant(std::move(map));
    }
    default:
        return {};
    }
}

} // namespace

QVariant normalized(const QVariant &value)
{
    return normalizedAt(value, 2); // a value of a suite sits in the root dictionary
}

std::optional<bool> toBool(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool();
    std::optional<double> number; // integers and reals alike: only exactly 0 and 1 convert
    if (isReal(type))
        number = toReal(value);
    else if (auto integer = toInteger(value))
        number = double(*integer);
    // Large integers may be rounded on the way to double, but none of them rounds to 0 or 1.
    // Negative zero equals 0 and gives false; NaN equals neither and gives nothing.
    if (number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

// Converts without loss or not at all. Strings are not parsed: like other non-numeric types they
// give an empty optional, while a bool counts as 0 or 1.
std::optional<qint64> toInteger(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isSignedInteger(type))
        return value.toLongLong();
    if (isUnsignedInteger(type)) {
        const quint64 number = value.toULongLong();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (isReal(type))
        return realToInteger(type == QMetaType::Float ? double(value.toFloat()) : value.toDouble());
    return std::nullopt;
}

// Succeeds for an integer just when the double holds it exactly, which the integer branches test
// by converting there and back.
std::optional<double> toReal(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (type == QMetaType::Float)
        return double(value.toFloat());
    if (type == QMetaType::Double)
        return value.toDouble();
    if (isSignedInteger(type)) {
        const qint64 number = value.toLongLong();
        const double real = double(number);
        // 2^53 + 1 becomes 2^53 as a double, so the way back differs and the value is refused. The
        // comparison with 2^63 must come first, since casting that double to qint64 is undefined.
        if (real >= twoTo63 || static_cast<qint64>(real) != number) // only INT64_MAX rounds up to 2^63
            return std::nullopt;
        return real;
    }
    if (isUnsignedInteger(type)) {
        const quint64 number = value.toULongLong();
        const double real = double(number);
        // The same round trip for unsigned values, with 2^64 as the bound that must be ruled out
        // before the cast.
        if (real >= twoTo64 || static_cast<quint64>(real) != number)
            return std::nullopt;
        return real;
    }
    return std::nullopt;
}

} // namespace Plist
