/* The converter library's C interface: one camera frame into Mono8/8s/16, RGB8/BGR8 or RGB16/BGR16. */
#pragma once

#include "pixelconvert_export.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Converts width x height pixels of srcType at src into dstType at dst; true when dst was written.
 * highBits keeps the top bits of wider samples and left-aligns narrower ones; mode picks the demosaic
 * (0 bilinear, 1 edge-directed green, 2 edge-directed green and diagonal). Neither buffer size is known
 * here: src must hold the whole frame and dst width x height x samples x bytes per sample. */
PIXELCONVERT_EXPORT bool LyxCam_Img_ConvertEx(uint64_t srcType, const void* src, uint64_t width, uint64_t height,
    uint64_t dstType, void* dst, bool highBits, int mode);

/* The same with mode 0, and RGB8/RGB16 destinations written blue first (as BGR8/BGR16). */
PIXELCONVERT_EXPORT bool LyxCam_Img_Convert(
    uint64_t srcType, const void* src, uint64_t width, uint64_t height, uint64_t dstType, void* dst, bool highBits);

#ifdef __cplusplus
}
#endif
