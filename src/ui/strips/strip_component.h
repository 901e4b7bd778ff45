#pragma once

#include "ui/strips/marquee_clock.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>

class Clock;
class Expansion;
class FrameDriver;
class QPainter;

// The edge of a flank that meets the island or the camera housing; the other edge is its
// outer edge. The left flank meets it with its trailing (right) edge, the right flank with its
// leading (left) edge.
enum class NotchEdge { Leading, Trailing };

// The size and frame of one flank as the strip row hands it to its strip, in points.
struct FlankLayout
{
    double width = 0;
    double height = 0;
    NotchEdge notchEdge = NotchEdge::Trailing;
    double outerBottomCornerRadius = 12;
    bool paintsBackground = true;

    friend bool operator==(const FlankLayout &, const FlankLayout &) = default;
};

// What every strip shares with the rest of the program: the wall clock, the marquee clock, the frame driver,
// the drop-down panel's expansion and whether the desktop asks for less motion. Tests build
// one over a fake clock.
struct StripContext
{
    Clock &wall; // wall time and timers
    MarqueeClock &clock;
    FrameDriver &frames;
    Expansion &expansion;
    std::function<bool()> reduceMotion = {}; // empty: motion is never reduced

    bool isMotionReduced() const { return reduceMotion && reduceMotion(); }
};

// One flank's content: drawn by the strip row into the flank's rectangle, not a widget of its
// own. The row paints the flank's background and clips to its outline; the strip paints what
// lies on it and handles the pointer over it.
//
// Hovering pauses every marquee while the pause-on-hover setting is on. The pause belongs to
// this strip and is given back when the pointer leaves, when the strip is hidden and when it is
// destroyed, so no marquee stays frozen behind a hidden or rebuilt panel.
class StripComponent : public QObject
{
    Q_OBJECT
public:
    explicit StripComponent(StripContext context, QObject *parent = nullptr);
    ~StripComponent() override;

    const FlankLayout &layout() const { return m_layout; }
    void setLayout(const FlankLayout &layout);

    // Whether the strip is on screen. A hidden strip asks for no frames and holds no pause.
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    // The pointer entered (true) or left (false) the flank.
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);

    // Paints the content into `frame`, the flank's rectangle in the painter's coordinates. The
    // painter is already clipped to the flank's outline; its device pixel ratio is the
    // display's scale.
    virtual void paint(QPainter &painter, const QRectF &frame) = 0;
    // A primary click at `pos`, relative to the flank's top-left corner.
    virtual void click(QPointF pos) = 0;
    // The desktop's wish for less motion may have changed: a marquee stops or starts. By
    // default the strip repaints and decides again as it paints.
    virtual void reduceMotionChanged() { Q_EMIT updateRequested(); }

Q_SIGNALS:
    // Something on the flank changed: repaint it.
    void updateRequested();

protected:
    const StripContext &context() const { return m_context; }
    // Called after the layout or the shown state changed.
    virtual void layoutChanged() { }
    virtual void shownChanged() { }

private:
    StripContext m_context;
    FlankLayout m_layout;
    bool m_shown = false;
    bool m_hovered = false;
    MarqueeClock::HoverPause m_pause;
};
