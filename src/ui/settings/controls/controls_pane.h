#pragma once

#include "ui/settings/controls/controls_pane_model.h"
#include "ui/settings/kit/pane_scaffold.h"

class QCheckBox;
class QLabel;
class QWidget;

// The "Controls" tab: the switches of the global hotkey and the four-finger tap, each stored
// at once, with a warning row under each switch that appears only while its input cannot
// work. Object names: "hotkeyToggle", "hotkeyProblem", "fourFingerToggle", "tapWarning".
class ControlsPane : public PaneScaffold
{
    Q_OBJECT

public:
    explicit ControlsPane(QWidget *parent = nullptr);
    // With the platform's answers given (tests).
    explicit ControlsPane(ControlsPaneModel::Platform platform, QWidget *parent = nullptr);

    const ControlsPaneModel &model() const { return m_model; }

private:
    void showModel();

    ControlsPaneModel m_model;
    QWidget *m_hotkeyProblem = nullptr;
    QLabel *m_hotkeyProblemText = nullptr;
    QWidget *m_tapWarning = nullptr;
};
