#pragma once

#include "ui/settings/settings_panes.h"

#include <QString>

#include <memory>

class QWidget;

// Staged states of the Strip pane for screenshots: canned market lists and search answers in
// place of the network, a watchlist with a position, and the search or popover the picture
// shows.
namespace StripPaneScenes {

// "results" (a search with markets, symbols and social accounts) or "holdings" (a ticker's
// holdings popover open).
bool isKnown(const QString &scene);
// Before the window opens: the pane with canned services and the settings the scene shows.
std::unique_ptr<SettingsPanes::Override> stage(const QString &scene);
// Once the pane shows: types the search or opens the popover.
void act(const QString &scene, QWidget &window);

} // namespace StripPaneScenes
