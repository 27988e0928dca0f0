// The converter's demosaic entry: checks a Bayer hand-off and runs the selected variant.
#pragma once

#include <cstdint>

namespace ImageUtilAcc {

// Order code (the 8-bit Bayer code of the colour order) of a Bayer pixel type of any width, or 0.
unsigned long long _to_bayer_type(unsigned long long pixelType);

// False, writing nothing, for odd or sub-4 sizes, null buffers, a depth other than 8 or 16, or a code that
// is not one of the four order codes. mode 1 and 2 select the edge-directed variants, anything else bilinear.
bool trans_bayer_to_rgb_ex(unsigned long long code, const void* src, int width, int height, void* dst,
    unsigned short depth, bool bgr, int mode);

} // namespace ImageUtilAcc
