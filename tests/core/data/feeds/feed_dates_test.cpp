/*
 * Checks how the date texts found in feeds become instants in UTC. Each row of the table goes
 * through FeedDates::parse and through RSSClient::parseDate, which must agree. A text that is no
 * date gives the epoch and not an invalid QDateTime, so a caller cannot tell a failure from a real
 * date of 1970-01-01T00:00:00Z. The last test changes the time zone of the whole process while it
 * parses, to show that the result does not depend on it.
 */
#include "core/data/feeds/feed_dates.h"

#include "core/data/feeds/feed_client.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// One text and the instant it must give. UTF-16 literals let a row hold characters outside ASCII,
// such as the full-width digit near the end of the table.
struct DateCase
{
    const char16_t *text;
    const char *utc; // ISO 8601 in UTC; null when the text is no date
};

// The quotes make leading blanks and line breaks visible in the messages of rows that contain
// them.
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

// Milliseconds are read as well, which the rows with a fraction need: ".5" has to come out as 500
// ms.
QDateTime expectedOf(const DateCase &c)
{
    return c.utc ? QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODateWithMs)
                 : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

class FeedDateTest : public testing::TestWithParam<DateCase>
{ };

TEST_P(FeedDateTest, ReadsTheFormsFeedsWrite)
{
    const QDateTime parsed = FeedDates::parse(GetParam().text);
    // This compares instants only, so a result in another zone would pass; the next check asks for
    // UTC itself.
    EXPECT_EQ(parsed, expectedOf(GetParam()));
    EXPECT_EQ(parsed.timeSpec(), Qt::UTC);
    // The client's own entry point must give the same result for valid and for broken texts alike.
    EXPECT_EQ(RSSClient::parseDate(GetParam().text), parsed);
}

// An offset is subtracted to reach UTC: 14:30 at +0200 is 12:30, and 14:30 at -0930 is 00:00 on
// the next day. EST counts as -0500, so 14:30 becomes 19:30. Reading is lenient about form but
// strict about values: 29 February passes in 2024 and fails in 2025, and hour 24, minute 60,
// second 60, an offset of 24 hours and year 0000 are all refused. "Tue" and "Tuesday" are known
// but "Tues" is not, a year has two or four digits but not three, and digits outside ASCII do not
// count.
INSTANTIATE_TEST_SUITE_P(
    Table, FeedDateTest,
    testing::Values(
        // Weekday, day, month, year, time and a numeric offset.
        DateCase{u"Tue, 01 Jul 2025 14:30:00 +0200", "2025-07-01T12:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 -0930", "2025-07-02T00:00:00Z"},
        DateCase{u"Wed, 1 Jan 2025 0:05:09 +0000", "2025-01-01T00:05:09Z"},
        DateCase{u"  thu, 31 DEC 2099 23:59:59 +0000\n", "2099-12-31T23:59:59Z"},
        DateCase{u"Mon,  02  Jun 2025  08:00:00  +0100", "2025-06-02T07:00:00Z"},
        // The weekday is not checked against the date.
        DateCase{u"Fri, 01 Jul 2025 14:30:00 +0000", "2025-07-01T14:30:00Z"},
        // Named zones.
        DateCase{u"Tue, 01 Jul 2025 14:30:00 GMT", "2025-07-01T14:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 UT", "2025-07-01T14:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 utc", "2025-07-01T14:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 Z", "2025-07-01T14:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 EST", "2025-07-01T19:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 EDT", "2025-07-01T18:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 CST", "2025-07-01T20:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 CDT", "2025-07-01T19:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 MST", "2025-07-01T21:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 MDT", "2025-07-01T20:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 PST", "2025-07-01T22:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 PDT", "2025-07-01T21:30:00Z"},
        // Other zone names are not guessed at.
        DateCase{u"Tue, 01 Jul 2025 14:30:00 CEST", nullptr}, DateCase{u"Tue, 01 Jul 2025 14:30:00 GMT+2", nullptr},
        // Without the weekday.
        DateCase{u"01 Jul 2025 14:30:00 +0200", "2025-07-01T12:30:00Z"},
        DateCase{u"1 Jul 2025 14:30:00 -0000", "2025-07-01T14:30:00Z"},
        DateCase{u"01 Jul 2025 14:30:00 GMT", "2025-07-01T14:30:00Z"},
        // Without seconds.
        DateCase{u"Tue, 01 Jul 2025 14:30 GMT", "2025-07-01T14:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30 +0000", "2025-07-01T14:30:00Z"},
        // Two-digit years: 00–49 in this century, 50–99 in the last.
        DateCase{u"Tue, 01 Jul 25 14:30:00 +0000", "2025-07-01T14:30:00Z"},
        DateCase{u"Fri, 31 Dec 49 23:59:59 GMT", "2049-12-31T23:59:59Z"},
        DateCase{u"Sun, 01 Jan 50 00:00:00 GMT", "1950-01-01T00:00:00Z"},
        DateCase{u"Fri, 01 Jan 99 12:00:00 GMT", "1999-01-01T12:00:00Z"},
        // Full month and weekday names, "Sept", no comma.
        DateCase{u"Tuesday, 01 July 2025 14:30:00 +0000", "2025-07-01T14:30:00Z"},
        DateCase{u"Tue, 01 July 2025 14:30:00 +0000", "2025-07-01T14:30:00Z"},
        DateCase{u"THURSDAY, 25 SEPTEMBER 2025 08:00:00 GMT", "2025-09-25T08:00:00Z"},
        DateCase{u"Thu, 25 Sept 2025 08:00:00 GMT", "2025-09-25T08:00:00Z"},
        DateCase{u"Tue 01 Jul 2025 14:30:00 +0000", "2025-07-01T14:30:00Z"},
        // An offset with a colon; no zone (UTC); a trailing comment.
        DateCase{u"Tue, 01 Jul 2025 14:30:00 +02:00", "2025-07-01T12:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 -05:30", "2025-07-01T20:00:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00", "2025-07-01T14:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 +0000 (UTC)", "2025-07-01T14:30:00Z"},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 (Coordinated Universal Time)", "2025-07-01T14:30:00Z"},
        // ISO 8601 with a zone, with or without a fraction.
        DateCase{u"2025-07-01T14:30:00Z", "2025-07-01T14:30:00Z"},
        DateCase{u"2025-07-01T14:30:00+02:00", "2025-07-01T12:30:00Z"},
        DateCase{u"2025-07-01T00:15:00-01:30", "2025-07-01T01:45:00Z"},
        DateCase{u"2025-07-01T14:30:00.5Z", "2025-07-01T14:30:00.500Z"},
        DateCase{u"2025-07-01T14:30:00.123456789+00:00", "2025-07-01T14:30:00.123Z"},
        DateCase{u"2024-02-29T12:00:00Z", "2024-02-29T12:00:00Z"},
        DateCase{u"1969-12-31T23:59:59Z", "1969-12-31T23:59:59Z"},
        // ISO 8601 without seconds, with a space or lower case, an offset without colon or
        // minutes, no zone (UTC), a date alone (midnight UTC).
        DateCase{u"2025-07-01T14:30Z", "2025-07-01T14:30:00Z"},
        DateCase{u"2025-07-01T14:30+02:00", "2025-07-01T12:30:00Z"},
        DateCase{u"2025-07-01 14:30:00Z", "2025-07-01T14:30:00Z"},
        DateCase{u"2025-07-01t14:30:00.250z", "2025-07-01T14:30:00.250Z"},
        DateCase{u"2025-07-01T14:30:00+0200", "2025-07-01T12:30:00Z"},
        DateCase{u"2025-07-01T14:30:00-0930", "2025-07-02T00:00:00Z"},
        DateCase{u"2025-07-01T14:30:00+02", "2025-07-01T12:30:00Z"},
        DateCase{u"2025-07-01 14:30:00 +02:00", "2025-07-01T12:30:00Z"},
        DateCase{u"2025-07-01T14:30:00", "2025-07-01T14:30:00Z"}, DateCase{u"2025-07-01 14:30", "2025-07-01T14:30:00Z"},
        DateCase{u"2025-07-01", "2025-07-01T00:00:00Z"},
        // No date at all, or a broken one: the epoch.
        DateCase{u"", nullptr}, DateCase{u"   \n", nullptr}, DateCase{u"yesterday", nullptr},
        DateCase{u"2025-07-01T14:30:00.Z", nullptr}, DateCase{u"2025-07-01T1:30:00Z", nullptr},
        DateCase{u"2025-07-01T14:30:00+2", nullptr}, DateCase{u"2025-07-01T", nullptr},
        DateCase{u"2025-07-01X14:30:00Z", nullptr}, DateCase{u"2025-07", nullptr},
        DateCase{u"Tues, 01 Jul 2025 14:30:00 +0000", nullptr}, DateCase{u"Tue, 01 Jly 2025 14:30:00 +0000", nullptr},
        DateCase{u"Tue, 01 Jul 025 14:30:00 +0000", nullptr}, DateCase{u"Tue, 01 Jul 2025", nullptr},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 +0000 (UTC", nullptr},
        DateCase{u"Tue, 01 Jul 2025 14:30:00 +0000 extra", nullptr},
        DateCase{u"Tue, 31 Jun 2025 14:30:00 +0000", nullptr}, DateCase{u"2025-02-29T00:00:00Z", nullptr},
        DateCase{u"2025-13-01T00:00:00Z", nullptr}, DateCase{u"2025-07-01T24:00:00Z", nullptr},
        DateCase{u"2025-07-01T23:60:00Z", nullptr}, DateCase{u"2025-07-01T23:59:60Z", nullptr},
        DateCase{u"2025-07-01T12:00:00+24:00", nullptr}, DateCase{u"\uFF12025-07-01T12:00:00Z", nullptr},
        DateCase{u"0000-01-01T00:00:00Z", nullptr}));

// The result is an instant read from the text alone: the local zone plays no part.
TEST(FeedDates, IndependentOfTheLocalZone)
{
    // The variable belongs to the whole process, so its value is kept to be put back after the
    // parsing.
    const QByteArray saved = qgetenv("TZ");
    // Chatham is 12 hours 45 minutes ahead of UTC in July, an offset that none of the texts use.
    // If the local zone slipped into a result, the numbers below would not match.
    qputenv("TZ", "Pacific/Chatham");
    // Makes the C library read the variable again; otherwise it could go on using the zone it
    // already knows.
    tzset();
    // The three texts cover a named zone, a numeric offset and the fallback, each of which could
    // involve local time in its own way.
    const QDateTime rfc = FeedDates::parse(u"Tue, 01 Jul 2025 14:30:00 EST");
    const QDateTime iso = FeedDates::parse(u"2025-07-01T14:30:00+02:00");
    const QDateTime none = FeedDates::parse(u"nonsense");
    // All parsing is done by now. The checks below read milliseconds since the epoch and the
    // stored time spec, neither of which depends on the zone in force.
    qputenv("TZ", saved);
    tzset();
    // 1751328000 seconds is midnight UTC on 1 July 2025. Adding 70,200 seconds gives 19:30, which
    // is 14:30 EST, and adding 45,000 in the next line gives 12:30, which is 14:30 at +02:00.
    EXPECT_EQ(rfc.toMSecsSinceEpoch(), 1751398200000);
    EXPECT_EQ(iso.toMSecsSinceEpoch(), 1751373000000);
    // The fallback must be the epoch in UTC as well, not midnight of 1 January 1970 in the local
    // zone, which would be a different instant.
    EXPECT_EQ(none.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(none.timeSpec(), Qt::UTC);
}

} // namespace
