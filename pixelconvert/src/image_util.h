// CImageUtil: one conversion of a camera frame into Mono8/16 or RGB/BGR 8/16, built per call on the stack.
#pragma once

#include <cstdint>

namespace lyx::pixelconvert {

// Holds the parameters of one conversion in members so that the private steps can share them. The
// public calls take a source type code, a frame and a destination, and set takes all their
// parameters plus the destination's bit depth. The steps take no arguments, so the members must be
// filled before one runs.
class CImageUtil {
public:
    CImageUtil() = default;
    virtual ~CImageUtil() = default;

    bool to_mono8(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
        bool highBits, int mode);
    bool to_mono16(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
        bool highBits, int mode);
    bool to_rgb8(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
        bool highBits, bool bgr, int mode);
    bool to_rgb16(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
        bool highBits, bool bgr, int mode);

private:
    bool set(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
        bool highBits, bool bgr, int mode, std::uint16_t dstBits);
    bool to_mono();
    bool to_rgb();
    bool bayer_to_rgb();
    bool trans_rgb(); // trans_rgb_to_bgr / trans_rgb_to_rgb by m_bgr
    bool yuv_to_rgb();

    bool m_bgr = false;
    int m_mode = 0;
    // Borrowed, as m_dst is: the defaulted destructor frees neither, so both buffers stay the
    // caller's.
    const std::uint8_t* m_src = nullptr;
    std::uint64_t m_src_type = 0;
    std::uint64_t m_width = 0;
    std::uint64_t m_height = 0;
    std::uint64_t m_count = 0;
    std::uint8_t* m_dst = nullptr;
    // Bits per destination sample, not per pixel.
    std::uint16_t m_dst_bits = 8;
    bool m_high_bits = false;
};

} // namespace lyx::pixelconvert
