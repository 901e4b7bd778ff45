#pragma once

#include "ui/settings/kit/pane_scaffold.h"
#include "ui/settings/motion/motion_pane_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

// The "Motion" tab: the marquee's speed, frame rate, pause on hover and scrub strength, each
// stored at once (the sliders continuously while dragged). The scrub block is dimmed and inert
// while pausing on hover is off. Object names: "speedSlider", "speedValue", "smoothnessPicker",
// "pauseToggle", "scrubBlock", "scrubSlider", "scrubValue".
class MotionPane : public PaneScaffold
{
    Q_OBJECT

public:
    explicit MotionPane(QWidget *parent = nullptr);

    const MotionPaneModel &model() const { return m_model; }

private:
    MotionPaneModel m_model;
};
