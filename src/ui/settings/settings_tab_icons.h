#pragma once

#include "ui/settings/settings_navigator.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The small one-colour symbols of the settings window's tab buttons, drawn as vector shapes
// into a square: a bar chart, a newspaper, a letter pair, a metronome, a split rectangle, a
// bell, a keyboard, a wand with a star and an "i" in a circle.
namespace SettingsTabIcons {

void paint(QPainter &painter, const QRectF &rect, SettingsTab tab, const QColor &color);

} // namespace SettingsTabIcons
