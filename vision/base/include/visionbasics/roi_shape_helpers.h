// Placing shapes along a curve: resampling a polyline and turning its samples into rings or rectangles.
#pragma once

#include "variantdata/point.h"
#include "variantdata/shape.h"
#include "visionbasics_export.h"

namespace visionbase {

// Appends samples s apart along the polyline, the first input point first, and one spacing past the
// last sample on the line. Zero-length segments are stepped over. False, with nothing appended, when
// the samples would pass maxPoints or the spacing is not a positive finite number.
VISIONBASICS_EXPORT bool resampleAtSpacing(const KwoPointArray& line, float s, KwoPointArray& out, int maxPoints);
// Appends count samples spread evenly along the polyline, its ends included.
VISIONBASICS_EXPORT bool resampleToCount(const KwoPointArray& line, float count, KwoPointArray& out, int maxPoints);

// Shapes on the points: mode 0 spreads count shapes evenly by index, any other mode puts one at every
// count-th point. Kind 0 rings with radii a and b, kind 1 rectangles a by b turned along the curve.
// A count that is negative (the fail value included) or an empty contour gives no shapes; at most
// maxShapes are made.
VISIONBASICS_EXPORT KwoShapeArray shapesAlong(
    const KwoPointArray& points, double a, double b, int kind, int mode, int count, int maxShapes = 100000);

} // namespace visionbase
