#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace PluginImporter {

// Asks for a plug-in folder with a folder chooser and imports it (importFolder); nothing when
// the user cancels or the import fails. Modal; call on the main thread.
std::optional<QString> importViaPanel(QWidget *parent = nullptr);

} // namespace PluginImporter
