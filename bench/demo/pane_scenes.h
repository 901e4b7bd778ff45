#pragma once

#include "ui/settings/settings_panes.h"

#include <QString>

#include <memory>

class QWidget;

// Staged states of the settings panes for screenshots: for the Strip pane, canned market lists
// and search answers in place of the network, a watchlist with a position, and the search or
// popover the picture shows; for the News pane, its channel list scrolled into view.
namespace PaneScenes {

// "results" (a Strip search with markets, symbols and social accounts), "holdings" (a
// ticker's holdings popover open) or "channels" (the News pane's first channel list).
bool isKnown(const QString &scene);
// Before the window opens: the pane with canned services and the settings the scene shows.
std::unique_ptr<SettingsPanes::Override> stage(const QString &scene);
// Once the pane shows: types the search or opens the popover.
void act(const QString &scene, QWidget &window);

} // namespace PaneScenes
