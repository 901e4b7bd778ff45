#pragma once

// How the ticker strips share the engine's lines and turn their pages: two total integer
// functions, safe for any count or index a strip can hand them.
namespace TickerPaging {

// A half-open range [start, end) of item indices.
struct Range
{
    int start = 0;
    int end = 0;

    int size() const { return end - start; }
    bool isEmpty() const { return end <= start; }
    bool contains(int index) const { return index >= start && index < end; }

    friend bool operator==(const Range &, const Range &) = default;
};

// The page after `after` when `pool` items are shown `perPage` at a time: 0 when there is at
// most one page (or nothing to page); a negative index counts as 0, and one beyond the last
// page wraps around.
int nextPage(int after, int pool, int perPage);

// The items of lane `lane` when `pool` items are split among `lanes` lanes: the lanes cover
// every item once, in order, and the first ones take one item more when the split is uneven.
// Lane indices outside the lanes are clamped to the first or last lane; fewer than one lane
// counts as one. Lanes beyond the items are empty.
Range laneRange(int pool, int lane, int lanes);

} // namespace TickerPaging
