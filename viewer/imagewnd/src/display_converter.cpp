// Display conversion: mono formats through the shared unpacking kernels, colour through the converter library.
#include "display_converter.h"

#include "lyx/imgtool/image_tool_ex.h"
#include "lyx/imgtool/pixel_formats.h"
#include "pixelconvert/LyxPixelConvert.h"

#include <cstring>
#include <limits>
#include <new>

namespace imagewnd {

using lyx::imgtool::Colour;
using lyx::imgtool::Layout;

namespace {

constexpr std::uint64_t kRgb8 = 0x02180014;
constexpr std::uint64_t kBayerGR8 = 0x01080008;
// QImage rows are int-sized; anything larger is no frame a view can show.
constexpr std::uint64_t kMaxBytes = std::numeric_limits<int>::max();

std::uint64_t product(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t n = 0;
    if (__builtin_mul_overflow(a, b, &n) || n > kMaxBytes)
        return 0;
    return n;
}

} // namespace

// A handful of buffers of one kind: one is reused only while nobody outside the pool holds it, so
// steady streaming alternates between two or three buffers without allocating.
class CImgTool::Pool {
public:
    std::shared_ptr<std::uint8_t[]> take(std::uint64_t size)
    {
        for (Slot& s : slots_)
            if (s.buf && s.size == size && s.buf.use_count() == 1)
                return s.buf;
        Slot* victim = nullptr;
        for (Slot& s : slots_)
            if (!s.buf || s.buf.use_count() == 1) {
                victim = &s;
                break;
            }
        std::shared_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[size]);
        if (fresh && victim) {
            victim->buf = fresh;
            victim->size = size;
        }
        return fresh;
    }

private:
    struct Slot {
        std::shared_ptr<std::uint8_t[]> buf;
        std::uint64_t size = 0;
    };
    std::array<Slot, 3> slots_;
};

CImgTool::CImgTool(bool freshBuffers)
    : fresh_(freshBuffers)
{
    for (auto& p : pools_)
        p = std::make_unique<Pool>();
}

CImgTool::~CImgTool() = default;

std::shared_ptr<std::uint8_t[]> CImgTool::buffer(int kind, std::uint64_t size)
{
    // 0 is what a size too large for a QImage comes to (see product).
    if (size == 0)
        return nullptr;
    if (fresh_)
        return std::shared_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
    return pools_[kind]->take(size);
}

DisplayPixels CImgTool::TransImage(const void* src, std::uint64_t payloadSize, std::uint64_t width,
    std::uint64_t height, std::uint64_t pixelFormat, bool hostOrder)
{
    if (!src || width == 0 || height == 0)
        return {};
    const lyx::imgtool::FormatInfo* f = lyx::imgtool::find_format(pixelFormat);
    // 4-bit packed Bayer has a payload size for the viewer but no display conversion.
    if (!f || !(f->users & lyx::imgtool::Viewer) || f->layout == Layout::Nib4)
        return {};
    const auto needed = lyx::imgtool::raw_size_ceil(*f, width, height);
    const std::uint64_t pixels = product(width, height);
    if (!needed || payloadSize < *needed || pixels == 0)
        return {};
    const auto* in = static_cast<const std::uint8_t*>(src);

    if (f->colour == Colour::Mono) {
        if (f->layout == Layout::Byte) {
            if (width % 4 == 0)
                return { in, int(width), QImage::Format_Grayscale8, nullptr };
            // Rows padded to 4 bytes, as a QImage made without a row length would expect.
            const std::uint64_t stride = (width + 3) / 4 * 4;
            auto buf = buffer(Fill, product(stride, height));
            if (!buf)
                return {};
            for (std::uint64_t y = 0; y < height; ++y)
                std::memcpy(buf.get() + y * stride, in + y * width, width);
            return { buf.get(), int(stride), QImage::Format_Grayscale8, buf };
        }
        auto buf = buffer(Single, pixels);
        if (!buf)
            return {};
        bool ok = false;
        switch (f->layout) {
        case Layout::Cont16:
            ok = ImageToolEx::TransDual(in, buf.get(), width, height, f->depth, hostOrder);
            break;
        case Layout::GigE:
            ok = ImageToolEx::TransPacked(in, buf.get(), width, height);
            // The kernel unpacks whole pairs; an odd last pixel has its high byte first in its half group.
            if (ok && pixels % 2 != 0)
                buf[pixels - 1] = in[pixels / 2 * 3];
            break;
        case Layout::LsbP:
            ok = ImageToolEx::TransMonoP(in, buf.get(), width, height, f->depth);
            break;
        default:
            break;
        }
        if (!ok)
            return {};
        return { buf.get(), int(width), QImage::Format_Grayscale8, buf };
    }

    const std::uint64_t rgbBytes = product(pixels, 3);
    auto buf = rgbBytes ? buffer(Rgb, rgbBytes) : nullptr;
    if (!buf || !LyxCam_Img_ConvertEx(pixelFormat, src, width, height, kRgb8, buf.get(), true, 1))
        return {};
    return { buf.get(), int(width * 3), QImage::Format_RGB888, buf };
}

DisplayPixels CImgTool::TransBayer(
    std::uint64_t pixelFormat, const void* src, std::uint64_t width, std::uint64_t height)
{
    if (!src || (pixelFormat & ~std::uint64_t { 3 }) != kBayerGR8)
        return {};
    const std::uint64_t rgbBytes = product(product(width, height), 3);
    auto buf = rgbBytes ? buffer(Rgb, rgbBytes) : nullptr;
    if (!buf
        || !ImageToolEx::TransBayer(
            pixelFormat, static_cast<const std::uint8_t*>(src), buf.get(), width, height, lyx::imgtool::Order::Rgb))
        return {};
    return padColourRows(std::move(buf), width, height);
}

DisplayPixels CImgTool::padColourRows(std::shared_ptr<std::uint8_t[]> rgb, std::uint64_t width, std::uint64_t height)
{
    const std::uint64_t row = width * 3;
    if (row % 4 == 0)
        return { rgb.get(), int(row), QImage::Format_RGB888, rgb };
    const std::uint64_t stride = (row + 3) / 4 * 4;
    auto fill = buffer(Fill, product(stride, height));
    if (!fill)
        return {};
    for (std::uint64_t y = 0; y < height; ++y)
        std::memcpy(fill.get() + y * stride, rgb.get() + y * row, row);
    return { fill.get(), int(stride), QImage::Format_RGB888, fill };
}

} // namespace imagewnd
