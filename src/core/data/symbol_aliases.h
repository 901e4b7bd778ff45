#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Plain-language names for exchange markets, so that typing "nvidia" or "nasdaq" in the
// watchlist search finds NVDA and XYZ100, and so those markets get a readable name beside
// their ticker.
namespace HLAliases {

// Bare ticker (upper case, without a builder exchange's "xyz:" prefix) to its lower-case
// aliases; the first alias is the source of the display name.
const QHash<QString, QStringList> &map();

// Whether `needle` occurs inside one of the ticker's aliases. The ticker is looked up in upper
// case; the comparison itself is exact, so callers pass a lower-cased needle. An empty needle
// or an unknown ticker matches nothing; the ticker text itself is not searched.
bool matches(QStringView bareTicker, QStringView needle);

// The first alias with each word capitalised ("nasdaq 100" gives "Nasdaq 100"); nothing for a
// ticker without aliases.
std::optional<QString> displayName(QStringView bareTicker);

} // namespace HLAliases
