#pragma once

#include "core/models/watch_entry.h"

#include <QString>

#include <optional>

// The small symbol a pinned slot shows beside its reading: none for a ticker, a weather,
// people, network or processor symbol for the other kinds. Names are the program's own symbol
// names ("cloud.sun", "thermometer.medium", "umbrella", "sun.max", "wind", "person.2",
// "network", "cpu"); SymbolIcon draws them.
namespace PinGlyph {

std::optional<QString> name(const WatchEntry &entry);

} // namespace PinGlyph
