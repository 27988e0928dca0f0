// The AOI rectangle an edit leaves, clamped to the frame and fitted to the camera's Width and Height rules.
#pragma once

namespace imagewnd {

struct AoiRect {
    double x1, y1, x2, y2;
};

struct AoiRules {
    int frameWidth, frameHeight;
    int minWidth, incWidth;
    int minHeight, incHeight;
};

// The height minimum is applied after the alignment, so y1 need not be a multiple of the increment.
// An increment of 0 or less (unknown feature) aligns nothing.
AoiRect snapAoi(AoiRect r, const AoiRules& rules);

} // namespace imagewnd
