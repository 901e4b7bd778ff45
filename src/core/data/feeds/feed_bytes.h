#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Byte-level passes over a feed document, before and beside the XML reader. Both know the
// sections whose text is no markup (comments, CDATA sections, processing instructions) and
// leave them alone.
namespace FeedBytes {

// The document with every "&" that starts no well-formed reference ("&name;", "&#digits;" or
// "&#xhex;" naming a character XML allows) written as "&amp;", so a reader takes it as the
// literal character: feeds write "AT&T" and "?a=1&b=2" unescaped. The same document, not a
// copy, when there is nothing to mend.
QByteArray escapeBareAmpersands(const QByteArray &document);

// Byte offsets of the start tags of "item" and "entry" elements (any prefix), in document
// order. Where the reader gave up on a malformed item, reading resumes at the next of these.
QList<qsizetype> itemStarts(const QByteArray &document);

// The text of a document in UTF-16 or UTF-32, told by its byte order mark or by how its first
// "<" is written; nothing for one in an encoding where markup is plain ASCII bytes, which the
// byte passes and the XML reader take as they stand.
std::optional<QString> wideText(const QByteArray &document);

} // namespace FeedBytes
