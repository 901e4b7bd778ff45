#pragma once

#include "core/prefs/json_codec.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

// One news channel: an RSS 2.0 or Atom address and the name its headlines are shown under.
struct NewsFeed
{
    QString name;
    QString url; // as typed or discovered; not normalised
    bool isBreakingSource = false; // every headline of the channel counts as breaking news

    // Two channels with the same address are the same channel to a list, whatever their names.
    const QString &id() const { return url; }

    friend bool operator==(const NewsFeed &, const NewsFeed &) = default;
};

inline size_t qHash(const NewsFeed &feed, size_t seed = 0)
{
    return qHashMulti(seed, feed.name, feed.url, feed.isBreakingSource);
}

// The most channels one news lane may hold.
inline constexpr int NEWS_FEEDS_HARD_CAP = 20;

// The nine channels of a new installation, in the order they are listed, fetched and reset to.
const QList<NewsFeed> &DEFAULT_NEWS_FEEDS();

// Stored as {"isBreakingSource", "name", "url"}; "isBreakingSource" may be missing or null
// (false), "name" and "url" are required texts.
template<>
struct Prefs::JsonCoding<NewsFeed>
{
    static QJsonValue encode(const NewsFeed &feed, JsonEncoder &encoder);
    static std::optional<NewsFeed> decode(const QJsonValue &json);
};
