// CPayloadIMG: dispatch by pixel-type group and target, the unpacking kernels and the pixel-tool wrappers.
#include "payload_access.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxPayloadImage.h>
#include <cstring>
#include <lyx/imgtool/image_tool_ex.h>

namespace {

using Tool = bool (*)(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::uint64_t, ImageToolEx::Order);

// Converts one image to 8- or 16-bit mono or BGR. ConvertImage sorts the source pixel type into a
// group, joins group and target into a key and looks up the member function that does the work.
// That function then switches on the exact pixel type and either runs one of the unpacking kernels
// here or calls ImageToolEx. Bayer sources deeper than 8 bits are first reduced to 8 bits in a
// scratch buffer and then demosaiced. The kernels check no pointers or buffer sizes; they rely on
// ConvertImage having done so.
constexpr std::uint32_t kMono8 = 0x01080001, kMono8s = 0x01080002, kMono16 = 0x01100007;
constexpr std::uint32_t kBGR8 = 0x02180015, kBGR16 = 0x0230004B;

// Group in the upper 32 bits, target in the lower: Key(3, kBGR8) is 0x0000000302180015. The two
// halves cannot overlap, so different pairs give different keys.
std::uint64_t Key(std::uint32_t group, std::uint32_t target)
{
    return (static_cast<std::uint64_t>(group) << 32) | target;
}

// How a Bayer source comes to 8 bits: none, P2X from `bits`, GigE packing, or a right shift by `bits`.
enum class Reduction { None, P2X, Packed, Shift };

// Four pixel types at first, first + step, first + 2 * step and first + 3 * step, with patterns[]
// in that same order. The meaning of bits depends on reduction: the source depth for P2X, the
// shift distance for Shift, unused otherwise.
struct BayerFamily {
    std::uint32_t first;
    std::uint32_t step;
    Reduction reduction;
    int bits;
    Tool patterns[4];
};

// The pattern order follows each family's code order and is not the same everywhere: 0x01080008
// starts with GR, 0x010A0052 with BG. The two families with step 2 leave gaps between their codes,
// and no code belongs to two families, so the order of the rows does not matter.
const BayerFamily kBayerFamilies[] = {
    { 0x01080008, 1, Reduction::None, 0,
        { ImageToolEx::TransBayerGR8, ImageToolEx::TransBayerRG8, ImageToolEx::TransBayerGB8,
            ImageToolEx::TransBayerBG8 } },
    { 0x010A0052, 2, Reduction::P2X, 10,
        { ImageToolEx::TransBayerBG8, ImageToolEx::TransBayerGB8, ImageToolEx::TransBayerGR8,
            ImageToolEx::TransBayerRG8 } },
    { 0x010C0053, 2, Reduction::P2X, 12,
        { ImageToolEx::TransBayerBG8, ImageToolEx::TransBayerGB8, ImageToolEx::TransBayerGR8,
            ImageToolEx::TransBayerRG8 } },
    { 0x010E0105, 1, Reduction::P2X, 14,
        { ImageToolEx::TransBayerGR8, ImageToolEx::TransBayerRG8, ImageToolEx::TransBayerGB8,
            ImageToolEx::TransBayerBG8 } },
    { 0x010C0026, 1, Reduction::Packed, 0,
        { ImageToolEx::TransBayerGR8, ImageToolEx::TransBayerRG8, ImageToolEx::TransBayerGB8,
            ImageToolEx::TransBayerBG8 } },
    { 0x010C002A, 1, Reduction::Packed, 0,
        { ImageToolEx::TransBayerGR8, ImageToolEx::TransBayerRG8, ImageToolEx::TransBayerGB8,
            ImageToolEx::TransBayerBG8 } },
    { 0x0110000C, 1, Reduction::Shift, 2,
        { ImageToolEx::TransBayerGR8, ImageToolEx::TransBayerRG8, ImageToolEx::TransBayerGB8,
            ImageToolEx::TransBayerBG8 } },
    { 0x01100010, 1, Reduction::Shift, 4,
        { ImageToolEx::TransBayerGR8, ImageToolEx::TransBayerRG8, ImageToolEx::TransBayerGB8,
            ImageToolEx::TransBayerBG8 } },
    { 0x01100109, 1, Reduction::Shift, 6,
        { ImageToolEx::TransBayerGR8, ImageToolEx::TransBayerRG8, ImageToolEx::TransBayerGB8,
            ImageToolEx::TransBayerBG8 } },
    { 0x0110002E, 1, Reduction::Shift, 8,
        { ImageToolEx::TransBayerGR8, ImageToolEx::TransBayerRG8, ImageToolEx::TransBayerGB8,
            ImageToolEx::TransBayerBG8 } },
};

// The family of a Bayer code and its pattern index, or null.
const BayerFamily* BayerFamilyOf(std::uint32_t pixelType, int& pattern)
{
    for (const BayerFamily& family : kBayerFamilies) {
        // The lower bound is tested first because the unsigned subtraction would wrap below it.
        // Example: 0x010C0057 - 0x010C0053 = 4, which divides by step 2 and gives pattern 2,
        // TransBayerGR8 in that row.
        if (pixelType >= family.first && (pixelType - family.first) % family.step == 0
            && (pixelType - family.first) / family.step < 4) {
            pattern = static_cast<int>((pixelType - family.first) / family.step);
            return &family;
        }
    }
    return nullptr;
}

// The pixel tools report only true or false, so a failure has no more precise code than
// kUnknownError.
unsigned int ToolCode(bool converted)
{
    return converted ? LYXSDK::kSuccess : LYXSDK::kUnknownError;
}

} // namespace

// Stores the pointers without checking or copying them, so attribute, source, target and size must
// outlive the object. The converter table is the complete list of accepted pairs: mono sources go
// only to mono targets, and the other groups only to BGR.
CPayloadIMG::CPayloadIMG(const _LYX_CAM_IMAGE_ATTRIBUTE_* attribute, const void* source, std::uint32_t targetType,
    void* target, std::uint64_t* targetSize)
    : m_attribute(attribute)
    , m_source(static_cast<const std::uint8_t*>(source))
    , m_targetType(targetType)
    , m_target(static_cast<std::uint8_t*>(target))
    , m_targetSize(targetSize)
    , m_converters {
        { Key(1, kMono8), &CPayloadIMG::Mono2Mono8 },
        { Key(1, kMono8s), &CPayloadIMG::Mono2Mono8 },
        { Key(1, kMono16), &CPayloadIMG::Mono2Mono16 },
        { Key(2, kBGR8), &CPayloadIMG::BGR2BGR8 },
        { Key(3, kBGR8), &CPayloadIMG::Bayer2BGR8 },
        { Key(4, kBGR8), &CPayloadIMG::YUV2BGR8 },
        { Key(5, kBGR8), &CPayloadIMG::YCB2BGR8 },
        { Key(2, kBGR16), &CPayloadIMG::BGR2BGR16 },
        { Key(3, kBGR16), &CPayloadIMG::Bayer2BGR16 },
        { Key(4, kBGR16), &CPayloadIMG::YUV2BGR16 },
        { Key(5, kBGR16), &CPayloadIMG::YCB2BGR16 },
    }
{
}

CPayloadIMG::~CPayloadIMG() = default;

// The numbers are the group halves of the converter keys: 1 mono, 2 RGB/BGR, 3 Bayer, 4 YUV, 5
// YCbCr. 0 means unknown and has no entry in m_converters. A new pixel type needs a place here and
// a case in its group's converter.
std::uint32_t CPayloadIMG::GetPixelTypeGroup(std::uint32_t pixelType)
{
    if (LYXSDK::capi::IsMonoSource(pixelType)) {
        return 1;
    }
    switch (pixelType) {
    case 0x02100035:
    case 0x02100036:
    case 0x02180014:
    case 0x02180015:
        return 2;
    case 0x020C001E:
    case 0x0210001F:
    case 0x02100032:
    case 0x02180020:
        return 4;
    case 0x0210003B:
    case 0x02100041:
    case 0x02180040:
        return 5;
    default:
        break;
    }
    // Only membership counts here; Bayer2BGR8 looks the pattern up again when it needs it.
    int pattern = 0;
    return BayerFamilyOf(pixelType, pattern) != nullptr ? 3 : 0;
}

// Needs a non-null attribute, which ConvertImage checks beforehand. A 1920 x 1080 image takes
// 6220800 bytes as kBGR8 and 4147200 as kMono16. For an unknown target *size is not written.
unsigned int CPayloadIMG::GetDstSize(std::uint64_t* size) const
{
    const std::uint64_t pixels = m_attribute->width * m_attribute->height;
    switch (m_targetType) {
    case kMono8:
    case kMono8s:
        *size = pixels;
        return LYXSDK::kSuccess;
    case kMono16:
        *size = 2 * pixels;
        return LYXSDK::kSuccess;
    case kBGR8:
        *size = 3 * pixels;
        return LYXSDK::kSuccess;
    case kBGR16:
        *size = 6 * pixels;
        return LYXSDK::kSuccess;
    default:
        return LYXSDK::kImageTypeUnsupported;
    }
}

// The pair is looked up before the target is considered, so even a size query fails for a pair
// that is not in the table. m_target may be null, which is why it is not among the pointers
// checked first.
unsigned int CPayloadIMG::ConvertImage()
{
    if (m_attribute == nullptr || m_source == nullptr || m_targetSize == nullptr) {
        return LYXSDK::kInvalidParameter;
    }
    const auto it = m_converters.find(Key(GetPixelTypeGroup(m_attribute->pixelType), m_targetType));
    if (it == m_converters.end() || it->second == nullptr) {
        return LYXSDK::kImageTypeUnsupported;
    }
    std::uint64_t needed = 0;
    if (const unsigned int code = GetDstSize(&needed); code != LYXSDK::kSuccess) {
        return code;
    }
    // Size query: only the required byte count is written back.
    if (m_target == nullptr) {
        *m_targetSize = needed;
        return LYXSDK::kSuccess;
    }
    // From here on *m_targetSize is the capacity given by the caller. The kernels write without
    // bounds checks, so this comparison has to come before the dispatch.
    if (*m_targetSize < needed) {
        return LYXSDK::kImageConvertFailed;
    }
    return (this->*(it->second))();
}

// Keeps the top 8 bits of samples stored in two bytes each, so shift must be the sample depth
// minus 8: with shift 2, 1023 becomes 255 and 512 becomes 128. A result above 255 would lose its
// upper bits in the cast.
unsigned int CPayloadIMG::Short2Byte(
    std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height, int shift)
{
    for (std::uint64_t i = 0; i < width * height; ++i) {
        std::uint16_t pixel;
        // memcpy because the byte pointer need not be aligned for a 16-bit read.
        std::memcpy(&pixel, source + 2 * i, sizeof pixel);
        target[i] = static_cast<std::uint8_t>(pixel >> shift);
    }
    return LYXSDK::kSuccess;
}

// Widens without scaling: 255 stays 255 and does not become 65535. The target needs two bytes per
// pixel.
unsigned int CPayloadIMG::Byte2Short(
    std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height)
{
    for (std::uint64_t i = 0; i < width * height; ++i) {
        const std::uint16_t pixel = source[i];
        std::memcpy(target + 2 * i, &pixel, sizeof pixel);
    }
    return LYXSDK::kSuccess;
}

// Two pixels share three bytes: the outer two hold the upper 8 bits of each pixel and the middle
// one the low bits of both. An 8-bit result needs only the outer bytes, so the same loop serves
// both packed depths.
unsigned int CPayloadIMG::Packed2Byte(
    std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height)
{
    const std::uint64_t pixels = width * height;
    // A pair cannot be split, so an odd pixel count is refused before anything is written.
    if (pixels % 2 != 0) {
        return LYXSDK::kImageDataInvalid;
    }
    for (std::uint64_t pair = 0; pair < pixels / 2; ++pair) {
        target[2 * pair] = source[3 * pair];
        target[2 * pair + 1] = source[3 * pair + 2];
    }
    return LYXSDK::kSuccess;
}

// Same three-byte layout as Packed2Byte, but with the low bits put back; shift is the number of
// low bits per pixel, 2 or 4. With shift 4 the bytes AB CD EF (hex) give 0xABD and 0xEFC.
unsigned int CPayloadIMG::Packed2Short(
    std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height, int shift)
{
    const std::uint64_t pixels = width * height;
    if (pixels % 2 != 0) {
        return LYXSDK::kImageDataInvalid;
    }
    // Mask for the low bits: 3 for shift 2, 15 for shift 4. The second pixel's low bits start at
    // bit 4 of the middle byte for either shift.
    const unsigned int mask = (1u << shift) - 1;
    for (std::uint64_t pair = 0; pair < pixels / 2; ++pair) {
        const std::uint8_t* b = source + 3 * pair;
        const std::uint16_t first = static_cast<std::uint16_t>((b[0] << shift) | (b[1] & mask));
        const std::uint16_t second = static_cast<std::uint16_t>((b[2] << shift) | ((b[1] >> 4) & mask));
        std::memcpy(target + 4 * pair, &first, sizeof first);
        std::memcpy(target + 4 * pair + 2, &second, sizeof second);
    }
    return LYXSDK::kSuccess;
}

// Unpacks samples that follow each other without gaps, lowest bits first, in the smallest group
// that fills whole bytes: 4 * 10 bits = 5 bytes, 2 * 12 = 3, 4 * 14 = 7. The largest group has 56
// bits, so each fits into one 64-bit word.
unsigned int CPayloadIMG::P2X(std::uint8_t* target, const std::uint8_t* source, std::uint64_t width,
    std::uint64_t height, int targetBits, int sourceBits)
{
    int groupPixels = 0, groupBytes = 0;
    switch (sourceBits) {
    case 10:
        groupPixels = 4;
        groupBytes = 5;
        break;
    case 12:
        groupPixels = 2;
        groupBytes = 3;
        break;
    case 14:
        groupPixels = 4;
        groupBytes = 7;
        break;
    default:
        return LYXSDK::kImageTypeUnsupported;
    }
    if (targetBits != 8 && targetBits != 16) {
        return LYXSDK::kImageTypeUnsupported;
    }
    const std::uint64_t pixels = width * height;
    // Only whole groups are decoded; the count covers the entire image, so single rows may end
    // inside a group.
    if (pixels % static_cast<std::uint64_t>(groupPixels) != 0) {
        return LYXSDK::kImageDataInvalid;
    }
    const std::uint64_t mask = (1ull << sourceBits) - 1;
    std::uint64_t out = 0;
    for (std::uint64_t group = 0; group < pixels / static_cast<std::uint64_t>(groupPixels); ++group) {
        std::uint64_t v = 0;
        // Loads from the last byte down so that byte 0 ends up lowest. For 12 bits, the bytes 34
        // 12 AB (hex) give v = 0xAB1234, from which come the pixels 0x234 and then 0xAB1.
        for (int k = groupBytes - 1; k >= 0; --k) {
            v = (v << 8) | source[group * static_cast<std::uint64_t>(groupBytes) + static_cast<std::uint64_t>(k)];
        }
        // out runs on across groups, while v drops one sample per step to bring the next one under
        // the mask.
        for (int p = 0; p < groupPixels; ++p, ++out, v >>= sourceBits) {
            const std::uint64_t pixel = v & mask;
            if (targetBits == 8) {
                // Keeps the upper 8 bits: the 12-bit sample 0x234 becomes 0x23.
                target[out] = static_cast<std::uint8_t>(pixel >> (sourceBits - 8));
            } else {
                // The sample stays right-aligned at its own depth: a 12-bit 4095 is written as
                // 4095.
                const auto wide = static_cast<std::uint16_t>(pixel);
                std::memcpy(target + 2 * out, &wide, sizeof wide);
            }
        }
    }
    return LYXSDK::kSuccess;
}

// The cases must cover the pixel types in IsMonoSource, since GetPixelTypeGroup sends exactly
// those here.
unsigned int CPayloadIMG::Mono2Mono8()
{
    const std::uint64_t w = m_attribute->width, h = m_attribute->height;
    switch (m_attribute->pixelType) {
    case 0x01080001:
    case 0x01080002:
        std::memcpy(m_target, m_source, w * h);
        return LYXSDK::kSuccess;
    case 0x010C0004:
    case 0x010C0006:
        return Packed2Byte(m_target, m_source, w, h);
    case 0x010A0046:
        return P2X(m_target, m_source, w, h, 8, 10);
    case 0x010C0047:
        return P2X(m_target, m_source, w, h, 8, 12);
    case 0x010E0104:
        return P2X(m_target, m_source, w, h, 8, 14);
    case 0x01100003:
        // The shifts 2, 4, 6 and 8 bring samples of 10, 12, 14 and 16 bits down to 8.
        return Short2Byte(m_target, m_source, w, h, 2);
    case 0x01100005:
        return Short2Byte(m_target, m_source, w, h, 4);
    case 0x01100025:
        return Short2Byte(m_target, m_source, w, h, 6);
    case 0x01100007:
        return Short2Byte(m_target, m_source, w, h, 8);
    default:
        return LYXSDK::kImageTypeUnsupported;
    }
}

// Only the container becomes 16 bits wide; values keep the range of their source depth and are not
// stretched.
unsigned int CPayloadIMG::Mono2Mono16()
{
    const std::uint64_t w = m_attribute->width, h = m_attribute->height;
    switch (m_attribute->pixelType) {
    case 0x01080001:
    case 0x01080002:
        return Byte2Short(m_target, m_source, w, h);
    case 0x010A0046:
        return P2X(m_target, m_source, w, h, 16, 10);
    case 0x010C0047:
        return P2X(m_target, m_source, w, h, 16, 12);
    case 0x010E0104:
        return P2X(m_target, m_source, w, h, 16, 14);
    case 0x010C0004:
        return Packed2Short(m_target, m_source, w, h, 2);
    case 0x010C0006:
        return Packed2Short(m_target, m_source, w, h, 4);
    case 0x01100003:
    case 0x01100005:
    case 0x01100025:
    case 0x01100007:
        // These sources already use two bytes per pixel, so the bytes are copied as they are.
        std::memcpy(m_target, m_source, 2 * w * h);
        return LYXSDK::kSuccess;
    default:
        return LYXSDK::kImageTypeUnsupported;
    }
}

unsigned int CPayloadIMG::BGR2BGR8()
{
    const std::uint64_t w = m_attribute->width, h = m_attribute->height;
    switch (m_attribute->pixelType) {
    case 0x02100035:
        return ToolCode(ImageToolEx::TransRGB565p(m_source, m_target, w, h));
    case 0x02100036:
        return ToolCode(ImageToolEx::TransBGR565p(m_source, m_target, w, h));
    case 0x02180014:
        return ToolCode(ImageToolEx::TransRGB(m_source, m_target, w, h));
    case 0x02180015:
        // Source and target type are the same here, so a copy of three bytes per pixel is enough.
        std::memcpy(m_target, m_source, 3 * w * h);
        return LYXSDK::kSuccess;
    default:
        return LYXSDK::kImageTypeUnsupported;
    }
}

// The demosaic tools take one byte per pixel, so deeper sources are brought to 8 bits first and
// the bits below that are lost. 8-bit sources skip this and are read in place.
unsigned int CPayloadIMG::Bayer2BGR8()
{
    const std::uint64_t w = m_attribute->width, h = m_attribute->height;
    int pattern = 0;
    const BayerFamily* family = BayerFamilyOf(m_attribute->pixelType, pattern);
    if (family == nullptr) {
        return LYXSDK::kImageTypeUnsupported;
    }
    // Reduced into a buffer of our own: the payload stays as the camera sent it for any later conversion.
    const std::uint8_t* reduced = m_source;
    // Declared outside the if because reduced may point into it until the demosaic call at the
    // end.
    std::vector<std::uint8_t> scratch;
    if (family->reduction != Reduction::None) {
        scratch.resize(w * h);
        unsigned int code = LYXSDK::kSuccess;
        switch (family->reduction) {
        case Reduction::P2X:
            code = P2X(scratch.data(), m_source, w, h, 8, family->bits);
            break;
        case Reduction::Packed:
            code = Packed2Byte(scratch.data(), m_source, w, h);
            break;
        // Only Shift is left here, as None was excluded above; bits is then the shift distance.
        default:
            code = Short2Byte(scratch.data(), m_source, w, h, family->bits);
            break;
        }
        // A pixel count that does not fill whole groups ends the conversion before the target is
        // touched.
        if (code != LYXSDK::kSuccess) {
            return code;
        }
        reduced = scratch.data();
    }
    return ToolCode(family->patterns[pattern](reduced, m_target, w, h, ImageToolEx::Order::Bgr));
}

// Each pixel type has its own tool because the order and sharing of the components differ; the
// cases must match group 4 in GetPixelTypeGroup.
unsigned int CPayloadIMG::YUV2BGR8()
{
    const std::uint64_t w = m_attribute->width, h = m_attribute->height;
    switch (m_attribute->pixelType) {
    case 0x020C001E:
        return ToolCode(ImageToolEx::TransYUV411_8_UYYVYY(m_source, m_target, w, h));
    case 0x0210001F:
        return ToolCode(ImageToolEx::TransYUV422_8_UYVY(m_source, m_target, w, h));
    case 0x02100032:
        return ToolCode(ImageToolEx::TransYUV422_8(m_source, m_target, w, h));
    case 0x02180020:
        return ToolCode(ImageToolEx::TransYUV8_UYV(m_source, m_target, w, h));
    default:
        return LYXSDK::kImageTypeUnsupported;
    }
}

// The two 4:2:2 codes share one tool; the cases must match group 5 in GetPixelTypeGroup.
unsigned int CPayloadIMG::YCB2BGR8()
{
    const std::uint64_t w = m_attribute->width, h = m_attribute->height;
    switch (m_attribute->pixelType) {
    case 0x0210003B:
    case 0x02100041:
        return ToolCode(ImageToolEx::TransYCbCr422_8(m_source, m_target, w, h));
    case 0x02180040:
        return ToolCode(ImageToolEx::TransYCbCr709_8_CbYCr(m_source, m_target, w, h));
    default:
        return LYXSDK::kImageTypeUnsupported;
    }
}

// No 16-bit colour conversions exist.
unsigned int CPayloadIMG::BGR2BGR16()
{
    return LYXSDK::kImageTypeUnsupported;
}

// This and the other 16-bit stubs give the kBGR16 entries of m_converters a function to point to.
unsigned int CPayloadIMG::Bayer2BGR16()
{
    return LYXSDK::kImageTypeUnsupported;
}

unsigned int CPayloadIMG::YUV2BGR16()
{
    return LYXSDK::kImageTypeUnsupported;
}

unsigned int CPayloadIMG::YCB2BGR16()
{
    return LYXSDK::kImageTypeUnsupported;
}
