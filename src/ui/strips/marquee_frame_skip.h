#pragma once

#include "ui/strips/scrolling_row.h"

#include <optional>

// Remembers where a strip last painted its scrolling row, so that a frame which would put the
// row on the very same device pixels asks for no repaint. A slow marquee moves by less than a
// pixel on most frames of a fast rate; drawing those again would give the same picture.
class MarqueeFrameSkip
{
public:
    // The row was painted at `time` on a display of `displayScale`, with motion reduced or not.
    void painted(const ScrollingRow &row, double time, double displayScale, bool reduceMotion);
    // Something else was painted, or the row changed: the next frame repaints.
    void forget() { m_last.reset(); }

    // Whether painting the row at `time` would give the picture last painted.
    bool repeats(const ScrollingRow &row, double time, double displayScale, bool reduceMotion) const;

private:
    struct Painted
    {
        double offset = 0; // whole device pixels
        bool reduceMotion = false;
        friend bool operator==(const Painted &, const Painted &) = default;
    };

    std::optional<Painted> m_last;
};
