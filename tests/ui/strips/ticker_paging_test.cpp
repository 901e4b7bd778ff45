// Sharing the lines among ticker strips and turning pages: total functions over any counts and
// indices.
#include "ui/strips/ticker_paging.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace TickerPaging {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Range. A
// failed comparison then prints bounds such as 3..<5, with the end excluded.
inline void PrintTo(const Range &range, std::ostream *os)
{
    *os << range.start << "..<" << range.end;
}
} // namespace TickerPaging

namespace {

using TickerPaging::Range;

struct NextPageCase
{
    // Zero-based index of the page being left. It may be negative or beyond the last page, and the
    // result must still be a valid page.
    int after;
    int pool;
    int perPage;
    // Zero as well when there is nothing to page or no usable page size.
    int expected;
};

class NextPageTest : public testing::TestWithParam<NextPageCase>
{ };

TEST_P(NextPageTest, TurnsToTheExpectedPage)
{
    const NextPageCase &c = GetParam();
    EXPECT_EQ(TickerPaging::nextPage(c.after, c.pool, c.perPage), c.expected);
}

// Pages are counted rounding up: 5 lines at 2 a page make 3 pages, so page 2 wraps to 0. The
// largest int as index checks that the step to the next page does not overflow: 2147483648 mod 3
// is 2. The largest int as both pool and page size does the same for the rounding up, and leaves
// one page.
INSTANTIATE_TEST_SUITE_P(Pages, NextPageTest,
                         testing::Values(NextPageCase{0, 5, 2, 1}, // three pages
                                         NextPageCase{1, 5, 2, 2}, NextPageCase{2, 5, 2, 0}, // wraps
                                         NextPageCase{4, 4, 4, 0}, // a single page
                                         NextPageCase{3, 0, 2, 0}, // nothing to page
                                         NextPageCase{0, 5, 0, 0}, // no page size
                                         NextPageCase{0, -3, 2, 0}, NextPageCase{0, 5, -1, 0},
                                         NextPageCase{-5, 9, 3, 1}, // a negative index counts as 0
                                         NextPageCase{7, 9, 3, 2}, // beyond the last page: 8 mod 3
                                         NextPageCase{0, 7, 2, 1}, NextPageCase{3, 7, 2, 0},
                                         NextPageCase{std::numeric_limits<int>::max(), 9, 3, 2},
                                         NextPageCase{0, std::numeric_limits<int>::max(), 1, 1},
                                         NextPageCase{0, std::numeric_limits<int>::max(),
                                                      std::numeric_limits<int>::max(), 0}));

struct LaneCase
{
    int pool;
    int lane;
    int lanes;
    // Half-open, so an empty share has equal bounds: the third lane over two items expects {2, 2},
    // placed where the items end.
    Range expected;
};

class LaneRangeTest : public testing::TestWithParam<LaneCase>
{ };

TEST_P(LaneRangeTest, GivesTheLanesShare)
{
    const LaneCase &c = GetParam();
    EXPECT_EQ(TickerPaging::laneRange(c.pool, c.lane, c.lanes), c.expected);
}

// Seven items over three lanes give sizes 3, 2 and 2: each lane gets two and the one left over
// goes to the first.
INSTANTIATE_TEST_SUITE_P(Lanes, LaneRangeTest,
                         testing::Values(LaneCase{7, 0, 3, {0, 3}}, LaneCase{7, 1, 3, {3, 5}},
                                         LaneCase{7, 2, 3, {5, 7}},
                                         LaneCase{7, 9, 3, {5, 7}}, // clamped to the last lane
                                         LaneCase{7, -1, 3, {0, 3}}, // clamped to the first lane
                                         LaneCase{2, 2, 3, {2, 2}}, // more lanes than items
                                         LaneCase{5, 0, 0, {0, 5}}, // no lanes count as one
                                         LaneCase{5, 0, -4, {0, 5}}, LaneCase{0, 0, 1, {0, 0}},
                                         LaneCase{-2, 0, 1, {0, 0}}, LaneCase{3, 0, 2, {0, 2}},
                                         LaneCase{3, 1, 2, {2, 3}}, LaneCase{1, 1, 2, {1, 1}}));

TEST(LaneRangeCoverage, LanesCoverEveryItemOnceInOrder)
{
    for (int pool = 0; pool <= 13; ++pool) {
        // Up to seven lanes over as few as no items also covers lanes left empty.
        for (int lanes = 1; lanes <= 7; ++lanes) {
            int next = 0;
            int longest = 0;
            // No share can exceed the pool, so the first lane's size always replaces this start
            // value or equals it.
            int shortest = pool;
            for (int lane = 0; lane < lanes; ++lane) {
                const Range range = TickerPaging::laneRange(pool, lane, lanes);
                // Each lane must start where the one before ended, which rules out gaps and
                // overlaps. A mismatch ends the test, as later lanes would be compared with a
                // wrong start.
                ASSERT_EQ(range.start, next) << "pool " << pool << " lanes " << lanes << " lane " << lane;
                ASSERT_GE(range.size(), 0);
                // The longer lanes come first.
                if (lane > 0) {
                    EXPECT_LE(range.size(), TickerPaging::laneRange(pool, lane - 1, lanes).size());
                }
                next = range.end;
                longest = std::max(longest, range.size());
                shortest = std::min(shortest, range.size());
            }
            // With the unbroken chain from 0, ending at the pool's size proves that no item is
            // left out.
            EXPECT_EQ(next, pool);
            EXPECT_LE(longest - shortest, 1);
        }
    }
}

} // namespace
