#pragma once

class QPainter;

// How many device pixels make a point on whatever a painter draws on.
namespace PaintScale {

// The painter's device pixel ratio; 1 without a device, or where the device reports a ratio
// that is not a positive, finite number. Rules of their own (a whole-pixel grid never finer
// than a point, say) are the caller's.
double of(const QPainter &painter);

// `ratio` when it is a positive, finite number, else 1.
double usable(double ratio);

} // namespace PaintScale
