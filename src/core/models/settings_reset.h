#pragma once

#include "core/prefs/key.h"
#include "core/services/bridge_files.h"

#include <QList>

// Puts the look-and-behaviour settings back to their defaults while keeping the user's content
// (watchlist, hidden and pinned slots, news channels, keywords, alert rules), the identity and
// one-time flags, the launch-at-login choice and the usage-report choice with its bookkeeping.
// The About pane's confirmed "Reset settings" is the only caller:
//
//     SettingsReset::toDefaults();
namespace SettingsReset {

// The keys a reset restores, in the order they are restored.
QList<const Prefs::AnyKey *> keys();

// Removes the stored value of every key of keys(), so each reads as its default (observers see
// ordinary changes), then rewrites the companion's "notch-config.json" through `bridge` from the
// settings as they now stand. Cannot fail: a bridge write failure is logged by the writer.
void toDefaults(const BridgeConfig &bridge = BridgeConfig());

} // namespace SettingsReset
