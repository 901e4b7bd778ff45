#include "ui/strips/ticker_paging.h"

#include <algorithm>

namespace TickerPaging {

int nextPage(int after, int pool, int perPage)
{
    if (pool < 1 || perPage < 1)
        return 0;
    // Rounded up without forming pool + perPage, which could overflow.
    const int pages = pool / perPage + (pool % perPage != 0 ? 1 : 0);
    if (pages < 2)
        return 0;
    // (current + 1) mod pages, taken in two steps so that the largest index cannot overflow.
    const int current = std::max(after, 0) % pages;
    return (current + 1) % pages;
}

Range laneRange(int pool, int lane, int lanes)
{
    if (pool < 1)
        return {};
    const int laneCount = std::max(lanes, 1);
    const int index = std::min(laneCount - 1, std::max(lane, 0));
    const int base = pool / laneCount;
    const int rem = pool % laneCount;
    const int start = index * base + std::min(rem, index);
    const int length = index < rem ? base + 1 : base;
    return {start, start + length};
}

} // namespace TickerPaging
