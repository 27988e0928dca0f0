// Clipping a scan rectangle to an image, as the facade's rectangle overloads do.
#pragma once

#include <opencv2/core.hpp>

inline int max_val_RLC(int a, int b)
{
    return a > b ? a : b;
}
inline int min_val_RLC(int a, int b)
{
    return a > b ? b : a;
}

// Keeps the part of r inside width x height; a rectangle wholly outside ends with a size of 0.
inline void adjust_rect_RLC(cv::Rect& r, int width, int height)
{
    if (r.x < 0) {
        r.width = max_val_RLC(0, r.width + r.x);
        r.x = 0;
    } else if (r.x > width) {
        r.x = width;
    }
    if (r.y < 0) {
        r.height = max_val_RLC(0, r.height + r.y);
        r.y = 0;
    } else if (r.y > height) {
        r.y = height;
    }
    r.width = max_val_RLC(0, min_val_RLC(r.width, width - r.x));
    r.height = max_val_RLC(0, min_val_RLC(r.height, height - r.y));
}
