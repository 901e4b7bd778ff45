#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// The XML property list format of the defaults database, as a pure pair of functions
// (bytes in, value out) so that it can be fuzzed.
//
// Values are the canonical property-list QVariants of user_defaults.h: bool, qint64, double,
// QString, QByteArray, QDateTime (UTC), QVariantList and QVariantMap. Reals are written as the
// shortest text that reads back as the same double ("nan", "+infinity", "-infinity" when not
// finite); dates as "yyyy-MM-ddTHH:mm:ssZ", with ".zzz" milliseconds when not whole seconds.
namespace PropertyList {

// Deepest nesting of arrays and dictionaries that is read or written.
inline constexpr int maxDepth = 256;

struct ParseResult
{
    std::optional<QVariantMap> value; // the root dictionary; absent when the bytes were rejected
    QString error; // why the bytes were rejected, for the log
    qsizetype replaced = 0; // unpaired surrogates read as U+FFFD
};

// Reads a whole XML property list whose root is a dictionary, in whatever encoding it
// declares. Rejects malformed or truncated XML, another root type, unknown elements, text where
// none belongs, bad integers, reals, dates or Base64, and nesting deeper than maxDepth. A key
// given twice keeps its last value, as on the platform. An unpaired surrogate in a key or a
// text, which UTF-7 and UTF-16 can encode though XML cannot carry it, is read as U+FFFD: what
// is read can always be written again (by serialize(), in UTF-8).
ParseResult parse(const QByteArray &bytes);

// Writes a dictionary as an XML property list. Absent when a value is not in canonical form
// or cannot be carried by XML (a text with a character XML 1.0 forbids, nesting too deep).
std::optional<QByteArray> serialize(const QVariantMap &root);

// Whether XML 1.0 can carry the text: no control characters other than tab, line feed and
// carriage return, no unpaired surrogates, no U+FFFE or U+FFFF.
bool isRepresentable(QStringView text);

// The text without the characters isRepresentable() refuses (an unpaired surrogate goes, a
// pair stays). Text from outside, or typed, passes through it before it becomes part of
// anything that is stored.
QString representable(QStringView text);

// Same type and same value, deeply; reals compare bit for bit except that every NaN equals
// every NaN (so -0.0 differs from 0.0). What "reads back with the same type" means in tests.
bool identical(const QVariant &a, const QVariant &b);

} // namespace PropertyList
