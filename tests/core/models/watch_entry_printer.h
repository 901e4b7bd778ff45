#pragma once

// Lets GoogleTest print watchlist slots as their stored JSON text.
#include "core/models/watch_entry.h"

#include <ostream>

inline void PrintTo(const WatchEntry &entry, std::ostream *os)
{
    *os << Prefs::Json::encodeText(entry).value_or(QStringLiteral("<unencodable>")).toStdString();
}
