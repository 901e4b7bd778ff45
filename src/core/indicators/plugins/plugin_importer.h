#pragma once

#include "core/platform/user_defaults.h"

#include <QString>

#include <optional>

// Installs a plug-in folder the user picked: checks it, copies it into the plug-ins folder
// under its manifest id and switches the indicator on in the shared selection.
namespace PluginImporter {

// Whether `id` may name a folder inside the plug-ins folder: 1 to 64 characters, not "." or
// "..", only ASCII letters, digits, ".", "_" and "-".
bool isSafePluginID(const QString &id);

// Imports the plug-in in `folder` and gives its id; nothing on any failure, and then nothing
// has changed. Refused: a manifest that is missing or does not decode, an entry script that
// discovery would not load, an unsafe id, a built-in's id, and a folder that contains the
// plug-ins folder. An installed plug-in of the same id is replaced only once the new copy is
// complete, and restored if the swap fails; picking the installed folder itself only
// switches it on. Call on the main thread (it writes a setting).
std::optional<QString> importFolder(const QString &folder, const UserDefaults &suite = UserDefaults::standard());

} // namespace PluginImporter
