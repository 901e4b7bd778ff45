#include "core/indicators/plugins/plugin_importer.h"

#include "core/indicators/builtin_indicators.h"
#include "core/indicators/indicator_selection.h"
#include "core/indicators/plugins/plugin_files.h"
#include "core/indicators/plugins/plugin_loader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

// Copies the contents of `from` into the existing folder `to`. Links are not copied as links:
// one that resolves to a regular file inside `root` is copied as that file, any other is left
// out (a script reads no files, so nothing it needs can be behind one). Anything that is not
// a folder or a regular file (a fifo, a socket, a device) fails the copy.
bool copyContents(const QString &from, const QString &to, const QString &root)
{
    const QDir source(from);
    const QStringList names =
        source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = source.filePath(name);
        const QString target = QDir(to).filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink()) {
            const QString resolved = info.canonicalFilePath();
            if (!resolved.isEmpty() && isInside(resolved, root) && QFileInfo(resolved).isFile() &&
                !QFile::copy(resolved, target))
                return false;
            continue;
        }
        if (info.isDir()) {
            if (!QDir(to).mkdir(name) || !copyContents(path, target, root))
                return false;
        } else if (!info.isFile() || !QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Removes what sits at `path`; a link is removed itself, never what it points to.
bool removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A name next to the plug-ins that discovery skips (see PluginLoader::isStagingName).
QString stagingPath(const QString &folder, const QString &purpose, const QString &id)
{
    return QDir(folder).filePath(u".~%1-%2-%3"_s.arg(purpose, id).arg(QRandomGenerator::global()->generate64(), 0, 16));
}

// Puts the complete copy in `staged` at `destination`, moving an installed folder aside
// first and deleting it only once the new one is in place.
bool swapIn(const QString &staged, const QString &destination, const QString &folder, const QString &id)
{
    QString aside;
    if (exists(destination)) {
        aside = stagingPath(folder, u"replaced"_s, id);
        if (!QDir().rename(destination, aside))
            return false;
    }
    if (!QDir().rename(staged, destination)) {
        if (!aside.isEmpty())
            QDir().rename(aside, destination);
        return false;
    }
    // A leftover here is harmless: discovery skips it.
    if (!aside.isEmpty())
        removeEntry(aside);
    return true;
}

// Whether `folder` holds a plug-in that discovery would load.
bool isLoadable(const QString &folder, const PluginManifest &manifest)
{
    return PluginFiles::readEntryScript(folder, manifest.entryName()).has_value();
}

} // namespace

namespace PluginImporter {

bool isSafePluginID(const QString &id)
{
    if (id.isEmpty() || id.size() > 64 || id == "."_L1 || id == ".."_L1)
        return false;
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' ||
            u == u'_' || u == u'-';
    });
}

std::optional<QString> importFolder(const QString &folder, const UserDefaults &suite)
{
    const QString source = QFileInfo(folder).canonicalFilePath();
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return std::nullopt;
    const auto manifest = PluginFiles::readManifest(source);
    if (!manifest || !isLoadable(source, *manifest) || !isSafePluginID(manifest->id) ||
        BuiltinIndicators::make(manifest->id, {}))
        return std::nullopt;
    const QString id = manifest->id;

    if (!QDir().mkpath(PluginLoader::directory()))
        return std::nullopt;
    const QString plugins = QFileInfo(PluginLoader::directory()).canonicalFilePath();
    // Copying a folder into one of its own sub-folders never ends.
    if (plugins.isEmpty() || isInside(plugins, source))
        return std::nullopt;

    const QString destination = QDir(plugins).filePath(id);
    if (QFileInfo(destination).canonicalFilePath() != source) {
        QTemporaryDir staged(stagingPath(plugins, u"import"_s, id) + u"-XXXXXX"_s);
        if (!staged.isValid() || !copyContents(source, staged.path(), source))
            return std::nullopt;
        const auto copied = PluginFiles::readManifest(staged.path());
        if (!copied || *copied != *manifest || !isLoadable(staged.path(), *copied))
            return std::nullopt;
        if (!swapIn(staged.path(), destination, plugins, id))
            return std::nullopt;
        staged.setAutoRemove(false);
    }

    IndicatorSelection::store(IndicatorSelection::enabling(IndicatorSelection::load(suite), id), suite);
    return id;
}

} // namespace PluginImporter
