/*
 * Runs a modal folder chooser with an added explanation and passes the first chosen folder to
 * importFolder(), whose result is returned unchanged. Cancelling or an empty selection ends with
 * nullopt before any import starts.
 */
#include "ui/settings/experimental/plugin_import_dialog.h"

#include "core/indicators/plugins/plugin_importer.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace PluginImporter {

std::optional<QString> importViaPanel(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own dialog, so the explanation below can be shown on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, u"Import"_s);
    // A child of the dialog, so it is destroyed together with it when the function returns.
    auto *message =
        new QLabel(u"Choose an indicator plugin folder (must contain manifest.json and its .js entry). Imported "
                   "indicators run user-provided code — only import scripts you trust."_s,
                   &dialog);
    message->setWordWrap(true);
    message->setObjectName(u"pluginImportMessage"_s);
    // Adds the message as a new bottom row across all columns. The cast guards against a dialog
    // whose layout is not a grid.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return importFolder(chosen.constFirst());
}

} // namespace PluginImporter
