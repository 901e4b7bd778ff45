#pragma once

#include "core/models/slot_color_palette.h"
#include "core/models/strip_style.h"
#include "core/models/watch_entry.h"

#include <QList>
#include <QString>

// What the reading-colour editor of a weather or system slot offers: which states get a
// colour row, what they are called, the help sentence on the slot's bands, and the colours its
// swatch shows. Pure.
namespace SlotColorRules {

// The states with a colour row, in display order: Cold, Normal, Elevated, High for
// temperatures; Normal, Elevated, High for rain, UV, wind and CPU; Normal alone otherwise.
QList<SlotTintLevel> levels(const WatchEntry &entry);
// "Normal", "Elevated", "High", "Cold".
QString levelName(SlotTintLevel level);
// Whether the editor has a label-colour row: weather and social slots.
bool hasMetricLabel(const WatchEntry &entry);
// The label row's caption: "TEMP", "HIGH / LOW", "FEELS", "RAIN", "UV", "WIND", or "Label".
QString metricLabelName(const WatchEntry &entry);
// The sentence on the slot's bands; empty for a weather slot without its part.
QString thresholdText(const WatchEntry &entry);
// The sentence and "Set a state to Default to leave it uncoloured.".
QString footCaption(const WatchEntry &entry);
// The swatch's chips: label, low, elevated and high, each when not plain.
QList<StripColor> swatchShown(const SlotColorPalette &palette);
QString title(const QString &symbol); // "<symbol> colours"
QString note(); // "The area stays white so you can always find the slot."
QString toggleText(); // "Colour this slot"
QString steadyNote(); // "Steady — it doesn't change with the reading."
QString buttonHelp(); // "Reading colours for this slot — one per state"

} // namespace SlotColorRules
