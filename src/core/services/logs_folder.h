#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the program keeps state that is neither settings nor cache: the XDG state folder. Qt
// has no standard location for it, so it is worked out here from the environment.
namespace LogsFolder {

// "fennerwhisk" inside $XDG_STATE_HOME, or inside `home`/.local/state when that variable is
// unset, empty or not an absolute path (as the XDG base-directory rules say).
QString stateFolder(const QProcessEnvironment &environment, const QString &home);
// The same for this process's environment and the user's home folder.
QString stateFolder();

// The folder of diagnostic payload files: "logs" inside the state folder, by default
// ~/.local/state/fennerwhisk/logs. Nothing here creates it.
QString path(const QProcessEnvironment &environment, const QString &home);
QString path();

} // namespace LogsFolder
