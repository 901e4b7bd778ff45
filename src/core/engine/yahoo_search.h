#pragma once

#include "core/data/http.h"

#include <QCoro/QCoroTask>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Symbol search against the quote service, GET <quote service>/v1/finance/search, for the
// watchlist pane's search field. A failed request or an unreadable reply gives no matches,
// never an error.
namespace YahooSearch {

// One instrument the service found.
struct YahooMatch
{
    QString symbol{}; // the service's own ticker ("AAPL", "^GSPC", "ES=F")
    QString name{}; // the short name, else the long name, else empty
    QString exchange{}; // the exchange code, or empty
    QString type{}; // the instrument type as the service names it ("EQUITY", "INDEX"), or empty

    friend bool operator==(const YahooMatch &, const YahooMatch &) = default;
};

size_t qHash(const YahooMatch &match, size_t seed = 0);

inline constexpr char userAgent[] = "Mozilla/5.0 (Macintosh) Fennerwhisk/1.0";

// The matches of a search reply in the service's order, one per symbol (the first wins).
// Quotes without a text "symbol", or whose symbol holds a character a settings file cannot
// hold, are skipped; the other texts lose such characters. A reply whose "quotes" is missing or
// is not an array of objects gives none.
QList<YahooMatch> parseYahoo(const QJsonObject &reply);

// The search request for `query` against Endpoints::current(), asking for up to 12 quotes and
// no news. Nothing when the query is empty once spaces and tabs are trimmed, or is not valid
// text.
std::optional<Http::Request> searchRequest(const QString &query);

// The matches for `query`; none without a request, on failure or for an unreadable reply.
QCoro::Task<QList<YahooMatch>> searchYahoo(QString query);

} // namespace YahooSearch
