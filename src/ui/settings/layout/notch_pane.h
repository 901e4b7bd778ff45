#pragma once

#include "ui/settings/kit/pane_scaffold.h"
#include "ui/settings/layout/notch_pane_model.h"

#include "core/prefs/observation.h"

#include <memory>

class FormSection;
class NudgePad;
class QAbstractButton;
class QLabel;
class QSlider;

// The "Layout" tab: the island's width, what each side of the notch shows, the strips beside a
// full-screen app, the drop-down panel, the ticker strip's paging and the per-display
// calibration with its nudge pad. Every control stores its setting at once and follows changes
// made elsewhere. The pane owns its model; when it goes, the calibration guide goes off.
//
// Object names: "widthLayout", "islandWidthSlider", "islandWidthCaption", "leftWidthSlider",
// "leftWidthCaption", "rightWidthSlider", "rightWidthCaption", "leftSidePicker",
// "rightSidePicker", "fullscreen-show", "fullscreen-hide", "fullscreen-hideWhileMedia",
// "chartsPerView", "candleTimeframe", "newsRowsSlider", "chartsOpenAt", "panelHeightSlider",
// "tickerDisplayMode", "slotsPerPage", "pageRotation" (the steppers' labels; their buttons
// add "Down" and "Up"), "displayName", "pixelScale", "nudgePad", "heightPx", "heightPt",
// "horizontalPx", "horizontalPt", "verticalPx", "verticalPt", "moveIslandUp",
// "moveIslandDown", "resetToAuto".
class NotchPane : public PaneScaffold
{
    Q_OBJECT

public:
    explicit NotchPane(QWidget *parent = nullptr);
    // A pane over given screens (tests and demos).
    explicit NotchPane(NotchPaneModel::ScreenSource screens, QWidget *parent = nullptr);
    ~NotchPane() override;

    const NotchPaneModel &model() const { return m_model; }
    NudgePad *nudgePad() const { return m_pad; }

private:
    void buildWidth();
    void buildSides();
    void buildFullscreen();
    void buildPanel();
    void buildTicker();
    void buildCalibration();
    // The calibration read-outs, the scale and the display's name, from the current settings.
    void showCalibration();
    // The panel-height slider's range and value, from the current screen and settings.
    void showPanelHeight();

    NotchPaneModel m_model;
    NudgePad *m_pad = nullptr;
    QWidget *m_islandWidth = nullptr;
    QSlider *m_panelHeight = nullptr;
    QLabel *m_panelHeightLabel = nullptr;
    double m_panelHeightMax = 0;
    QLabel *m_displayName = nullptr;
    QLabel *m_scale = nullptr;
    struct Readout
    {
        QLabel *px = nullptr;
        QLabel *pt = nullptr;
    };
    Readout m_height, m_horizontal, m_vertical;
    QAbstractButton *m_reset = nullptr;
    // Declared after the model, so it ends before the model goes.
    std::shared_ptr<Prefs::CompositeObservation> m_observation;
};
