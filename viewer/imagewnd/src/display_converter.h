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

private:
    class Pool;
    enum { Single, Rgb, Fill, Kinds };
    std::shared_ptr<std::uint8_t[]> buffer(int kind, std::uint64_t size);

    bool fresh_;
    std::array<std::unique_ptr<Pool>, Kinds> pools_;
};

} // namespace imagewnd
