#pragma once

#include "core/data/news_item.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the items of one RSS 2.0 or Atom document: the "item" or "entry" elements with their
// title, link and date. One parser serves one document of one channel.
//
// Only an item's own elements (its direct children) count, and of each the first non-empty
// value wins. The title is the element's whole text, nested elements included, reduced to one
// line of text (see TitleText: Atom "html" titles and the escaped markup of RSS titles lose
// their tags and references). The link is the first RSS link text or Atom link whose rel is
// "alternate" or absent; failing that the first link of another rel, then a permalink guid.
//
// Feeds from the open web are messy, so the reader is forgiving where it costs nothing and
// bounded everywhere: element names are compared by their local part (after the last ":"),
// so an undeclared prefix such as "dc:" is no error; HTML's named references ("&nbsp;") are
// known, and a bare "&" is a literal character; external entities are never resolved, and
// Qt's entity-expansion limit stops an exponential entity document. Where the document turns
// out malformed, the item being read is lost: the items before it are kept and reading goes
// on at the next item.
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
