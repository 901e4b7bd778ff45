#pragma once

#include "core/data/news_item.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the items of one RSS 2.0 or Atom document: the "item" or "entry" elements with their
// first non-empty title, link and date. One parser serves one document of one channel.
//
// Feeds from the open web are messy, so the reader is forgiving where it costs nothing and
// bounded everywhere: element names are compared by their local part (after the last ":"),
// so an undeclared prefix such as "dc:" is no error; external entities are never resolved,
// and Qt's entity-expansion limit stops an exponential entity document. When the document
// turns out malformed or ends early, the items completed before the fault are kept.
class FeedXMLParser
{
public:
    // source and feedURL are copied into every item. Parsing stops at the end of the item
    // that brings the count to cap; a cap of 0 or less stops after the first item.
    FeedXMLParser(QString source, int cap, QString feedURL);

    // The items in document order. An item without a title is dropped and does not count
    // toward the cap. Links are kept as written (not resolved); dates are read by FeedDates.
    QList<NewsItem> parse(const QByteArray &document) const;

private:
    QString m_source;
    int m_cap;
    QString m_feedURL;
};
