/*
 * Supplies a pixel ratio that callers can multiply or divide by, whatever the painter's device
 * reports.
 */
#include "ui/components/paint_scale.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace PaintScale {

double of(const QPainter &painter)
{
    return painter.device() ? usable(painter.device()->devicePixelRatioF()) : 1.0;
}

double usable(double ratio)
{
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

} // namespace PaintScale
