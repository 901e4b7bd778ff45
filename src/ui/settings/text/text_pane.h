#pragma once

#include "ui/settings/kit/pane_scaffold.h"
#include "ui/settings/text/text_pane_model.h"

class QComboBox;
class QLabel;
class QSlider;

// The "Text" tab: the typeface of the strips and the panel, and the news text size. Both
// controls store their setting at once. Object names: "typefacePicker", "newsSizeSlider",
// "newsSizeValue".
class TextPane : public PaneScaffold
{
    Q_OBJECT

public:
    explicit TextPane(QWidget *parent = nullptr);

    QComboBox *typefacePicker() const { return m_picker; }
    QSlider *newsSizeSlider() const { return m_slider; }
    QLabel *newsSizeValue() const { return m_value; }

private:
    TextPaneModel m_model;
    QComboBox *m_picker;
    QSlider *m_slider;
    QLabel *m_value;
};
