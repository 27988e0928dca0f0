// The camera layer's converter object: raw frames to 8-bit grey or 3-byte colour, with cached result buffers.
#pragma once

#include "lyx/imgtool/channel_order.h"
#include "lyx/imgtool/image_tool_ex.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

namespace RODIDEZORI {

class CImgTool {
public:
    using Byte = std::uint8_t;

    // freshBuffers: every conversion allocates a result the caller gives back through ReleaseBuf, and the tool
    // may convert on several threads at once; otherwise one grey and one colour buffer are cached and reused (one
    // thread at a time). `order` is the colour byte order.
    explicit CImgTool(bool freshBuffers, lyx::imgtool::Order order = lyx::imgtool::Order::Bgr);
    virtual ~CImgTool();
    CImgTool(const CImgTool&) = delete;
    CImgTool& operator=(const CImgTool&) = delete;

    // Converts by pixel format; null for null data, a zero size, an unknown format or a failing kernel. Pixels of a
    // final partial packing group are zero.
    // Mono8, Mono8s (and BGR8 in blue-first order) come back as `data` itself. bigEndian is not used.
    Byte* TransImage(Byte* data, std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat, bool bigEndian,
        bool littleEndian16);
    // The same, refusing (null) a frame shorter than the format's raw size for width x height.
    Byte* TransImage(Byte* data, std::uint64_t dataSize, std::uint64_t width, std::uint64_t height,
        std::uint64_t pixelFormat, bool bigEndian, bool littleEndian16);

    void PayloadCalc(std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat, std::uint64_t& depth,
        std::uint64_t& channels, std::uint64_t& size) const;

    Byte* GetSingleBuf(std::uint64_t size);
    Byte* GetRgbBuf(std::uint64_t size);
    // Frees a buffer handed out in fresh-buffer mode; null, the cached buffers and anything this tool did not hand
    // out (a frame TransImage gave back as it came) are left alone.
    void ReleaseBuf(Byte*& buf);

    Byte* TransDual(Byte* data, std::uint64_t width, std::uint64_t height, int depth, bool littleEndian16);
    Byte* TransPacked(Byte* data, std::uint64_t width, std::uint64_t height, int depth);
    Byte* TransMonoP(Byte* data, std::uint64_t width, std::uint64_t height, int depth);
    Byte* TransBayer(std::uint64_t pattern, Byte* data, std::uint64_t width, std::uint64_t height);
    Byte* TransDualBayer(std::uint64_t pattern, Byte* data, std::uint64_t width, std::uint64_t height, int depth);
    Byte* TransPackedBayer(std::uint64_t pattern, Byte* data, std::uint64_t width, std::uint64_t height, int depth);
    Byte* TransBayerP(std::uint64_t pattern, Byte* data, std::uint64_t width, std::uint64_t height, int depth);
    Byte* TransRGB(Byte* data, std::uint64_t width, std::uint64_t height);
    Byte* TransRGB565p(Byte* data, std::uint64_t width, std::uint64_t height);
    Byte* TransBGR565p(Byte* data, std::uint64_t width, std::uint64_t height);
#define LYX_DECLARE_YUV_MEMBER(name, code) Byte* name(Byte* data, std::uint64_t width, std::uint64_t height);
    LYX_CAMERA_YUV_KERNELS(LYX_DECLARE_YUV_MEMBER)
#undef LYX_DECLARE_YUV_MEMBER

private:
    struct Cache {
        std::unique_ptr<Byte[]> buf;
        std::uint64_t size = 0;
    };
    Byte* buffer(Cache& cache, std::uint64_t size);
    template <class Kernel>
    Byte* into(Cache& cache, std::uint64_t samples, std::uint64_t width, std::uint64_t height, Kernel&& kernel);
    template <class Kernel> Byte* single(std::uint64_t width, std::uint64_t height, Kernel&& kernel);
    template <class Kernel> Byte* colour(std::uint64_t width, std::uint64_t height, Kernel&& kernel);
    template <class Unpack>
    Byte* two_stage(std::uint64_t pattern, std::uint64_t width, std::uint64_t height, Unpack&& unpack);
    Byte* yuv(std::uint64_t pixelFormat, Byte* data, std::uint64_t width, std::uint64_t height);

    bool m_fresh;
    lyx::imgtool::Order m_order;
    Cache m_single;
    Cache m_colour;
    // Fresh buffers not yet given back: a fresh-buffer tool converts on several threads at once (the camera layer
    // shares one), so they are kept under a lock. A tree holds no memory once all are back: the layer's tool is
    // never destroyed, and a hash table's buckets would outlive the library unloaded with it.
    std::mutex m_handedLock;
    std::set<Byte*> m_handed;
};

} // namespace RODIDEZORI
