// The camera layer's conversion kernels to 8-bit grey or 3-byte colour, each checking its arguments.
#pragma once

#include "lyx/imgtool/channel_order.h"

#include <cstdint>

// Every kernel returns false, writing nothing, for a null pointer, a zero width or height, or a size whose bytes no
// buffer can have (past PTRDIFF_MAX).
// Colour kernels write three bytes per pixel in `order` (blue first unless told otherwise).
namespace ImageToolEx {

using lyx::imgtool::Order;
using Byte = std::uint8_t;

// 2-byte samples to (sample >> (depth - 8)) & 0xFF; false also for a depth of 8 or less.
bool TransDual(const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height, int depth, bool littleEndian16);
// LSB-first packed groups (10: 5 bytes/4 pixels, 12: 3/2, 14: 7/4); a final partial group stays unwritten.
bool TransMonoP(const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height, int depth);
// GigE packing: the most significant byte of each pixel.
bool TransPacked(const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height);
bool TransRGB(const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height, Order order = Order::Bgr);
bool TransRGB565p(const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height, Order order = Order::Bgr);
bool TransBGR565p(const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height, Order order = Order::Bgr);

// Bayer demosaic with cell-copy borders; false also below 2 pixels in either direction.
#define LYX_CAMERA_BAYER_KERNELS(X)                                                                                    \
    X(TransBayerGR8, 0x01080008)                                                                                       \
    X(TransBayerRG8, 0x01080009)                                                                                       \
    X(TransBayerGB8, 0x0108000A)                                                                                       \
    X(TransBayerBG8, 0x0108000B)
#define LYX_DECLARE_BAYER_KERNEL(name, pattern)                                                                        \
    bool name(const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height, Order order = Order::Bgr);
LYX_CAMERA_BAYER_KERNELS(LYX_DECLARE_BAYER_KERNEL)
#undef LYX_DECLARE_BAYER_KERNEL
// The same by 8-bit Bayer code (0x01080008 .. 0x0108000B); false for any other code.
bool TransBayer(std::uint64_t pattern, const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height,
    Order order = Order::Bgr);

// YUV and YCbCr kernels, one per format the camera layer converts; only whole groups are converted.
#define LYX_CAMERA_YUV_KERNELS(X)                                                                                      \
    X(TransYUV8_UYV, 0x02180020)                                                                                       \
    X(TransYUV422_8, 0x02100032)                                                                                       \
    X(TransYUV422_8_UYVY, 0x0210001F)                                                                                  \
    X(TransYUV411_8_UYYVYY, 0x020C001E)                                                                                \
    X(TransYCbCr422_8, 0x0210003B)                                                                                     \
    X(TransYCbCr709_422_8, 0x02100041)                                                                                 \
    X(TransYCbCr709_8_CbYCr, 0x02180040)

#define LYX_DECLARE_YUV_KERNEL(name, code)                                                                             \
    bool name(const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height, Order order = Order::Bgr);
LYX_CAMERA_YUV_KERNELS(LYX_DECLARE_YUV_KERNEL)
#undef LYX_DECLARE_YUV_KERNEL

// The YUV/YCbCr kernel of a pixel-format code (the seven above); false for other codes.
bool TransYuvFormat(std::uint64_t pixelFormat, const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height,
    Order order = Order::Bgr);

} // namespace ImageToolEx
