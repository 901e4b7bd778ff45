#pragma once

#include <QVariantMap>

// Whether an in-app updater may run at all. An updater needs a real public signing key among
// the program's information entries; without one it is never created, and the About pane shows
// its mode for an inactive updater. This platform ships no updater and
// no key, so the launch sequence's hook
//
//     if (!UpdaterHook::isPhaseA())
//         … create and start the updater …
//
// never fires; the check stays so that every caller takes the same path it would with a key.
namespace UpdaterHook {

// The information entry that holds the updater's public signing key.
inline constexpr char publicKeyEntry[] = "SUPublicEDKey";

// True when `info` holds no usable signing key: the entry is missing, not text, empty, or
// contains the placeholder "REPLACE_WITH".
bool isPhaseA(const QVariantMap &info);

// The program's own information entries: none on this platform.
QVariantMap applicationInfo();

// isPhaseA(applicationInfo()): always true here.
bool isPhaseA();

} // namespace UpdaterHook
