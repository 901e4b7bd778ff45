#include "core/indicators/plugins/plugin_loader.h"

#include "core/indicators/plugins/plugin_files.h"
#include "core/indicators/plugins/plugin_importer.h"
#include "core/platform/log.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PluginLoader {

std::optional<QString> directoryOverride;

QString directory()
{
    if (directoryOverride)
        return *directoryOverride;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(u"indicators"_s);
}

bool isStagingName(const QString &name)
{
    return name.startsWith(u".~"_s);
}

QList<PluginIndicator> discover()
{
    const QDir folder(directory());
    if (!folder.exists())
        return {};
    // Sorted here, by code point, so the order is the same on every file system.
    QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end());

    QList<PluginIndicator> found;
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isDir() || isStagingName(name))
            continue;
        const auto manifest = PluginFiles::readManifest(path);
        // An id that could not name a folder of its own is as unusable as a missing one.
        if (!manifest || !PluginImporter::isSafePluginID(manifest->id)) {
            qCCritical(Log::plugins(), "skipped plugin (bad manifest): %s", qUtf8Printable(name));
            continue;
        }
        const auto source = PluginFiles::readEntryScript(path, manifest->entryName());
        if (!source) {
            qCCritical(Log::plugins(), "skipped plugin (no entry js): %s", qUtf8Printable(manifest->id));
            continue;
        }
        found.append(PluginIndicator(*manifest, *source, {}));
    }
    return found;
}

QStringList discoveredIDs()
{
    QStringList ids;
    for (const PluginIndicator &plugin : discover())
        ids.append(plugin.id());
    return ids;
}

QFuture<QList<PluginIndicator>> discoverAsync()
{
    // A pool of our own: the global pool may be busy with work that waits on plug-ins.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        return threads;
    }();
    auto promise = std::make_shared<QPromise<QList<PluginIndicator>>>();
    QFuture<QList<PluginIndicator>> future = promise->future();
    promise->start();
    pool->start([promise] {
        promise->addResult(discover());
        promise->finish();
    });
    return future;
}

} // namespace PluginLoader
