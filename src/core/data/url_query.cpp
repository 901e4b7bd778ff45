#include "core/data/url_query.h"

using namespace Qt::StringLiterals;

namespace UrlQuery {

QUrlQuery fromItems(const QList<std::pair<QString, QString>> &items)
{
    // QUrlQuery keeps percent sequences it is given, and would turn a typed "%41" into "A",
    // so values go in already encoded.
    const auto encoded = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, ",")); };
    QUrlQuery query;
    for (const auto &[key, value] : items)
        query.addQueryItem(encoded(key), encoded(value));
    return query;
}

QUrl address(const QUrl &base, const QString &path, const QUrlQuery &query)
{
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(query);
    url.setFragment({});
    return url;
}

} // namespace UrlQuery
