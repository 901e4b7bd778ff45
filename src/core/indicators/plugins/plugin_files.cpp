/*
 * Loads a plug-in's manifest and entry script from its folder under size and path limits.
 * readManifest() decodes a bounded read, while readEntryScript() resolves the path, reads it
 * within the limit and converts it to text. A failure at any step gives an empty optional that
 * does not say which step it was.
 */
#include "core/indicators/plugins/plugin_files.h"

#include "core/platform/regular_file.h"

#include <QDir>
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
    // One byte past the limit tells a file that is too large.
    RegularFile::Read file = RegularFile::read(path, limit + 1);
    // With a limit of 65536, up to 65537 bytes are requested: a file of exactly 65536 passes, a
    // longer one is refused.
    if (file.status != RegularFile::Status::Ok || file.bytes.size() > limit)
        return std::nullopt;
    return std::move(file.bytes);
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
    // Compares whole components, so "a..b/main.js" passes and "a/../main.js" does not.
    return !parts.contains(u".."_s);
}

std::optional<QString> resolveEntry(const QString &folder, const QString &entry)
{
    if (!isPlainRelativePath(entry))
        return std::nullopt;
    // The folder is resolved too, or one reached through a link would never match the resolved
    // script path.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QFileInfo target(QDir(root).filePath(entry));
    // Empty when the file does not exist. The slash added to root in the check below keeps "/x/ab"
    // from accepting "/x/abc/main.js".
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
    // Decoding happens on conversion to QString, so naming the type instead of using auto makes
    // hasError() meaningful. Being stateless, the decoder also counts a sequence cut off at the
    // end as an error.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace PluginFiles
