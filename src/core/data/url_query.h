#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

// Request addresses built from a configured base and user text.
namespace UrlQuery {

// Every character of a key or value outside the unreserved set (and ",") is percent-encoded,
// so "&", "=", "#", "%" and "+" in user text arrive as data and never as query syntax. "+" in
// particular is read as a space by many servers, so it goes out as %2B.
QUrlQuery fromItems(const QList<std::pair<QString, QString>> &items);

// `base` with `path` appended to its own path ("https://h/api" + "/v1/count" gives
// "https://h/api/v1/count") and the query replaced by `query`.
QUrl address(const QUrl &base, const QString &path, const QUrlQuery &query);

} // namespace UrlQuery
