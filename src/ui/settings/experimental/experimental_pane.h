#pragma once

#include "ui/settings/experimental/experimental_pane_model.h"
#include "ui/settings/kit/pane_scaffold.h"

class FormSection;

// The "Experimentals" tab: the animated strip background (switch, style, colour and a live
// preview) and the island the strips sit beside (switch, height). Every control stores its
// setting at once; rows that depend on a switch are removed while it is off. Object names:
// "shaderToggle", "stylePicker", "colorPicker", "shaderPreview", "shaderRows", "fullNotchToggle",
// "islandRows", "islandHeightValue", "islandHeightDown", "islandHeightUp".
class ExperimentalPane : public PaneScaffold
{
    Q_OBJECT

public:
    explicit ExperimentalPane(QWidget *parent = nullptr);

    const ExperimentalPaneModel &model() const { return m_model; }

private:
    ExperimentalPaneModel m_model;
};
