#pragma once

#include "core/indicators/plugins/plugin_indicator.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where plug-in folders live, and turning every valid one into an indicator. Nothing is
// cached and nothing watches the folder: each discovery reads it anew.
namespace PluginLoader {

// Replaces the default folder everywhere (discovery and import) when set; for tests.
extern std::optional<QString> directoryOverride;

// The override, else the "indicators" folder in the application's data folder. Not created.
QString directory();

// One PluginIndicator (with empty params) per valid plug-in folder, in the folders' name
// order. A folder is skipped when it is not a real folder (a link to one is not followed),
// when its manifest is missing, over 64 KiB or does not decode, or when its entry script is
// not a plain relative path to a regular file inside the folder, over 4 MiB or not UTF-8.
// Blocking file reads: call it off the main thread, or use discoverAsync().
QList<PluginIndicator> discover();
// The manifest ids of discover(), in the same order.
QStringList discoveredIDs();

// discover() on a thread of the loader's own; the future finishes with its result.
QFuture<QList<PluginIndicator>> discoverAsync();

// Whether a folder name is one the importer uses while it swaps folders; discovery skips
// them, so a half-done import never shows up as a second copy of a plug-in.
bool isStagingName(const QString &name);

} // namespace PluginLoader
