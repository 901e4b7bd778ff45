#pragma once

#include "core/models/strip_style.h"

#include <QList>
#include <QString>

#include <optional>

// What the Experimental pane shows and does, without widgets: the shader background switch
// with its style and colour, the simulated island switch with its height and its preview on a
// notched display, which rows are present, and the pane's texts. It reads and writes those six
// settings and keeps nothing of its own; rows that go away leave their settings as they are.
class ExperimentalPaneModel
{
public:
    struct StyleEntry
    {
        ShaderStyle style;
        QString text;
    };
    struct ColorEntry
    {
        ShaderColor color;
        QString text;
    };

    // The island height stepper.
    static constexpr double islandMinimum = 26;
    static constexpr double islandMaximum = 44;
    static constexpr double islandStep = 1;
    // The live preview of the shader.
    static constexpr int previewHeight = 64;
    static constexpr double previewRadius = 8;

    static QString shaderTitle();
    static QString shaderCaption();
    static QString styleTitle();
    static QString colorTitle();
    static QString fullNotchHeader();
    static QString fullNotchTitle();
    static QString fullNotchCaption();

    // The twelve styles and the nine colours in their order, as the pickers show them.
    static QList<StyleEntry> styleEntries();
    static QList<ColorEntry> colorEntries();

    bool shaderEnabled() const;
    void setShaderEnabled(bool on) const;
    ShaderStyle style() const;
    void setStyle(ShaderStyle style) const;
    ShaderColor color() const;
    void setColor(ShaderColor color) const;
    bool fullNotch() const;
    void setFullNotch(bool on) const;
    double islandHeight() const;
    bool fullNotchOnNotched() const;
    void setFullNotchOnNotched(bool on) const;

    // The style and colour pickers and the preview are present only while the shader is on;
    // the height stepper and the notched preview switch only while the simulated island is.
    bool showsShaderRows() const { return shaderEnabled(); }
    bool showsIslandRows() const { return fullNotch(); }

    // One click of the stepper: the stored height moves by one point, held to 26…44.
    void stepIslandHeight(int direction) const;
    bool canIncreaseIslandHeight() const;
    bool canDecreaseIslandHeight() const;
    // "Island height: 32 pt", the height truncated toward zero.
    static QString islandHeightText(double height);
};
