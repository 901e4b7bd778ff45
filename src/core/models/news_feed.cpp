/*
 * Supplies the built-in channel list and converts a NewsFeed to and from JSON. Decoding is strict
 * about types: a value that doesn't fit yields nothing instead of a half-filled channel.
 */
#include "core/models/news_feed.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

const QList<NewsFeed> &DEFAULT_NEWS_FEEDS()
{
    // Built on the first call and shared by later ones, so callers get a reference to one list.
    // The entries leave out isBreakingSource, which therefore stays false.
    static const QList<NewsFeed> feeds{
        {u"Reuters"_s,
         u"https://news.google.com/rss/search?q=when:1d+source:Reuters+business&hl=en-US&gl=US&ceid=US:en"_s},
        {u"BBC Business"_s, u"https://feeds.bbci.co.uk/news/business/rss.xml"_s},
        {u"BBC World"_s, u"https://feeds.bbci.co.uk/news/world/rss.xml"_s},
        {u"MarketWatch"_s, u"https://feeds.content.dowjones.io/public/rss/mw_topstories"_s},
        {u"CNBC"_s, u"https://search.cnbc.com/rs/search/combinedcms/view.xml?partnerId=wrss01&id=100003114"_s},
        {u"WSJ Markets"_s, u"https://feeds.a.dj.com/rss/RSSMarketsMain.xml"_s},
        {u"NYT Business"_s, u"https://rss.nytimes.com/services/xml/rss/nyt/Business.xml"_s},
        {u"Guardian Business"_s, u"https://www.theguardian.com/business/rss"_s},
        {u"CoinDesk"_s, u"https://www.coindesk.com/arc/outboundfeeds/rss/"_s},
    };
    return feeds;
}

QJsonValue Prefs::JsonCoding<NewsFeed>::encode(const NewsFeed &feed, JsonEncoder &)
{
    return QJsonObject{{u"name"_s, feed.name}, {u"url"_s, feed.url}, {u"isBreakingSource"_s, feed.isBreakingSource}};
}

std::optional<NewsFeed> Prefs::JsonCoding<NewsFeed>::decode(const QJsonValue &json)
{
    // toObject() on another JSON type gives an empty object, so the type is checked first.
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue name = object.value("name"_L1);
    const QJsonValue url = object.value("url"_L1);
    const QJsonValue breaking = object.value("isBreakingSource"_L1);
    // toString() would turn a number into empty text without notice; the type test rejects it
    // instead.
    if (!name.isString() || !url.isString())
        return std::nullopt;
    // A flag of the wrong type, such as the text "true", rejects the whole channel, while a
    // missing or null one passes and becomes false below.
    if (!breaking.isUndefined() && !breaking.isNull() && !breaking.isBool())
        return std::nullopt;
    return NewsFeed{name.toString(), url.toString(), breaking.toBool(false)};
}
