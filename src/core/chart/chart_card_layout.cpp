#include "core/chart/chart_card_layout.h"

#include <algorithm>

namespace ChartCardLayout {

int cardHeight(int viewHeight)
{
    return std::clamp(viewHeight - 2 * cardMargin, 0, maximumCardHeight);
}

int contentRoom(int cardHeight, int headerHeight, int readoutHeight)
{
    // Header, content and readout are three rows: two gaps.
    return std::max(cardHeight - 2 * cardPadding - headerHeight - readoutHeight - 2 * spacing, 0);
}

Heights heights(int room, int paneCount)
{
    const int panes = std::max(paneCount, 0);
    const auto contentOf = [panes](int plot, int pane) { return plot + panes * (spacing + pane); };

    Heights result{plotHeight, paneHeight, 0, false};
    if (contentOf(plotHeight, paneHeight) > room) {
        // Both shrink by the same factor; a pane held at its floor leaves the rest to the plot.
        const int shared = room - panes * spacing;
        const double factor = double(shared) / (plotHeight + panes * paneHeight);
        if (panes > 0)
            result.pane = std::max(int(paneHeight * factor), paneFloor);
        result.plot = std::max(shared - panes * result.pane, plotFloor);
    }
    result.content = contentOf(result.plot, result.pane);
    result.scrolls = result.content > room;
    return result;
}

} // namespace ChartCardLayout
