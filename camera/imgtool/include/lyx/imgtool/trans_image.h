// The camera layer's stateless conversion functions: every result is a new array the caller deletes[].
#pragma once

#include <cstdint>

#define LYX_IMGTOOL_API __attribute__((visibility("default")))

namespace RODIDEZORI {

using Byte = std::uint8_t;

// Grey results hold width x height bytes, colour results 3 x width x height bytes (blue, green, red).
// Results equal to the input (Mono8, Mono8s, BGR8) are not deleted. Null for null data, an unknown
// format, a depth without an unpacker, a size whose source or result cannot exist or be allocated, and Bayer
// frames of odd or sub-2 width or height. Pixels of a final partial packing group are zero.
LYX_IMGTOOL_API Byte* TransImage(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat, bool littleEndian16);
LYX_IMGTOOL_API Byte* TransMono8(Byte* data);
LYX_IMGTOOL_API Byte* TransBGR(Byte* data, std::uint64_t width, std::uint64_t height);
LYX_IMGTOOL_API Byte* TransRGB(Byte* data, std::uint64_t width, std::uint64_t height);
LYX_IMGTOOL_API Byte* TransRGB565p(Byte* data, std::uint64_t width, std::uint64_t height);
LYX_IMGTOOL_API Byte* TransBGR565p(Byte* data, std::uint64_t width, std::uint64_t height);
LYX_IMGTOOL_API Byte* TransDualMono(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint16_t depth, bool littleEndian16);
LYX_IMGTOOL_API Byte* TransPackedMono(Byte* data, std::uint64_t width, std::uint64_t height, std::uint16_t depth);
LYX_IMGTOOL_API Byte* TransMonoP(Byte* data, std::uint64_t width, std::uint64_t height, std::uint16_t depth);
LYX_IMGTOOL_API Byte* TransBayer8(Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pattern);
LYX_IMGTOOL_API Byte* TransDualBayer(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pattern, std::uint16_t depth);
LYX_IMGTOOL_API Byte* TransPackedBayer(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pattern, std::uint16_t depth);
LYX_IMGTOOL_API Byte* TransBayerP(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pattern, std::uint16_t depth);
LYX_IMGTOOL_API Byte* TransYUV411_8_UYYVYY(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat);
LYX_IMGTOOL_API Byte* TransYUV422_8_UYVY(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat);
LYX_IMGTOOL_API Byte* TransYUV422_8(Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat);
LYX_IMGTOOL_API Byte* TransYUV8_UYV(Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat);
LYX_IMGTOOL_API Byte* TransYCbCr422_8(Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat);
LYX_IMGTOOL_API Byte* TransYCbCr709_422_8(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat);
LYX_IMGTOOL_API Byte* TransYCbCr709_8_CbYCr(
    Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat);

// Kernels without argument checks: `count` pixels from src to dst.
LYX_IMGTOOL_API void TransDualToSingle(
    std::uint16_t depth, const Byte* src, Byte* dst, std::uint64_t count, bool littleEndian16);
LYX_IMGTOOL_API void TransPackedToSingle(std::uint16_t depth, const Byte* src, Byte* dst, std::uint64_t count);
LYX_IMGTOOL_API void TransMonoPToSingle(std::uint16_t depth, const Byte* src, Byte* dst, std::uint64_t count);
// Plane-based demosaic for even width and height; src may be dst. Does nothing for other sizes.
LYX_IMGTOOL_API void TransBayerToGRB(
    std::uint64_t pattern, const Byte* src, Byte* dst, std::uint64_t width, std::uint64_t height);
// Fills the four coefficient arrays of a YUV or YCbCr format (zeros for other formats); nothing when one is null.
LYX_IMGTOOL_API void InitYUVTab(
    std::uint64_t pixelFormat, std::int32_t* A1, std::int32_t* A2, std::int32_t* A3, std::int32_t* A4);

LYX_IMGTOOL_API void PayloadCalc(std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat,
    std::uint64_t& depth, std::uint64_t& channels, std::uint64_t& size);

} // namespace RODIDEZORI
