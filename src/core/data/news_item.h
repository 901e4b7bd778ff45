#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

// One headline as the feed client hands it to the engine.
struct NewsItem
{
    QString title; // trimmed, never empty
    QString source; // display name of the channel
    QString link; // the article address exactly as the item gives it; may be empty or relative
    QDateTime ts; // publication time in UTC; the epoch when the item has no readable date
    QString feedURL; // the channel's address exactly as stored

    friend bool operator==(const NewsItem &, const NewsItem &) = default;
};

inline size_t qHash(const NewsItem &item, size_t seed = 0)
{
    return qHashMulti(seed, item.title, item.source, item.link, item.ts, item.feedURL);
}
