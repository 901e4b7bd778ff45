#include "core/prefs/json_codec.h"

#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace Prefs {

QJsonValue JsonEncoder::number(double value)
{
    if (!std::isfinite(value)) {
        fail(u"Unable to encode a non-finite number (nan or infinity) as JSON."_s);
        return QJsonValue(0);
    }
    return value;
}

void JsonEncoder::fail(const QString &message)
{
    if (!m_error)
        m_error = message;
}

namespace Json {

QString toText(const QJsonValue &value)
{
    // QJsonDocument only writes arrays and objects: wrap the value and strip the brackets.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Qt escapes control characters and unpaired surrogates but writes U+FFFE and U+FFFF as
    // they are, and a settings file cannot hold those two: escape them as well, so that any
    // text read from a reply or a stored value can be written again. Their UTF-8 bytes occur
    // nowhere else.
    wrapped.replace("\xef\xbf\xbe", "\\ufffe").replace("\xef\xbf\xbf", "\\uffff");
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

std::optional<QJsonValue> fromUtf8(const QByteArray &bytes)
{
    // QJsonDocument rejects top-level fragments such as "news": parse them inside an array.
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson('[' + bytes + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    if (array.size() != 1)
        return std::nullopt;
    return array.first();
}

std::optional<QJsonValue> fromText(const QString &text)
{
    return fromUtf8(text.toUtf8());
}

void reportEncodingError(const QString &message)
{
    std::fputs(message.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::optional<double> toReal(const QJsonValue &json)
{
    if (!json.isDouble())
        return std::nullopt;
    return json.toDouble();
}

std::optional<qint64> toInteger(const QJsonValue &json)
{
    if (!json.isDouble())
        return std::nullopt;
    // Qt keeps integers written without a fraction exactly; toInteger() is only lossless then.
    const QVariant variant = json.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double value = json.toDouble();
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    if (value < -9223372036854775808.0 || value >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(value);
}

} // namespace Json

std::optional<QByteArray> JsonCoding<QByteArray>::decode(const QJsonValue &json)
{
    if (!json.isString())
        return std::nullopt;
    const auto result =
        QByteArray::fromBase64Encoding(json.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QJsonValue JsonCoding<QDateTime>::encode(const QDateTime &value, JsonEncoder &encoder)
{
    if (!value.isValid()) {
        encoder.fail(u"Unable to encode an invalid date as JSON."_s);
        return QJsonValue(0);
    }
    const double seconds = static_cast<double>(value.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffsetSeconds;
    return encoder.number(seconds);
}

std::optional<QDateTime> JsonCoding<QDateTime>::decode(const QJsonValue &json)
{
    const auto seconds = Json::toReal(json);
    if (!seconds)
        return std::nullopt;
    const double msecs = std::round((*seconds + referenceDateOffsetSeconds) * 1000.0);
    if (std::fabs(msecs) > 8.64e18)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::UTC);
}

} // namespace Prefs
