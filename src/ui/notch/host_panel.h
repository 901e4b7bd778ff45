#pragma once

#include "core/models/notch_geometry.h"
#include "core/models/screen_info.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class ShaderDriver;
class StripRow;
struct StripContext;

// One borderless, never-focused, always-on-top window per qualifying screen, across the top
// edge: the two strips with the island between them, growing downwards while the drop-down
// panel is open. It takes clicks only where it draws, so the desktop below stays usable.
class HostPanel : public QWidget
{
    Q_OBJECT

public:
    // Builds, places and shows the panel, its strips sharing `context` and the island
    // background's `shader`.
    HostPanel(const ScreenInfo &screen, const StripContext &context, ShaderDriver &shader);
    ~HostPanel() override;

    // Moves the panel to its frame on `screen`; with `animate`, over 0.18 s.
    void relayout(const ScreenInfo &screen, bool expanded, double expandedExtra, bool animate);

    const NotchGeometry &notchGeometry() const { return m_geometry; }
    // The frame the panel was last given, in global device-independent pixels.
    QRect targetFrame() const { return m_target; }

    // The parts of the panel that are drawn, in its own coordinates: the strip row (without the
    // gap of a real camera housing) and, while expanded, the drop-down area.
    QRegion paintedRegion() const;

    // The strips and everything around them.
    StripRow &stripRow() const { return *m_row; }

Q_SIGNALS:
    // The pointer left the panel; where no global pointer events exist this is how an open
    // drop-down panel learns that the pointer went away.
    void pointerLeft();

protected:
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyFrame(const QRect &frame);
    void updateInputShape();

    NotchGeometry m_geometry;
    QRect m_target;
    QPointer<QVariantAnimation> m_animation;
    StripRow *m_row; // a child
};
