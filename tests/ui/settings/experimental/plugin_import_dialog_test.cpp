// The plug-in folder picker: cancelling changes nothing; choosing a folder imports it.
#include "ui/settings/experimental/plugin_import_dialog.h"

#include "core/indicators/indicator_selection.h"
#include "core/indicators/plugins/plugin_loader.h"

#include "qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs the import panel from the choice of a folder to the stored indicator selection.
// importViaPanel() blocks while its dialog is open, so a test first queues its action with
// whenShown() and then makes the call. The action has to close the dialog, or the call does not
// return. The result is the plug-in's id, or a false value after a cancel.
class PluginImportPanel : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // The folder is named but not created, so that the cancel test can check that it still
        // does not exist.
        PluginLoader::directoryOverride = m_root.filePath(u"indicators"_s);
        IndicatorSelection::store(DEFAULT_CHART_INDICATORS());
    }
    // The override is static and would otherwise carry over into later tests.
    void TearDown() override { PluginLoader::directoryOverride.reset(); }

    // Runs `act` on the panel once it is shown (it is modal, so from the event loop).
    static void whenShown(std::function<void(QFileDialog &)> act)
    {
        // The zero timer cannot fire before an event loop runs, which here is the dialog's own.
        // The action is copied into the lambda because whenShown() has returned by then.
        QTimer::singleShot(0, qApp, [act] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
    }

    QTemporaryDir m_root;
};

TEST_F(PluginImportPanel, AsksForAFolderWithThePromptAndTheWarning)
{
    whenShown([](QFileDialog &dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), u"Import"_s);
        auto *message = dialog.findChild<QLabel *>(u"pluginImportMessage"_s);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(),
                  u"Choose an indicator plugin folder (must contain manifest.json and its .js entry). "
                  "Imported indicators run user-provided code — only import scripts you trust."_s);
        dialog.reject();
    });
    EXPECT_FALSE(PluginImporter::importViaPanel());
}

TEST_F(PluginImportPanel, CancellingChangesNothing)
{
    whenShown([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(PluginImporter::importViaPanel());
    EXPECT_EQ(IndicatorSelection::load(), DEFAULT_CHART_INDICATORS());
    EXPECT_FALSE(QDir(PluginLoader::directory()).exists());
}

TEST_F(PluginImportPanel, TheChosenFolderIsImported)
{
    const QString source = m_root.filePath(u"source"_s);
    QDir().mkpath(source);
    QFile manifest(QDir(source).filePath(u"manifest.json"_s));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"id":"vwap","name":"VWAP","kind":"overlay"})");
    manifest.close();
    QFile script(QDir(source).filePath(u"indicator.js"_s));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("function compute(c) { return {series: []}; }");
    script.close();

    whenShown([source](QFileDialog &dialog) {
        // The dialog goes to the parent folder and selects the source by name, as a user would.
        dialog.setDirectory(QFileInfo(source).absolutePath());
        dialog.selectFile(QFileInfo(source).fileName());
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog &>(dialog).accept();
    });
    EXPECT_EQ(PluginImporter::importViaPanel(), u"vwap"_s);
    // The imported indicator comes after the defaults stored in SetUp.
    EXPECT_EQ(IndicatorSelection::load().constLast(), (IndicatorConfig{u"vwap"_s, true, {}}));
}

} // namespace
