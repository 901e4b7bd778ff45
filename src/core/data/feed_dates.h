#pragma once

#include <QDateTime>
#include <QStringView>

// Publication dates of feed items. Feeds write them in a handful of forms; these are read by
// hand, exactly, so the result never depends on the local zone or locale:
//   "Tue, 01 Jul 2025 14:30:00 +0200"   weekday, day, month, year, time, numeric offset
//   "Tue, 01 Jul 2025 14:30:00 GMT"     the same with a named zone: GMT, UT, UTC, Z, or a US
//                                       zone (EST, EDT, CST, CDT, MST, MDT, PST, PDT)
//   "01 Jul 2025 14:30:00 +0200"        no weekday, numeric offset only
//   "2025-07-01T14:30:00Z"              ISO 8601 with "Z" or "+hh:mm", optionally with a
//   "2025-07-01T14:30:00.250+02:00"     fraction of a second (milliseconds are kept)
// Day, hour, minute and second take one or two digits, the year four; names ignore case; the
// weekday is not checked against the date. Anything else reads as the epoch.
namespace FeedDates {

// The instant in UTC, or 1970-01-01 00:00:00 UTC when the text (after trimming) is not one of
// the forms above.
QDateTime parse(QStringView text);

// The same in milliseconds since the epoch; 0 for text that is not a date.
qint64 parseMsecs(QStringView text);

QDateTime epoch();

} // namespace FeedDates
