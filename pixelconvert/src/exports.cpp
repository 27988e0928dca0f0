// The two exported C functions of libpixelconvert.
#include "lyx/pixelconvert/convert.h"
#include "pixelconvert/LyxPixelConvert.h"

extern "C" {

// Forwards the C calls to convert_unchecked, which turns exceptions into false; buffer sizes are
// the caller's responsibility.
bool LyxCam_Img_ConvertEx(uint64_t srcType, const void* src, uint64_t width, uint64_t height, uint64_t dstType,
    void* dst, bool highBits, int mode)
{
    return lyx::pixelconvert::convert_unchecked(srcType, src, width, height, dstType, dst, highBits, mode);
}

// An RGB8 request becomes BGR8 through blue_first before the shared path sees it.
bool LyxCam_Img_Convert(
    uint64_t srcType, const void* src, uint64_t width, uint64_t height, uint64_t dstType, void* dst, bool highBits)
{
    return lyx::pixelconvert::convert_unchecked(
        srcType, src, width, height, lyx::pixelconvert::blue_first(dstType), dst, highBits, 0);
}
}
