// Reading an ROI shape text into shapes: one pure function, references answered by a resolver.
#pragma once

#include "variantdata/point.h"
#include "variantdata/shape.h"
#include "visionbasics_export.h"

#include <QString>

namespace visionbase {

// The number an unreadable reference gives; the reader uses it like any other number.
inline constexpr double kFailValue = -999999999.0;

// What the "R" items of a text address: the element's value variables by index. An index that
// addresses nothing gives 0, no points or no shapes.
class VISIONBASICS_EXPORT ShapeTextResolver {
public:
    virtual ~ShapeTextResolver() = default;
    virtual double number(int index) const = 0;
    virtual KwoPointArray points(int index) const = 0;
    virtual KwoShapeArray shapes(int index) const = 0;
    // The points of the contour that a reference gives, for shapes along contours.
    virtual KwoPointArray contourPoints(int) const { return {}; }
};

// Bounds on what one text may ask for; texts come from stored settings and may say anything.
struct ShapeTextLimits {
    int maxShapes = 100000; // shapes one text yields at most; more are not appended
    int maxGridCells = 10000; // rows x columns of a grid; a larger grid yields nothing
    int maxPoints = 100000; // points of one point list; a longer list yields nothing
};

// The shapes of the first record of text, in the order they are built; empty when it yields none.
VISIONBASICS_EXPORT KwoShapeArray readShapeText(
    const QString& text, const ShapeTextResolver& resolver, const ShapeTextLimits& limits = {});

} // namespace visionbase
