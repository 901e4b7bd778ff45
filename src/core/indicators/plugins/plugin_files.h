#pragma once

#include "core/indicators/plugins/plugin_manifest.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a plug-in folder safely: bounded reads of regular files only, and an entry script
// that cannot point outside its folder. Shared by discovery and import.
namespace PluginFiles {

inline constexpr qint64 maxManifestBytes = 64 * 1024;
inline constexpr qint64 maxScriptBytes = 4 * 1024 * 1024;
// "manifest.json"
QString manifestFileName();

// The bytes of `path` when it is (after links) a regular file of at most `limit` bytes.
// Devices, pipes and sockets are refused before they are opened, so nothing here can block.
std::optional<QByteArray> readBounded(const QString &path, qint64 limit);

// The folder's manifest, when it is readable, within its size limit and decodes.
std::optional<PluginManifest> readManifest(const QString &folder);

// Whether `entry` is a plain relative path: not empty, not absolute, no ".." component.
bool isPlainRelativePath(const QString &entry);

// The canonical path of the entry script when `entry` is a plain relative path that
// resolves, after every link, to a regular file inside `folder`.
std::optional<QString> resolveEntry(const QString &folder, const QString &entry);

// The entry script as text: resolved as above, at most maxScriptBytes, valid UTF-8.
std::optional<QString> readEntryScript(const QString &folder, const QString &entry);

// `bytes` as UTF-8 text, refusing invalid sequences instead of replacing them.
std::optional<QString> strictUtf8(const QByteArray &bytes);

} // namespace PluginFiles
