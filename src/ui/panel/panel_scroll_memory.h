#pragma once

#include <QString>

#include <optional>

// Where the drop-down panel's two lists stood when it last closed. Owned by the strip row, so
// the places survive a collapse: the panel and its lists are rebuilt on every opening.
struct PanelScrollMemory
{
    std::optional<int> newsRow{}; // a row position in the news list
    std::optional<QString> tickerLine{}; // the id of a ticker line
};
