#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// The text-level rules for adding a news channel from what the user typed: normalise the
// address, tell whether a downloaded body already is a feed, find the feed links an HTML page
// advertises, and derive a display name. Pure and synchronous: the caller downloads the page.
namespace FeedDiscovery {

// The typed text as an http or https URL whose host contains a dot, or nothing. A bare site
// name ("example.com/news") gets "https://"; "feed://" becomes "https://".
std::optional<QUrl> normalise(const QString &text);

// A downloaded page or feed as text, decoded as the feed reader decodes a feed: UTF-16 or
// UTF-32 told by a byte order mark or by how the first "<" is written, else UTF-8, with invalid
// bytes as U+FFFD (the markup searched for is plain ASCII in every encoding that is no wide one).
QString pageText(const QByteArray &body);

// Whether a body is an RSS, Atom, RDF or JSON Feed document, judged by its first 1,000
// characters.
bool looksLikeFeed(QStringView body);

// The alternate feed links of a page ("rel" containing "alternate" or "feed"), resolved against
// the page's first "<base href>" (itself resolved against base, the page's address, and used
// only when that gives an http or https address) or else the page's address, without
// duplicates, best first: RSS, then Atom, then JSON Feed, then other JSON, each group in
// document order. Only http and https addresses are returned. Here and for the title, markup
// inside comments and in the text of script and style elements is no part of the page.
QList<QUrl> feedURLs(QStringView html, const QUrl &base);

// The text of the page's first title element, entity-decoded and on one line, without control
// characters; nothing when there is none or it is blank.
std::optional<QString> pageTitle(QStringView html);

// A short display name for a channel: the piece of the page title that names the site, else
// the name from the host (spelled as in `typed`, see below).
QString siteName(const std::optional<QString> &title, const QUrl &url, QStringView typed = {});

// The first label of the host after a leading "www.", with its first letter upper-cased
// ("https://www.reuters.com" gives "Reuters"); "News" without a host. A URL's host is always
// lower case, so when `typed`, the address as the user wrote it, names the same label, its
// spelling is kept: "TheGuardian.com" gives "TheGuardian".
QString nameFromHost(const QUrl &url, QStringView typed = {});

// Exposed for tests: the "<link" tags of a document in order (outside comments, scripts and
// styles); the attributes of one tag (names lower-cased, values decoded by decodeReferences()
// as a browser decodes them, so that an address keeps what its page escaped: "&amp;amp;" gives
// "&amp;"; the last of a name winning); a text with its character references decoded in one
// pass (named ones of HtmlEntities, decimal and hexadecimal; a no-break space as a plain space;
// anything that is no complete reference kept as written); and a title's text decoded the same
// way after "&amp;" in any letter case, so that a doubly escaped character ends plain.
QList<QStringView> linkTags(QStringView html);
QHash<QString, QString> attributes(QStringView tag);
QString decodeReferences(QStringView text);
QString decodeEntities(QString text);

} // namespace FeedDiscovery
