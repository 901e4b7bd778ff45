/*
 * Only puts path strings together and leaves the disk alone; the overloads without arguments reach
 * the same code.
 */
#include "core/services/logs_folder.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace LogsFolder {

QString stateFolder(const QProcessEnvironment &environment, const QString &home)
{
    const QString configured = environment.value(u"XDG_STATE_HOME"_s);
    const QString root = QDir::isAbsolutePath(configured) ? configured : home + u"/.local/state"_s;
    // Cleaning drops a doubled slash: a root of "/data/" gives "/data/fennerwhisk", not
    // "/data//fennerwhisk".
    return QDir::cleanPath(root + u"/fennerwhisk"_s);
}

QString stateFolder()
{
    return stateFolder(QProcessEnvironment::systemEnvironment(), QDir::homePath());
}

QString path(const QProcessEnvironment &environment, const QString &home)
{
    return stateFolder(environment, home) + u"/logs"_s;
}

QString path()
{
    return stateFolder() + u"/logs"_s;
}

} // namespace LogsFolder
