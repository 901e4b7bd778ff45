// Which headlines a news strip shows and how each reads: lane, source and breaking filters,
// newest first, cut to the strip count, with the breaking mark and the publication time.
#include "ui/strips/news_strip.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Found by argument-dependent lookup, so it lives beside the type's own namespace.
void PrintTo(const NewsStrip::Segment &segment, std::ostream *os)
{
    *os << "{" << segment.master << ", \"" << segment.text.toStdString() << "\"}";
}

namespace {

using Segment = NewsStrip::Segment;

// Builds a UTC time from epoch seconds, so the cases do not depend on the zone of the machine.
QDateTime at(qint64 secondsSince1970)
{
    return QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::UTC);
}

// Times become "t<seconds>", so the table reads without a locale.
QString plainTime(const QDateTime &time)
{
    return u"t"_s + QString::number(time.toSecsSinceEpoch());
}

// One row of the table: a snapshot and the strip's filters go in, the segments expected on the
// strip come out.
struct SegmentsCase
{
    // Also becomes part of the test's name through the generator at the end of the table, so it
    // has to consist of letters, digits and underscores, without spaces.
    const char *name;
    NewsSnapshot news;
    int lane = 0;
    bool breakingOnly = false;
    QStringList hidden;
    qint64 stripCount = 12;
    // In display order. The number in each segment is the headline's index in the snapshot, so it
    // stays the same when sorting or filtering moves the headline.
    QList<Segment> expected;
};

void PrintTo(const SegmentsCase &c, std::ostream *os)
{
    *os << c.name;
}

// Fills in the titles and marks the snapshot as loaded. The lists that run beside the titles are
// left alone, so each case adds just those it is about.
NewsSnapshot headlines(QStringList titles)
{
    NewsSnapshot news;
    news.headlines = std::move(titles);
    news.loading = false;
    return news;
}

// Takes the snapshot by value and returns the changed copy, which lets many cases start from the
// same shared headlines without affecting each other.
NewsSnapshot with(NewsSnapshot news, const std::function<void(NewsSnapshot &)> &change)
{
    change(news);
    return news;
}

// The breaking mark with its space. It stands at the very front of a segment, before the time.
const QString fire = u"\U0001F525 "_s;

class NewsSegments : public testing::TestWithParam<SegmentsCase>
{ };

TEST_P(NewsSegments, FollowTheFiltersAndTheOrder)
{
    const SegmentsCase &c = GetParam();
    // The formatter is passed in, so the expected texts hold plain seconds and do not depend on
    // date formats.
    EXPECT_EQ(NewsStrip::segments(c.news, c.lane, c.breakingOnly, c.hidden, c.stripCount, plainTime), c.expected);
}

// No lanes, sources, breaking marks or times: in lane zero all three headlines show, unmarked and
// in their given order.
const NewsSnapshot abc = headlines({u"A"_s, u"B"_s, u"C"_s});

// The lists beside the titles may be shorter than the titles, and each has its own rule for a
// missing entry. Without lane bits a headline belongs to lane zero only; with the mask {2}, lane
// one gets A while B and C fall to lane zero. Without a source it counts as "News", so hiding that
// name removes B and C when only A has a source. A lane other than zero or one shows nothing, even
// for headlines without lane bits.
INSTANTIATE_TEST_SUITE_P(
    Table, NewsSegments,
    testing::Values(SegmentsCase{"NoHeadlines", headlines({}), 0, false, {}, 12, {}},
                    SegmentsCase{"NoHeadlinesButOtherLists",
                                 with(headlines({}),
                                      [](NewsSnapshot &n) {
                                          // Entries without a headline to go with them must not
                                          // produce segments; the number of titles decides.
                                          n.laneMask = {1};
                                          n.sources = {u"X"_s};
                                      }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {}},
                    SegmentsCase{"LaneZeroTakesBitZero",
                                 with(abc,
                                      [](NewsSnapshot &n) {
                                          // Each mask is a set of bits: 1 is lane zero, 2 is lane
                                          // one, and 3 is both. Lane zero therefore shows A and C.
                                          n.laneMask = {1, 2, 3};
                                      }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{0, u"A"_s}, {2, u"C"_s}}},
                    SegmentsCase{"LaneOneTakesBitOne",
                                 with(abc,
                                      [](NewsSnapshot &n) {
                                          // The same masks seen from lane one: B has its bit, and
                                          // C has both, so C appears in either lane.
                                          n.laneMask = {1, 2, 3};
                                      }),
                                 1,
                                 false,
                                 {},
                                 12,
                                 {{1, u"B"_s}, {2, u"C"_s}}},
                    SegmentsCase{"NoLaneBitsIsLaneZeroOnly",
                                 with(abc, [](NewsSnapshot &n) { n.laneMask = {2}; }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{1, u"B"_s}, {2, u"C"_s}}},
                    SegmentsCase{"NoLaneBitsIsNeverLaneOne",
                                 with(abc, [](NewsSnapshot &n) { n.laneMask = {2}; }),
                                 1,
                                 false,
                                 {},
                                 12,
                                 {{0, u"A"_s}}},
                    SegmentsCase{"LaneOutsideTheTwoShowsNothing", abc, -1, false, {}, 12, {}},
                    SegmentsCase{"HiddenSourceIsExactAndCaseSensitive",
                                 with(abc,
                                      [](NewsSnapshot &n) {
                                          // Only the first name equals the hidden one. The second
                                          // differs in case and the third by a trailing space, and
                                          // neither is normalised before comparing.
                                          n.sources = {u"Reuters"_s, u"reuters"_s, u"Reuters "_s};
                                      }),
                                 0,
                                 false,
                                 {u"Reuters"_s},
                                 12,
                                 {{1, u"B"_s}, {2, u"C"_s}}},
                    SegmentsCase{"NoSourceIsNews",
                                 with(abc, [](NewsSnapshot &n) { n.sources = {u"Wire"_s}; }),
                                 0,
                                 false,
                                 {u"News"_s},
                                 12,
                                 {{0, u"A"_s}}},
                    SegmentsCase{"EverySourceHidden",
                                 with(abc,
                                      [](NewsSnapshot &n) {
                                          // With all headlines filtered out the result is an empty
                                          // list, without a placeholder segment.
                                          n.sources = {u"Wire"_s, u"Wire"_s, u"Wire"_s};
                                      }),
                                 0,
                                 false,
                                 {u"Wire"_s},
                                 12,
                                 {}},
                    SegmentsCase{"BreakingOnlyDropsHeadlinesBeyondTheMask",
                                 with(headlines({u"A"_s, u"B"_s, u"C"_s, u"D"_s}),
                                      [](NewsSnapshot &n) {
                                          // The mask covers three of four headlines. D has no
                                          // entry and counts as not breaking, so it is dropped
                                          // just like B, whose entry is false.
                                          n.breakingMask = {true, false, true};
                                      }),
                                 0,
                                 true,
                                 {},
                                 12,
                                 {{0, fire + u"A"_s}, {2, fire + u"C"_s}}},
                    SegmentsCase{"BreakingOnlyWithoutAnyMask", abc, 0, true, {}, 12, {}},
                    SegmentsCase{"BreakingMarkWithoutBreakingOnly",
                                 with(abc,
                                      [](NewsSnapshot &n) {
                                          // The mark depends on the mask alone and appears without
                                          // the breaking filter too. C lies beyond the mask and
                                          // stays unmarked.
                                          n.breakingMask = {false, true};
                                      }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{0, u"A"_s}, {1, fire + u"B"_s}, {2, u"C"_s}}},
                    SegmentsCase{"NewestFirst",
                                 with(abc,
                                      [](NewsSnapshot &n) {
                                          // Sorting changes the display order to 300, 200, 100 but
                                          // keeps each headline's own index, hence 1, 2, 0.
                                          n.times = {at(100), at(300), at(200)};
                                      }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{1, u"t300  B"_s}, {2, u"t200  C"_s}, {0, u"t100  A"_s}}},
                    SegmentsCase{"EqualTimesKeepTheEnginesOrder",
                                 with(headlines({u"A"_s, u"B"_s, u"C"_s, u"D"_s}),
                                      [](NewsSnapshot &n) {
                                          // The sort must be stable: B and D share 200, A and C
                                          // share 100, and each pair keeps the order it had in the
                                          // snapshot. An unstable sort could swap them from one
                                          // refresh to the next.
                                          n.times = {at(100), at(200), at(100), at(200)};
                                      }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{1, u"t200  B"_s}, {3, u"t200  D"_s}, {0, u"t100  A"_s}, {2, u"t100  C"_s}}},
                    SegmentsCase{"NoTimeSortsAs1970AndShowsNoTime",
                                 with(abc,
                                      [](NewsSnapshot &n) {
                                          // C has no time and ranks as 0, level with A, so the two
                                          // keep their order behind B. A time of 0 is not
                                          // displayed either. A time before 1970, as in the case
                                          // after this, does keep its value for sorting: A at -100
                                          // falls behind B, which has none and ranks as 0, and
                                          // neither shows a time.
                                          n.times = {at(0), at(500)};
                                      }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{1, u"t500  B"_s}, {0, u"A"_s}, {2, u"C"_s}}},
                    SegmentsCase{"TimeBefore1970SortsLastAndShowsNoTime",
                                 with(headlines({u"A"_s, u"B"_s}), [](NewsSnapshot &n) { n.times = {at(-100)}; }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{1, u"B"_s}, {0, u"A"_s}}},
                    SegmentsCase{"InvalidTimeCountsAsNone",
                                 with(headlines({u"A"_s, u"B"_s}),
                                      [](NewsSnapshot &n) {
                                          // An invalid time is treated like a missing one: A ranks
                                          // as 0, behind B at 5, and gets no time text.
                                          n.times = {QDateTime(), at(5)};
                                      }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{1, u"t5  B"_s}, {0, u"A"_s}}},
                    SegmentsCase{"BreakingWithTime",
                                 with(headlines({u"Rates cut"_s}),
                                      [](NewsSnapshot &n) {
                                          // Fixes the order of the parts: mark, time, two spaces,
                                          // title.
                                          n.breakingMask = {true};
                                          n.times = {at(1000)};
                                      }),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{0, fire + u"t1000  Rates cut"_s}}},
                    SegmentsCase{"CountCutsAfterSorting",
                                 with(abc,
                                      [](NewsSnapshot &n) {
                                          // Cutting to two before sorting would keep A and B. The
                                          // cut comes last, so the oldest headline, A, is the one
                                          // that goes. In the cases that follow, a count of zero
                                          // or less is raised to one, and the largest 64-bit count
                                          // simply shows all headlines, so it must not wrap around
                                          // when compared with the list's size.
                                          n.times = {at(100), at(300), at(200)};
                                      }),
                                 0,
                                 false,
                                 {},
                                 2,
                                 {{1, u"t300  B"_s}, {2, u"t200  C"_s}}},
                    SegmentsCase{"CountZeroShowsOne", abc, 0, false, {}, 0, {{0, u"A"_s}}},
                    SegmentsCase{"NegativeCountShowsOne", abc, 0, false, {}, -7, {{0, u"A"_s}}},
                    SegmentsCase{"HugeCountShowsAll",
                                 abc,
                                 0,
                                 false,
                                 {},
                                 std::numeric_limits<qint64>::max(),
                                 {{0, u"A"_s}, {1, u"B"_s}, {2, u"C"_s}}},
                    SegmentsCase{"TitlesAreVerbatim",
                                 headlines({u"<b>Bold</b> &amp; %1"_s}),
                                 0,
                                 false,
                                 {},
                                 12,
                                 {{0, u"<b>Bold</b> &amp; %1"_s}}}),
    [](const testing::TestParamInfo<SegmentsCase> &param) { return std::string(param.param.name); });

// The one test that passes no formatter, so it covers the default time format that the table
// replaces with plain seconds.
TEST(NewsSegmentsTime, ReadsDayMonthAndTimeInTheDesktopsZone)
{
    NewsSnapshot news = headlines({u"Rates cut"_s});
    news.breakingMask = {true};
    // A one-digit day and a minute below ten: the expected text has the day without a leading zero
    // and the minute with one.
    news.times = {QDateTime(QDate(2026, 12, 9), QTime(14, 5), Qt::UTC)};
    // The tests run in UTC with the C locale.
    const QList<Segment> segments = NewsStrip::segments(news, 0, false, {}, 12);
    // Stops the test here if the list is empty, because the next line reads its first element.
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments[0].text, fire + u"9 Dec 14:05  Rates cut"_s);
}

} // namespace
