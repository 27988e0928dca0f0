// BoundRect: the bounding box of one region, all four sides inclusive.
#pragma once

struct BoundRect {
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    bool operator==(const BoundRect&) const = default;
};
