#include "core/indicators/plugins/plugin_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace PluginFiles {

QString manifestFileName()
{
    return u"manifest.json"_s;
}

std::optional<QByteArray> readBounded(const QString &path, qint64 limit)
{
    // QFileInfo follows links; isFile() is true only for regular files, so a fifo named
    // "manifest.json" is refused here instead of blocking the reader in open().
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size may have changed since the check: read one byte past the limit to tell.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<PluginManifest> readManifest(const QString &folder)
{
    const auto bytes = readBounded(QDir(folder).filePath(manifestFileName()), maxManifestBytes);
    if (!bytes)
        return std::nullopt;
    return PluginManifest::decode(*bytes);
}

bool isPlainRelativePath(const QString &entry)
{
    if (entry.isEmpty() || entry.startsWith(u'/') || entry.contains(QChar::Null))
        return false;
    const QStringList parts = entry.split(u'/');
    return !parts.contains(u".."_s);
}

std::optional<QString> resolveEntry(const QString &folder, const QString &entry)
{
    if (!isPlainRelativePath(entry))
        return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QFileInfo target(QDir(root).filePath(entry));
    const QString resolved = target.canonicalFilePath();
    // A link inside the folder may still point anywhere; only the resolved path counts.
    if (resolved.isEmpty() || !resolved.startsWith(root + u'/') || !QFileInfo(resolved).isFile())
        return std::nullopt;
    return resolved;
}

std::optional<QString> readEntryScript(const QString &folder, const QString &entry)
{
    const auto path = resolveEntry(folder, entry);
    if (!path)
        return std::nullopt;
    const auto bytes = readBounded(*path, maxScriptBytes);
    if (!bytes)
        return std::nullopt;
    return strictUtf8(*bytes);
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace PluginFiles
