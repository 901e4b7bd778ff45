#include "core/data/link_policy.h"

using namespace Qt::StringLiterals;

bool LinkPolicy::mayOpen(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    // QUrl keeps schemes in lower case.
    const QString scheme = url.scheme();
    return scheme == "http"_L1 || scheme == "https"_L1;
}

std::optional<QUrl> LinkPolicy::openable(const QString &link)
{
    // Tolerant parsing, as a browser would: a stray space or percent sign is encoded.
    const QUrl url(link);
    if (!mayOpen(url))
        return std::nullopt;
    return url;
}
