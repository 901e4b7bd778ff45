// Discovery of plug-in folders in a temporary plug-ins directory.
#include "core/indicators/plugins/plugin_loader.h"

#include "plugin_test_support.h"
#include "qt_printers.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Each test writes plug-in folders below pluginsDir() and then asks PluginLoader, which reads them
// from disk through the directory override set in SetUp(). SetUp() does not create the folder
// itself; makePlugin() and writeFile() do that on the way, so a test that uses neither must create
// it or do without.
class PluginDiscovery : public PluginFolderTest
{
protected:
    QString folder(const QString &name) const { return QDir(pluginsDir()).filePath(name); }
};

TEST_F(PluginDiscovery, NoPluginsFolderGivesNothingAndLogsNothing)
{
    // Must exist before discover() runs, as it catches only messages logged during its lifetime.
    const PluginLogCatcher log;
    EXPECT_TRUE(PluginLoader::discover().isEmpty());
    EXPECT_TRUE(log.messages().isEmpty());
}

// A null "entry" counts as none given, so the loader falls back to indicator.js. The manifest
// gives no parameters or bar count either, hence the empty params and the minimum of 1.
TEST_F(PluginDiscovery, FindsAPluginWithItsScriptAndEmptyParams)
{
    makePlugin(folder(u"vwap"_s), R"({"id":"vwap","name":"VWAP","kind":"subpane","entry":null})", u"indicator.js"_s,
               "function compute() {}");
    const auto found = PluginLoader::discover();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id(), u"vwap"_s);
    EXPECT_EQ(found[0].displayName(), u"VWAP"_s);
    EXPECT_EQ(found[0].kind(), IndicatorKind::Subpane);
    EXPECT_EQ(found[0].source(), u"function compute() {}"_s);
    EXPECT_TRUE(found[0].params().isEmpty());
    EXPECT_EQ(found[0].minimumBars(), 1);
}

TEST_F(PluginDiscovery, ReadsFoldersInNameOrderAndKeepsDuplicateIds)
{
    // Folder b carries the id "a". Names sort by character code, so the order is .hidden, C, a, b,
    // and the ids come out as .hidden, C, a, a. The loader leaves duplicates in for its caller to
    // deal with.
    for (const QString &name : {u"b"_s, u"C"_s, u"a"_s, u".hidden"_s})
        makePlugin(folder(name), manifestJson(name == u"b"_s ? u"a"_s : name));
    EXPECT_EQ(PluginLoader::discoveredIDs(), (QStringList{u".hidden"_s, u"C"_s, u"a"_s, u"a"_s}));
}

TEST_F(PluginDiscovery, ABadFolderIsSkippedAndTheOthersStillFound)
{
    makePlugin(folder(u"good"_s), manifestJson(u"good"_s));
    makePlugin(folder(u"nokind"_s), R"({"id":"nokind","name":"No kind"})");
    makePlugin(folder(u"notjson"_s), "{ this is not json");
    makePlugin(folder(u"unsafe"_s), manifestJson(u"a/b"_s));
    QDir().mkpath(folder(u"nomanifest"_s));
    // makePlugin() still writes indicator.js here, so the folder has a script, only not the one
    // its entry names.
    makePlugin(folder(u"noscript"_s), manifestJson(u"noscript-id"_s, uR"(,"entry":"other.js")"_s));
    // A plain file directly in the plug-ins folder is passed over without a message, which is why
    // it is missing from the log below.
    writeFile(folder(u"stray.json"_s), manifestJson(u"stray"_s));

    // Decided once per process, with a warning of its own where no helper sits beside the
    // test program; not what this test is about.
    (void)PluginRunner::preferred();
    const PluginLogCatcher log;
    EXPECT_EQ(PluginLoader::discoveredIDs(), QStringList{u"good"_s});
    // Messages follow folder order. A bad manifest is reported by folder name, since its id may be
    // absent or unusable, while a missing script is reported by id.
    EXPECT_EQ(log.messages(),
              (QStringList{u"skipped plugin (bad manifest): nokind"_s, u"skipped plugin (bad manifest): nomanifest"_s,
                           u"skipped plugin (no entry js): noscript-id"_s, u"skipped plugin (bad manifest): notjson"_s,
                           u"skipped plugin (bad manifest): unsafe"_s}));
}

TEST_F(PluginDiscovery, ALinkedFolderIsNotFollowed)
{
    makePlugin(scratch(u"elsewhere"_s), manifestJson(u"linked"_s));
    // Creating a link needs its parent folder, and the plug-in above was written to the scratch
    // folder instead.
    QDir().mkpath(pluginsDir());
    ASSERT_TRUE(QFile::link(scratch(u"elsewhere"_s), folder(u"linked"_s)));
    EXPECT_TRUE(PluginLoader::discover().isEmpty());
}

// Both folders hold a complete plug-in, so only the ".~" prefix can exclude them. A leading dot
// alone does not: ".hidden" is found above.
TEST_F(PluginDiscovery, SkipsTheImportersStagingFolders)
{
    makePlugin(folder(u".~import-x-1-abc"_s), manifestJson(u"x"_s));
    makePlugin(folder(u".~replaced-x-2"_s), manifestJson(u"x"_s));
    EXPECT_TRUE(PluginLoader::discover().isEmpty());
}

TEST_F(PluginDiscovery, OversizedFilesAreSkipped)
{
    // A manifest just over 64 KiB (padded with an ignored key), and one just under.
    const auto padded = [](qsizetype total, const QString &id) -> QByteArray {
        QByteArray head = QStringLiteral(R"({"id":"%1","name":"N","kind":"overlay","pad":")").arg(id).toUtf8();
        // The 2 subtracted bytes are the closing quote and brace, so the manifest is exactly
        // `total` bytes long and still valid JSON.
        return head + QByteArray(total - head.size() - 2, 'x') + "\"}";
    };
    makePlugin(folder(u"bigmanifest"_s), padded(64 * 1024 + 1, u"bigmanifest"_s));
    makePlugin(folder(u"fullmanifest"_s), padded(64 * 1024, u"fullmanifest"_s));
    // A script just over 4 MiB, and one at the limit.
    const QByteArray body = "function compute() {}\n";
    // Trailing spaces keep the script valid, so size is the only reason to skip it. Both limits
    // are inclusive: 65 536 bytes of manifest pass and 65 537 do not.
    makePlugin(folder(u"bigscript"_s), manifestJson(u"bigscript"_s), u"indicator.js"_s,
               body + QByteArray(4 * 1024 * 1024 + 1 - body.size(), ' '));
    makePlugin(folder(u"fullscript"_s), manifestJson(u"fullscript"_s), u"indicator.js"_s,
               body + QByteArray(4 * 1024 * 1024 - body.size(), ' '));
    EXPECT_EQ(PluginLoader::discoveredIDs(), (QStringList{u"fullmanifest"_s, u"fullscript"_s}));
}

struct EntryCase
{
    const char *name;
    // Pasted into the JSON without escaping, so it must not contain quotes or backslashes.
    const char16_t *entry; // the manifest's "entry"
    bool found;
};

// Uses WithParamInterface because TestWithParam would bring in a second testing::Test base beside
// the one from PluginDiscovery.
class PluginDiscoveryEntry : public PluginDiscovery, public testing::WithParamInterface<EntryCase>
{ };

TEST_P(PluginDiscoveryEntry, MustStayInsideThePluginFolder)
{
    // Around the plug-in: a script beside the plug-ins folder and links of every kind.
    writeFile(QDir(pluginsDir()).filePath(u"outside.js"_s), "function compute() {}");
    const QString plugin = folder(u"p"_s);
    // The script is written to lib/main.js whatever the entry says, so only the entry differs
    // between cases.
    makePlugin(plugin, manifestJson(u"p"_s, uR"(,"entry":"%1")"_s.arg(QString::fromUtf16(GetParam().entry))),
               u"lib/main.js"_s, "function compute() {}");
    ASSERT_TRUE(QFile::link(u"lib/main.js"_s, QDir(plugin).filePath(u"inner-link.js"_s)));
    // A relative target is resolved from the link's own folder, so this one leads from p up to the
    // plug-ins folder.
    ASSERT_TRUE(QFile::link(u"../outside.js"_s, QDir(plugin).filePath(u"outer-link.js"_s)));
    // Reading this device never reaches an end, and opening the FIFO below for reading would wait
    // for a writer that never comes. A loader that opened either like a normal file would hang.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, QDir(plugin).filePath(u"device.js"_s)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(plugin).filePath(u"fifo.js"_s)).constData(), 0600), 0);
    // The byte 0xE9 followed by a quote is not valid UTF-8.
    writeFile(QDir(plugin).filePath(u"latin1.js"_s), "var name = '\xe9';");

    EXPECT_EQ(PluginLoader::discover().size(), GetParam().found ? 1 : 0);
}

// What counts is where the path ends up, not how it is spelled: "./lib/main.js" and a link to it
// stay inside, while "lib/../../outside.js" goes down one folder and up two, ending beside p.
INSTANTIATE_TEST_SUITE_P(
    Table, PluginDiscoveryEntry,
    testing::Values(EntryCase{"nested", u"lib/main.js", true}, EntryCase{"dotted", u"./lib/main.js", true},
                    EntryCase{"linkInside", u"inner-link.js", true}, EntryCase{"parent", u"../outside.js", false},
                    EntryCase{"parentInMiddle", u"lib/../../outside.js", false},
                    EntryCase{"absolute", u"/etc/hostname", false}, EntryCase{"linkOutside", u"outer-link.js", false},
                    EntryCase{"device", u"device.js", false}, EntryCase{"fifo", u"fifo.js", false},
                    EntryCase{"folder", u"lib", false}, EntryCase{"empty", u"", false},
                    EntryCase{"notUtf8", u"latin1.js", false}),
    [](const testing::TestParamInfo<EntryCase> &param) { return std::string(param.param.name); });

// No process writes to the FIFO, so a plain open for reading would never return. Finding "good"
// shows that the scan went past it.
TEST_F(PluginDiscovery, AFifoManifestDoesNotBlock)
{
    QDir().mkpath(folder(u"fifo"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder(u"fifo"_s)).filePath(u"manifest.json"_s)).constData(), 0600), 0);
    makePlugin(folder(u"good"_s), manifestJson(u"good"_s));
    EXPECT_EQ(PluginLoader::discoveredIDs(), QStringList{u"good"_s});
}

TEST_F(PluginDiscovery, RunsOffTheCallingThreadWhenAsked)
{
    makePlugin(folder(u"one"_s), manifestJson(u"one"_s));
    QFuture<QList<PluginIndicator>> future = PluginLoader::discoverAsync();
    // Also keeps the worker from outliving the test, whose end resets the directory override and
    // deletes the temporary folder.
    future.waitForFinished();
    // The future delivers one result, the whole list, and not one result per plug-in.
    ASSERT_EQ(future.resultCount(), 1);
    ASSERT_EQ(future.result().size(), 1);
    EXPECT_EQ(future.result()[0].id(), u"one"_s);
}

// A plain TEST, because the fixture would set the override. The assertion also checks that the
// tests before it have reset theirs.
TEST(PluginLoaderDirectory, DefaultsToTheAppDataIndicatorsFolder)
{
    ASSERT_FALSE(PluginLoader::directoryOverride);
    EXPECT_EQ(PluginLoader::directory(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(u"indicators"_s));
}

} // namespace
