// Clipping a scan rectangle to an image, as the facade's rectangle overloads do.
#pragma once

#include <algorithm>
#include <climits>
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
    // A caller's far corner may lie past what an int holds; the sums are taken wide.
    if (r.x < 0) {
        r.width = static_cast<int>(std::max<long long>(0, std::min<long long>(INT_MAX, 0LL + r.width + r.x)));
        r.x = 0;
    } else if (r.x > width) {
        r.x = width;
    }
    if (r.y < 0) {
        r.height = static_cast<int>(std::max<long long>(0, std::min<long long>(INT_MAX, 0LL + r.height + r.y)));
        r.y = 0;
    } else if (r.y > height) {
        r.y = height;
    }
    r.width = max_val_RLC(0, min_val_RLC(r.width, width - r.x));
    r.height = max_val_RLC(0, min_val_RLC(r.height, height - r.y));
}
