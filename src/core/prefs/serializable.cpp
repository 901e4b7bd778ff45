/*
 * Stores a URL as a JSON string in fully encoded form and reads it back, giving nothing for an
 * absent, invalid or unreadable one.
 */
#include "core/prefs/serializable.h"

namespace Prefs {

std::optional<QString> UrlBridge::serialize(const std::optional<QUrl> &url)
{
    if (!url || !url->isValid())
        return std::nullopt;
    return Json::toText(url->toString(QUrl::FullyEncoded));
}

std::optional<QUrl> UrlBridge::deserialize(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const auto json = Json::fromText(*text);
    if (!json || !json->isString())
        return std::nullopt;
    // Strict parsing refuses malformed text instead of repairing it.
    const QUrl url(json->toString(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace Prefs
