// Importing plug-in folders into a temporary plug-ins directory, and the selection it updates.
#include "core/indicators/indicator_selection.h"
#include "core/indicators/plugins/plugin_importer.h"
#include "core/indicators/plugins/plugin_loader.h"

#include "plugin_test_support.h"
#include "qt_printers.h"
#include "temp_suite.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the table below: an id and the answer expected for it. The id is held as UTF-16 so
// that rows can spell letters outside ASCII.
struct IdCase
{
    // Must end in a zero unit, because QString::fromUtf16 is called without a length and reads up
    // to it.
    const char16_t *id;
    bool safe;
};

class PluginSafeId : public testing::TestWithParam<IdCase>
{ };

TEST_P(PluginSafeId, OnlyPlainAsciiNamesUpToSixtyFour)
{
    EXPECT_EQ(PluginImporter::isSafePluginID(QString::fromUtf16(GetParam().id)), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PluginSafeId,
    testing::Values(IdCase{u"vwap", true}, IdCase{u"My_Plugin-2.0", true}, IdCase{u"...", true},
                    IdCase{u"a234567890123456789012345678901234567890123456789012345678901234", true},
                    IdCase{u"a2345678901234567890123456789012345678901234567890123456789012345", false},
                    IdCase{u"", false}, IdCase{u".", false}, IdCase{u"..", false}, IdCase{u"a/b", false},
                    IdCase{u"a b", false}, IdCase{u"a:b", false}, IdCase{u"caf\u00e9", false},
                    IdCase{u"\u0430bc", false}, IdCase{u"a\\b", false}, IdCase{u"a\nb", false}));

class PluginImport : public PluginFolderTest
{
protected:
    // Loads from the settings on each call, so a test compares what was really stored and not a
    // copy kept in memory.
    QList<IndicatorConfig> selection() { return IndicatorSelection::load(m_settings.suite()); }
    std::optional<QString> import(const QString &folder)
    {
        return PluginImporter::importFolder(folder, m_settings.suite());
    }
    QString installed(const QString &id) const { return QDir(pluginsDir()).filePath(id); }
    // A file that cannot be opened reads as empty, so comparing with non-empty text also proves
    // that the file is there.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every entry of the plug-ins folder, staging leftovers included.
    QStringList pluginsFolderEntries() const
    {
        return QDir(pluginsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempSuite m_settings;
};

// The script lies in a subfolder and the manifest does not mention README, so both arrive only if
// the whole tree is copied.
TEST_F(PluginImport, CopiesTheFolderAndSwitchesTheIndicatorOn)
{
    const QString source = scratch(u"src"_s);
    makePlugin(source, manifestJson(u"vwap"_s, uR"(,"entry":"lib/main.js")"_s), u"lib/main.js"_s,
               "function compute() {}");
    writeFile(QDir(source).filePath(u"README"_s), "notes");

    EXPECT_EQ(import(source), u"vwap"_s);
    EXPECT_EQ(read(QDir(installed(u"vwap"_s)).filePath(u"lib/main.js"_s)), "function compute() {}");
    EXPECT_EQ(read(QDir(installed(u"vwap"_s)).filePath(u"README"_s)), "notes");
    // The new entry goes to the end, enabled and without parameters.
    EXPECT_EQ(selection().constLast(), (IndicatorConfig{u"vwap"_s, true, {}}));
    // Nothing was stored before the import, so the selection started as the defaults and must grow
    // by exactly one.
    EXPECT_EQ(selection().size(), DEFAULT_CHART_INDICATORS().size() + 1);
    EXPECT_EQ(PluginLoader::discoveredIDs(), QStringList{u"vwap"_s});
    EXPECT_EQ(pluginsFolderEntries(), QStringList{u"vwap"_s});
}

TEST_F(PluginImport, AnEntryAlreadySelectedIsSwitchedOnWithItsParameters)
{
    QList<IndicatorConfig> stored = DEFAULT_CHART_INDICATORS();
    // Stored switched off and with a parameter, so the test can tell an updated entry from one
    // built afresh, which would have no parameters.
    stored.append({u"vwap"_s, false, {{u"period"_s, 9}}});
    IndicatorSelection::store(stored, m_settings.suite());
    makePlugin(scratch(u"src"_s), manifestJson(u"vwap"_s));

    EXPECT_EQ(import(scratch(u"src"_s)), u"vwap"_s);
    // Only this flag may change. Comparing whole lists then also catches a second vwap entry, a
    // changed order or a lost period of 9.
    stored.last().enabled = true;
    EXPECT_EQ(selection(), stored);
}

TEST_F(PluginImport, ImportingTwiceReplacesTheCopyAndKeepsOneEntry)
{
    const QString source = scratch(u"src"_s);
    makePlugin(source, manifestJson(u"vwap"_s), u"indicator.js"_s, "// one");
    // Present in the first version only: it would survive if the second import merely copied over
    // the first.
    writeFile(QDir(source).filePath(u"old-only.txt"_s), "old");
    ASSERT_EQ(import(source), u"vwap"_s);

    QFile::remove(QDir(source).filePath(u"old-only.txt"_s));
    writeFile(QDir(source).filePath(u"indicator.js"_s), "// two");
    ASSERT_EQ(import(source), u"vwap"_s);

    EXPECT_EQ(read(QDir(installed(u"vwap"_s)).filePath(u"indicator.js"_s)), "// two");
    EXPECT_FALSE(QFile::exists(QDir(installed(u"vwap"_s)).filePath(u"old-only.txt"_s)));
    const QList<IndicatorConfig> configs = selection();
    // Looking only at the last entry would miss a duplicate, so the entries with this id are
    // counted.
    EXPECT_EQ(
        std::count_if(configs.cbegin(), configs.cend(), [](const IndicatorConfig &c) { return c.id == u"vwap"_s; }), 1);
    EXPECT_EQ(pluginsFolderEntries(), QStringList{u"vwap"_s});
}

TEST_F(PluginImport, AFailedCopyKeepsTheInstalledPluginAndTheSelection)
{
    const QString source = scratch(u"src"_s);
    makePlugin(source, manifestJson(u"vwap"_s), u"indicator.js"_s, "// installed");
    ASSERT_EQ(import(source), u"vwap"_s);
    QList<IndicatorConfig> stored = selection();
    // Makes the stored entry differ from what a successful import leaves: it is switched off and
    // has a parameter. An import that touched the selection before its copy had succeeded would
    // switch it on and fail the comparison below.
    stored.last().params.insert(u"period"_s, 5);
    stored.last().enabled = false;
    IndicatorSelection::store(stored, m_settings.suite());

    // The new version holds a fifo, which cannot be copied: the copy fails half-way.
    writeFile(QDir(source).filePath(u"indicator.js"_s), "// new");
    // The name sorts after indicator.js, so a copy going in name order has already written the new
    // script when it meets the fifo.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(source).filePath(u"zz-fifo"_s)).constData(), 0600), 0);
    EXPECT_FALSE(import(source));

    EXPECT_EQ(read(QDir(installed(u"vwap"_s)).filePath(u"indicator.js"_s)), "// installed");
    EXPECT_EQ(selection(), stored);
    EXPECT_EQ(pluginsFolderEntries(), QStringList{u"vwap"_s});
}

TEST_F(PluginImport, PickingTheInstalledFolderOnlySwitchesItOn)
{
    makePlugin(scratch(u"src"_s), manifestJson(u"vwap"_s), u"indicator.js"_s, "// installed");
    ASSERT_EQ(import(scratch(u"src"_s)), u"vwap"_s);
    // Takes vwap out of the selection while its folder stays installed, so the next import has to
    // add the entry again.
    IndicatorSelection::store(DEFAULT_CHART_INDICATORS(), m_settings.suite());

    // Source and destination are the same folder here. Clearing the destination before copying
    // would destroy the only copy of the script, which the next check would show.
    EXPECT_EQ(import(installed(u"vwap"_s)), u"vwap"_s);
    EXPECT_EQ(read(QDir(installed(u"vwap"_s)).filePath(u"indicator.js"_s)), "// installed");
    EXPECT_EQ(selection().constLast(), (IndicatorConfig{u"vwap"_s, true, {}}));
    EXPECT_EQ(pluginsFolderEntries(), QStringList{u"vwap"_s});
}

TEST_F(PluginImport, AFolderHoldingThePluginsFolderIsRefused)
{
    // The plug-ins folder sits inside the chosen folder: copying would never end.
    const QString parent = QFileInfo(pluginsDir()).absolutePath();
    // The parent gets a valid manifest and script, so the refusal comes from where the folder lies
    // and not from what it holds.
    makePlugin(parent, manifestJson(u"outer"_s));
    QDir().mkpath(pluginsDir());
    EXPECT_FALSE(import(parent));
    EXPECT_EQ(selection(), DEFAULT_CHART_INDICATORS());
    EXPECT_TRUE(pluginsFolderEntries().isEmpty());
}

TEST_F(PluginImport, LinksInTheSourceAreNotCopiedAsLinks)
{
    const QString source = scratch(u"src"_s);
    makePlugin(source, manifestJson(u"vwap"_s, uR"(,"entry":"link.js")"_s), u"real.js"_s, "// real");
    writeFile(scratch(u"secret.txt"_s), "secret");
    // A relative target is resolved from the link's own folder, so this link leads to the real.js
    // beside it, inside the source. Its content is copied as a plain file.
    ASSERT_TRUE(QFile::link(u"real.js"_s, QDir(source).filePath(u"link.js"_s)));
    // This link leads to a file outside the source, and neither the link nor the content may reach
    // the installed folder.
    ASSERT_TRUE(QFile::link(scratch(u"secret.txt"_s), QDir(source).filePath(u"secret.txt"_s)));
    ASSERT_TRUE(QFile::link(scratch(u""_s), QDir(source).filePath(u"loop"_s)));

    ASSERT_EQ(import(source), u"vwap"_s);
    const QFileInfo copied(QDir(installed(u"vwap"_s)).filePath(u"link.js"_s));
    // Reading follows links, so the content check alone would also pass for a copied link.
    EXPECT_FALSE(copied.isSymLink());
    EXPECT_EQ(read(copied.filePath()), "// real");
    // exists() follows links too; as the target is still there, a copied link would be noticed as
    // well as a copied file.
    EXPECT_FALSE(QFileInfo::exists(QDir(installed(u"vwap"_s)).filePath(u"secret.txt"_s)));
    EXPECT_FALSE(QFileInfo(QDir(installed(u"vwap"_s)).filePath(u"loop"_s)).isSymLink());
}

// One plug-in folder that must be refused: its manifest and the name its script is saved under.
struct RefusedCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    const char16_t *manifest;
    const char16_t *scriptName;
};

// Takes WithParamInterface instead of TestWithParam because the fixture already brings in
// testing::Test, which must not be inherited twice.
class PluginImportRefused : public PluginImport, public testing::WithParamInterface<RefusedCase>
{ };

TEST_P(PluginImportRefused, CopiesNothingAndLeavesTheSelection)
{
    const QString source = scratch(u"src"_s);
    // Lies beside the source folder, so "../outside.js" names a file that exists and is refused
    // for its place, not for being missing.
    writeFile(scratch(u"outside.js"_s), "// outside");
    makePlugin(source, QString::fromUtf16(GetParam().manifest).toUtf8(), QString::fromUtf16(GetParam().scriptName),
               "function compute() {}");
    EXPECT_FALSE(import(source));
    EXPECT_EQ(selection(), DEFAULT_CHART_INDICATORS());
    EXPECT_TRUE(pluginsFolderEntries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PluginImportRefused,
    testing::Values(
        RefusedCase{"slashInId", uR"({"id":"a/b","name":"N","kind":"overlay"})", u"indicator.js"},
        RefusedCase{
            "longId",
            uR"({"id":"a2345678901234567890123456789012345678901234567890123456789012345","name":"N","kind":"overlay"})",
            u"indicator.js"},
        RefusedCase{"builtinId", uR"({"id":"sma","name":"N","kind":"overlay"})", u"indicator.js"},
        RefusedCase{"entryMissing", uR"({"id":"x","name":"N","kind":"overlay","entry":"main.js"})", u"other.js"},
        RefusedCase{"entryOutside", uR"({"id":"x","name":"N","kind":"overlay","entry":"../outside.js"})",
                    u"indicator.js"},
        RefusedCase{"entryAbsolute", uR"({"id":"x","name":"N","kind":"overlay","entry":"/etc/hostname"})",
                    u"indicator.js"},
        RefusedCase{"manifestUndecodable", uR"({"id":"x","name":"N"})", u"indicator.js"}),
    [](const testing::TestParamInfo<RefusedCase> &param) { return std::string(param.param.name); });

TEST_F(PluginImport, AFolderWithoutManifestIsRefused)
{
    writeFile(QDir(scratch(u"src"_s)).filePath(u"indicator.js"_s), "function compute() {}");
    EXPECT_FALSE(import(scratch(u"src"_s)));
    // A folder that is not there gives the same empty result as one without a manifest.
    EXPECT_FALSE(import(scratch(u"does-not-exist"_s)));
    EXPECT_EQ(selection(), DEFAULT_CHART_INDICATORS());
}

} // namespace
