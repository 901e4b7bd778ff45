// Feeds arbitrary bytes to the plug-in manifest decoder as a "manifest.json". Whatever it
// accepts must hold valid text and finite numbers only, and encode and decode back to the
// very same manifest; anything else is a bug, reported by aborting.
#include "core/indicators/plugins/plugin_files.h"
#include "core/indicators/plugins/plugin_manifest.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "plugin manifest: %s\n", what);
    std::abort();
}

bool finite(const std::optional<double> &number)
{
    return !number || std::isfinite(*number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto manifest = PluginManifest::decode(bytes);
    // The entry check must hold for any text, decodable or not.
    (void)PluginFiles::isPlainRelativePath(QString::fromUtf8(bytes));
    if (!manifest)
        return 0;

    if (manifest->entryName() != manifest->entry.value_or(QStringLiteral("indicator.js")))
        fail("the script name is not the entry, or the default when there is none");
    for (const QString &text : {manifest->id, manifest->name, manifest->kind, manifest->entryName()})
        if (!text.isValidUtf16())
            fail("an accepted string is not valid text");
    for (const PluginManifest::Param &param : manifest->params.value_or(QList<PluginManifest::Param>{}))
        if (!finite(param.min) || !finite(param.max) || !finite(param.step) || !finite(param.defaultValue))
            fail("an accepted parameter holds a number that is not finite");

    const auto again = PluginManifest::decode(manifest->encode());
    if (!again)
        fail("an accepted manifest cannot be read back");
    if (*again != *manifest)
        fail("a manifest does not survive writing and reading");
    if (qHash(*again) != qHash(*manifest))
        fail("equal manifests hash differently");
    return 0;
}
