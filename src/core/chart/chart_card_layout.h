#pragma once

// How tall the chart card's plot and indicator panes are in a window of a given height.
//
// Where the window is tall enough the plot is at least 320 points high and every pane 96. A
// shorter window never lets parts overlap: the plot and the panes shrink together, keeping the
// proportions of the full card so the candles stay the larger part and each pane keeps its
// place under them. A pane stops at 64 points, where its five value labels still stand apart,
// and the plot then gives up more, down to 120 points (its time labels and a few price levels).
// Only below that does the plot and pane area scroll, so an indicator the user turned on is
// never hidden.
namespace ChartCardLayout {

inline constexpr int cardMargin = 40; // backdrop around the card
inline constexpr int maximumCardHeight = 820;
inline constexpr int cardPadding = 16; // inside the card, all sides
inline constexpr int spacing = 10; // between the card's rows and between panes
inline constexpr int plotHeight = 320; // the plot's height wherever the window allows
inline constexpr int paneHeight = 96;
inline constexpr int plotFloor = 120;
inline constexpr int paneFloor = 64;

struct Heights
{
    int plot = 0; // at least; the plot takes any height left over
    int pane = 0; // each pane
    int content = 0; // plot and panes with the gaps between them
    bool scrolls = false; // content is taller than the room for it
    friend bool operator==(const Heights &, const Heights &) = default;
};

// The height the card has in a view `viewHeight` high: the view less its margins, at most the
// card's maximum.
int cardHeight(int viewHeight);

// The room for the plot and the panes in a card `cardHeight` high whose header and readout
// line are `headerHeight` and `readoutHeight` high.
int contentRoom(int cardHeight, int headerHeight, int readoutHeight);

// The plot and pane heights for `paneCount` panes in `room` points.
Heights heights(int room, int paneCount);

} // namespace ChartCardLayout
