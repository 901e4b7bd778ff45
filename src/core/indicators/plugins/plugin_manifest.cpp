/*
 * Converts plug-in manifests from and to JSON and hashes them. decode() reads members through
 * small helpers that tell an absent member from a wrong one, and a single bad member, even inside
 * one parameter, rejects the whole manifest. encode() writes the same keys back. The qHash
 * overloads feed each result in as the next seed, over the fields that the defaulted equality
 * compares, so equal manifests hash alike.
 */
#include "core/indicators/plugins/plugin_manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A member that may be absent or null: nothing; present with the wrong type: failure.
template<class T>
struct Optional
{
    // Starts true so that a plain {} means absent and acceptable. Callers must test `ok` as well
    // as `value`: an empty `value` alone does not tell an absent member from a wrong one.
    bool ok = true;
    std::optional<T> value;
};

Optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString() || !value.toString().isValidUtf16())
        return {false, {}};
    return {true, value.toString()};
}

Optional<double> optionalNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return {false, {}};
    return {true, value.toDouble()};
}

std::optional<QString> requiredString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // A missing key reads as undefined, which is not a string, so it fails here too. An empty
    // string passes.
    if (!value.isString() || !value.toString().isValidUtf16())
        return std::nullopt;
    return value.toString();
}

std::optional<PluginManifest::Param> decodeParam(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto key = requiredString(object, "key"_L1);
    const auto label = optionalString(object, "label"_L1);
    const auto min = optionalNumber(object, "min"_L1);
    const auto max = optionalNumber(object, "max"_L1);
    const auto step = optionalNumber(object, "step"_L1);
    const auto defaultValue = optionalNumber(object, "default"_L1);
    if (!key || !label.ok || !min.ok || !max.ok || !step.ok || !defaultValue.ok)
        return std::nullopt;
    return PluginManifest::Param{*key, label.value, min.value, max.value, step.value, defaultValue.value};
}

} // namespace

QString PluginManifest::entryName() const
{
    // Only an absent entry takes the default; one declared as an empty string is returned as it
    // is.
    return entry.value_or(u"indicator.js"_s);
}

std::optional<PluginManifest> PluginManifest::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A top-level array is valid JSON as well, so parsing without an error is not enough.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const auto id = requiredString(object, "id"_L1);
    const auto name = requiredString(object, "name"_L1);
    const auto kind = requiredString(object, "kind"_L1);
    const auto entry = optionalString(object, "entry"_L1);
    if (!id || !name || !kind || !entry.ok)
        return std::nullopt;

    // The kind is stored unchecked; PluginIndicator::kind() deals with names it does not know.
    PluginManifest manifest{*id, *name, *kind, entry.value, std::nullopt};
    const QJsonValue params = object.value("params"_L1);
    // An empty array gives a list with no elements, while an absent or null member leaves `params`
    // unset. The two compare unequal and encode differently.
    if (params.isArray()) {
        QList<Param> decoded;
        for (const QJsonValue &element : params.toArray()) {
            auto param = decodeParam(element);
            if (!param)
                return std::nullopt;
            decoded.append(std::move(*param));
        }
        manifest.params = std::move(decoded);
    } else if (!params.isUndefined() && !params.isNull()) {
        return std::nullopt;
    }
    return manifest;
}

QByteArray PluginManifest::encode() const
{
    QJsonObject object{{u"id"_s, id}, {u"name"_s, name}, {u"kind"_s, kind}};
    // Tests whether a value is held, not what it is, so an empty entry, or a minimum of 0 further
    // down, is still written.
    if (entry)
        object.insert(u"entry"_s, *entry);
    if (params) {
        QJsonArray list;
        for (const Param &param : *params) {
            QJsonObject encoded{{u"key"_s, param.key}};
            if (param.label)
                encoded.insert(u"label"_s, *param.label);
            if (param.min)
                encoded.insert(u"min"_s, *param.min);
            if (param.max)
                encoded.insert(u"max"_s, *param.max);
            if (param.step)
                encoded.insert(u"step"_s, *param.step);
            if (param.defaultValue)
                encoded.insert(u"default"_s, *param.defaultValue);
            list.append(encoded);
        }
        object.insert(u"params"_s, list);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {

template<class T>
size_t hashOptional(size_t seed, const std::optional<T> &value)
{
    // The flag goes in along with the value, so that a missing minimum and a minimum of 0 feed the
    // hash differently.
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace

size_t qHash(const PluginManifest::Param &param, size_t seed)
{
    seed = qHash(param.key, seed);
    seed = hashOptional(seed, param.label);
    seed = hashOptional(seed, param.min);
    seed = hashOptional(seed, param.max);
    seed = hashOptional(seed, param.step);
    return hashOptional(seed, param.defaultValue);
}

size_t qHash(const PluginManifest &manifest, size_t seed)
{
    seed = qHashMulti(seed, manifest.id, manifest.name, manifest.kind);
    seed = hashOptional(seed, manifest.entry);
    if (!manifest.params)
        return qHash(false, seed);
    seed = qHash(true, seed);
    // Order counts here as it does in list equality: the same parameters in another order make a
    // different manifest.
    for (const PluginManifest::Param &param : *manifest.params)
        seed = qHash(param, seed);
    return seed;
}
