// Drop rule of the drag-to-draw tools.
#include "draw_tool.h"

#include "od_rect1.h"
#include "od_rect2.h"

// Decides at the end of a drawing gesture whether the new shape is dropped. A gesture without
// travel drops it whatever its kind; after that only the two rectangle kinds are measured, through
// GetParam, and a failing GetParam keeps the shape.
bool dropDrawnShape(ODShape* shape, QPointF pressPos, QPointF lastPos)
{
    if (std::fabs(pressPos.x() - lastPos.x()) <= 1e-12 && std::fabs(pressPos.y() - lastPos.y()) <= 1e-12)
        return true;
    if (shape->GetDrawMode() == DRAW_RECT) {
        double x1 = -1.0, y1 = -1.0, x2 = -1.0, y2 = -1.0;
        int direction = 0, count = 0;
        if (!static_cast<ODRect1*>(shape)->GetParam(&x1, &y1, &x2, &y2, &direction, &count))
            return false;
        // Casting cuts a side of 1.9 to 1, so both sides must reach 2.
        const int dx = static_cast<int>(x1 - x2), dy = static_cast<int>(y2 - y1);
        return std::abs(dx) < 2 || std::abs(dy) < 2;
    }
    if (shape->GetDrawMode() == DRAW_RECT2) {
        double cx = -1.0, cy = -1.0, w = -1.0, h = -1.0, angle = -1.0;
        int direction = -1, count = -1;
        if (!static_cast<ODRect2*>(shape)->GetParam(&cx, &cy, &w, &h, &angle, &direction, &count))
            return false;
        return std::fabs(w) < 2.0 || std::fabs(h) < 2.0;
    }
    return false;
}
