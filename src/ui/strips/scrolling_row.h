#pragma once

#include <QList>
#include <QRectF>
#include <Qt>

#include <functional>
#include <optional>

class QPainter;

// Where the items of a marquee row stand at a given clock time: pure layout maths over the
// items' widths, for the strips to paint and hit-test.
//
// One pass of the row is the items side by side with `spacing` between them. When the pass is
// wider than the frame (and motion is not reduced) the row scrolls: two copies follow each
// other `spacing` apart and move left at `pixelsPerSecond`, so after one period (a pass plus
// the gap) the picture repeats exactly. Offsets are whole device pixels. Otherwise a single
// pass stands still where the horizontal part of `fitsAlignment` puts it.
class ScrollingRow
{
public:
    // An item of the row and its left edge, relative to the frame's left edge.
    struct Placement
    {
        qsizetype item = 0;
        double x = 0;
        friend bool operator==(const Placement &, const Placement &) = default;
    };

    using ItemPainter = std::function<void(QPainter &painter, qsizetype item, const QRectF &itemRect)>;

    ScrollingRow() = default;
    // Widths that are negative or not finite count as 0.
    ScrollingRow(double pixelsPerSecond, double frameWidth, double spacing, Qt::Alignment fitsAlignment,
                 QList<double> itemWidths);

    double pixelsPerSecond() const { return m_pixelsPerSecond; }
    double frameWidth() const { return m_frameWidth; }
    double spacing() const { return m_spacing; }
    Qt::Alignment fitsAlignment() const { return m_fitsAlignment; }
    const QList<double> &itemWidths() const { return m_widths; }

    // Width of one pass.
    double contentWidth() const { return m_contentWidth; }
    // One pass plus the gap before the next copy; at least 1.
    double period() const;
    // The row scrolls only when its content is strictly wider than the frame and motion is not
    // reduced; only then does it need frames.
    bool scrolls(bool reduceMotion) const;

    // Left edge of the first copy while scrolling, in [-period, 0], snapped to whole device
    // pixels of a display at `displayScale` (scales below 1 count as 1). A negative speed
    // counts as 0.
    static double offset(double time, double pixelsPerSecond, double period, double displayScale);
    double offset(double time, double displayScale) const;
    // The first time after `time` at which offset() changes: the row's next step of a device
    // pixel, or its jump back at the end of a period. Infinity for a row that does not move.
    static double nextMove(double time, double pixelsPerSecond, double period, double displayScale);
    double nextMove(double time, double displayScale) const;

    // The items that show in the frame (any part of them strictly inside it), left to right;
    // an item shows twice when both copies reach into the frame.
    QList<Placement> placements(double time, double displayScale, bool reduceMotion) const;
    // The item under `x` (relative to the frame's left edge), if any.
    std::optional<qsizetype> itemAt(double x, double time, double displayScale, bool reduceMotion) const;

    // Paints the visible items into `frame`, clipped to it on whole device pixels, by calling
    // `paintItem` with each item's rectangle (the frame's full height). The display scale is
    // the painter's device pixel ratio.
    void paint(QPainter &painter, const QRectF &frame, double time, bool reduceMotion,
               const ItemPainter &paintItem) const;

private:
    double staticOrigin() const;

    double m_pixelsPerSecond = 0;
    double m_frameWidth = 0;
    double m_spacing = 0;
    Qt::Alignment m_fitsAlignment = Qt::AlignLeading | Qt::AlignVCenter;
    QList<double> m_widths;
    QList<double> m_starts; // left edge of each item within one pass
    double m_contentWidth = 0;
};
