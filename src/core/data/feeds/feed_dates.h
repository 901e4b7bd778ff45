#pragma once

#include <QDateTime>
#include <QStringView>

// Publication dates of feed items, in the forms feeds write them. They are read by hand, so
// the result never depends on the local zone or locale:
//   RFC 822 and its successors: "[Weekday[,]] d Month yy[yy] H:mm[:ss] [zone] [(comment)]"
//     "Tue, 01 Jul 2025 14:30:00 +0200", "Tuesday, 1 July 25 14:30 GMT", "01 Jul 2025 14:30:00"
//     The weekday and month are abbreviated ("Sept" too) or written out, in any case; the weekday
//     is not checked against the date. A two-digit year is 2000–2049 below 50, else 1950–1999.
//     The zone is "+hhmm", "+hh:mm", GMT, UT, UTC, Z or a US zone (EST, EDT, CST, CDT, MST,
//     MDT, PST, PDT).
//   ISO 8601: "yyyy-MM-dd", alone or with "T", "t" or a space and "HH:mm[:ss[.fff…]]", and a
//     zone "Z", "z", "+hh:mm", "+hhmm" or "+hh" (milliseconds are kept)
//     "2025-07-01T14:30:00Z", "2025-07-01 14:30+0200", "2025-07-01t14:30:00.250z", "2025-07-01"
// A time without a zone, and a date alone (at midnight), are read as UTC. Anything else reads
// as the epoch.
namespace FeedDates {

// The instant in UTC, or 1970-01-01 00:00:00 UTC when the text (after trimming) is not one of
// the forms above.
QDateTime parse(QStringView text);

// The same in milliseconds since the epoch; 0 for text that is not a date.
qint64 parseMsecs(QStringView text);

QDateTime epoch();

} // namespace FeedDates
