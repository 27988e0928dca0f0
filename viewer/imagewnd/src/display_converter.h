// CImgTool: a camera frame's raw payload to 8-bit grey or red-green-blue pixels that a QImage can show.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>

namespace imagewnd {

// Converted pixels with their real row length; `keep` holds the buffer (null when they are the frame's own).
struct DisplayPixels {
    const std::uint8_t* data = nullptr;
    int bytesPerLine = 0;
    QImage::Format format = QImage::Format_Invalid;
    std::shared_ptr<const void> keep;

    explicit operator bool() const { return data != nullptr; }
};

class CImgTool {
public:
    // freshBuffers: every result gets a buffer of its own; otherwise results reuse a few cached buffers,
    // never one that an earlier result still holds.
    explicit CImgTool(bool freshBuffers = false);
    virtual ~CImgTool();
    CImgTool(const CImgTool&) = delete;
    CImgTool& operator=(const CImgTool&) = delete;

    // Empty pixels for null data, a zero size, a payload shorter than the format needs, an unknown format
    // or a failed conversion. hostOrder: 2-byte samples are little-endian.
    DisplayPixels TransImage(const void* src, std::uint64_t payloadSize, std::uint64_t width, std::uint64_t height,
        std::uint64_t pixelFormat, bool hostOrder);

    // Demosaics BayerGR8, RG8, GB8 or BG8 to red, green, blue, rows padded to 4 bytes; empty for other formats
    // or a frame the kernel refuses (below 2 x 2).
    DisplayPixels TransBayer(std::uint64_t pixelFormat, const void* src, std::uint64_t width, std::uint64_t height);

    // A buffer of `size` bytes for 8-bit grey, colour or padded rows: one of the cached ones, reused while
    // nobody else holds it, or a new one for every call with freshBuffers.
    std::shared_ptr<std::uint8_t[]> GetSingleBuf(std::uint64_t size) { return buffer(Single, size); }
    std::shared_ptr<std::uint8_t[]> GetRgbBuf(std::uint64_t size) { return buffer(Rgb, size); }
    std::shared_ptr<std::uint8_t[]> GetFillBuf(std::uint64_t size) { return buffer(Fill, size); }
    // Gives a result back and clears it: a fresh buffer is freed, a cached one waits for the next result.
    static void ReleaseBuf(std::shared_ptr<std::uint8_t[]>& buf) { buf.reset(); }
    static void ReleaseBuf(DisplayPixels& pixels) { pixels = {}; }

private:
    class Pool;
    enum { Single, Rgb, Fill, Kinds };
    std::shared_ptr<std::uint8_t[]> buffer(int kind, std::uint64_t size);
    // 3-byte pixels of `width` a row, copied to rows that start on 4-byte boundaries when they do not.
    DisplayPixels padColourRows(std::shared_ptr<std::uint8_t[]> rgb, std::uint64_t width, std::uint64_t height);

    bool fresh_;
    std::array<std::unique_ptr<Pool>, Kinds> pools_;
};

} // namespace imagewnd
