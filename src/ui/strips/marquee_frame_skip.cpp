/*
 * Compares the row's offset and motion setting with those last painted; with nothing remembered,
 * no frame counts as a repeat.
 */
#include "ui/strips/marquee_frame_skip.h"

void MarqueeFrameSkip::painted(const ScrollingRow &row, double time, double displayScale, bool reduceMotion)
{
    m_last = Painted{row.offset(time, displayScale), reduceMotion};
}

bool MarqueeFrameSkip::repeats(const ScrollingRow &row, double time, double displayScale, bool reduceMotion) const
{
    return m_last && *m_last == Painted{row.offset(time, displayScale), reduceMotion};
}
