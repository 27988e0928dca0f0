// Image file checks before decoding: the header of each read format walked for its size, and its
// structure for its end, so that no decoder allocates for a bomb or fills a cut file with grey.
#include "image_file_check.h"

#include "lyx/bounded_read.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace lyx_vision {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::string_view kTruncated = "the file is cut short";
constexpr std::string_view kDamaged = "the file's structure is damaged";
constexpr std::string_view kNotRead = "the file is not of a format that is read";

// Whether a decoder of formats that are not read could take the bytes: the DICOM one by its preamble's tag at 128
// (which aborts the process on a damaged file), the geodata library by a DTED header at 140 (which tries every
// format it has). They are tried on a file that the decoder of its own format does not take, by that decoder's own
// rule, which is not followed here in full (WebP's): any file they could take is refused.
bool otherDecoderTakes(const Bytes& b)
{
    const auto at = [&](std::size_t offset, const char* tag) {
        return b.size() >= offset + 4 && std::memcmp(&b[offset], tag, 4) == 0;
    };
    return at(128, "DICM") || at(140, "DTED");
}

std::uint32_t be16(const Bytes& b, std::size_t at)
{
    return std::uint32_t { b[at] } << 8 | b[at + 1];
}
std::uint32_t be32(const Bytes& b, std::size_t at)
{
    return be16(b, at) << 16 | be16(b, at + 2);
}
std::uint32_t le16(const Bytes& b, std::size_t at)
{
    return b[at] | std::uint32_t { b[at + 1] } << 8;
}
std::uint32_t le24(const Bytes& b, std::size_t at)
{
    return le16(b, at) | std::uint32_t { b[at + 2] } << 16;
}
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

bool starts(const Bytes& b, const char* magic, std::size_t size)
{
    return b.size() >= size && std::memcmp(b.data(), magic, size) == 0;
}

// PNG: chunks from the header to the end chunk, each inside the file.
std::string_view png(const Bytes& b, ImageHeader& h)
{
    if (b.size() < 33)
        return kTruncated;
    if (be32(b, 8) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0)
        return kDamaged;
    h.width = be32(b, 16);
    h.height = be32(b, 20);
    h.bitsPerSample = b[24];
    constexpr unsigned kChannels[] = { 1, 0, 3, 3, 2, 0, 4 };
    h.channels = b[25] < 7 ? kChannels[b[25]] : 0;
    for (std::uint64_t at = 8;;) {
        if (at + 12 > b.size())
            return kTruncated;
        const std::uint64_t end = at + 12 + be32(b, at);
        if (end > b.size())
            return kTruncated;
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0)
            return {};
        at = end;
    }
}

// JPEG: markers from the start of the image to its end, through the entropy-coded data of every scan.
// libjpeg fills what is missing with grey and only warns.
std::string_view jpeg(const Bytes& b, ImageHeader& h)
{
    const std::size_t n = b.size();
    bool frame = false;
    for (std::size_t at = 2;;) {
        if (at >= n)
            return kTruncated;
        if (b[at] != 0xff)
            return kDamaged;
        while (at < n && b[at] == 0xff)
            ++at;
        if (at >= n)
            return kTruncated;
        const unsigned marker = b[at++];
        if (marker == 0xd9)
            return frame ? std::string_view {} : kDamaged;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        if (at + 2 > n)
            return kTruncated;
        const std::size_t length = be16(b, at);
        if (length < 2)
            return kDamaged;
        if (at + length > n)
            return kTruncated;
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            // One frame a file: the decoder takes the first and would not be bounded by a later one.
            if (length < 8 || frame)
                return kDamaged;
            h.bitsPerSample = b[at + 2];
            h.height = be16(b, at + 3);
            h.width = be16(b, at + 5);
            h.channels = b[at + 7];
            frame = true;
        }
        at += length;
        if (marker == 0xda) {
            // The scan's data runs to the next marker that is neither a stuffed byte nor a restart.
            for (;; ++at) {
                if (at + 1 >= n)
                    return kTruncated;
                if (b[at] == 0xff && b[at + 1] != 0 && b[at + 1] != 0xff && (b[at + 1] < 0xd0 || b[at + 1] > 0xd7))
                    break;
            }
        }
    }
}

// BMP: the header's size, and for pixels stored plainly, all of their rows.
std::string_view bmp(const Bytes& b, ImageHeader& h)
{
    if (b.size() < 26)
        return kTruncated;
    const std::uint32_t info = le32(b, 14);
    std::uint32_t bits = 0, compression = 0;
    if (info == 12) {
        h.width = le16(b, 18);
        h.height = le16(b, 20);
        bits = le16(b, 24);
    } else {
        if (info < 40 || b.size() < 34)
            return b.size() < 34 ? kTruncated : kDamaged;
        const auto width = static_cast<std::int32_t>(le32(b, 18));
        const auto height = static_cast<std::int32_t>(le32(b, 22));
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return kDamaged;
        h.width = static_cast<std::uint64_t>(width);
        h.height = static_cast<std::uint64_t>(height < 0 ? -std::int64_t { height } : height);
        bits = le16(b, 28);
        compression = le32(b, 30);
    }
    h.channels = 4;
    h.bitsPerSample = 8;
    if ((compression == 0 || compression == 3) && bits != 0 && h.width <= (std::uint64_t { 1 } << 32)) {
        const std::uint64_t stride = (h.width * bits + 31) / 32 * 4;
        if (le32(b, 10) + stride * h.height > b.size())
            return kTruncated;
    }
    return {};
}

// TIFF: the first directory's size and samples, and its strips or tiles inside the file.
std::string_view tiff(const Bytes& b, ImageHeader& h)
{
    const bool little = b[0] == 'I';
    auto u16 = [&](std::uint64_t at) { return little ? le16(b, at) : be16(b, at); };
    auto u32 = [&](std::uint64_t at) { return little ? le32(b, at) : be32(b, at); };
    if (u16(2) == 43)
        return "BigTIFF files are not read";
    if (u16(2) != 42)
        return kNotRead;
    const std::uint64_t dir = u32(4);
    if (dir + 2 > b.size())
        return kTruncated;
    const std::uint32_t count = u16(dir);
    if (dir + 2 + 12 * std::uint64_t { count } > b.size())
        return kTruncated;
    // The values of one entry (SHORT or LONG), inline or where it points; none when they are not there.
    auto values = [&](std::uint64_t entry, std::vector<std::uint64_t>& out) {
        const std::uint32_t type = u16(entry + 2);
        const std::uint64_t n = u32(entry + 4);
        const std::uint64_t size = type == 3 ? 2 : type == 4 ? 4 : 0;
        if (size == 0 || n == 0 || n > b.size())
            return false;
        const std::uint64_t at = n * size <= 4 ? entry + 8 : u32(entry + 8);
        if (at + n * size > b.size())
            return false;
        out.clear();
        for (std::uint64_t k = 0; k < n; ++k)
            out.push_back(size == 2 ? u16(at + 2 * k) : u32(at + 4 * k));
        return true;
    };
    std::vector<std::uint64_t> v, offsets, sizes;
    h.channels = 1;
    h.bitsPerSample = 1;
    bool width = false, height = false;
    // A directory names each tag once. A second size or layout entry is refused: the decoder may take
    // the other one, and then decodes another picture than the one checked here.
    std::uint32_t seen = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint64_t entry = dir + 2 + 12 * std::uint64_t { k };
        const std::uint32_t tag = u16(entry);
        const std::uint32_t bit = tag == 256 ? 1u
            : tag == 257                     ? 2u
            : tag == 258                     ? 4u
            : tag == 277                     ? 8u
            : tag == 273 || tag == 324       ? 16u
            : tag == 279 || tag == 325       ? 32u
                                             : 0u;
        if (seen & bit)
            return kDamaged;
        seen |= bit;
        if ((tag == 256 || tag == 257 || tag == 258 || tag == 277) && values(entry, v)) {
            if (tag == 256)
                h.width = v[0], width = true;
            else if (tag == 257)
                h.height = v[0], height = true;
            else if (tag == 258)
                h.bitsPerSample = static_cast<unsigned>(*std::max_element(v.begin(), v.end()));
            else
                h.channels = static_cast<unsigned>(v[0]);
        } else if ((tag == 273 || tag == 324) && !values(entry, offsets)) {
            return kTruncated;
        } else if ((tag == 279 || tag == 325) && !values(entry, sizes)) {
            return kTruncated;
        }
    }
    if (!width || !height)
        return kDamaged;
    for (std::size_t k = 0; k < std::min(offsets.size(), sizes.size()); ++k) {
        if (offsets[k] + sizes[k] > b.size())
            return kTruncated;
    }
    return {};
}

// WebP: the RIFF size against the file, the canvas from the first chunk of any of its three kinds.
std::string_view webp(const Bytes& b, ImageHeader& h)
{
    if (b.size() < 30)
        return kTruncated;
    if (std::uint64_t { le32(b, 4) } + 8 > b.size())
        return kTruncated;
    h.channels = 4;
    h.bitsPerSample = 8;
    if (std::memcmp(&b[12], "VP8X", 4) == 0) {
        // The canvas's 24-bit sizes end the 30 bytes of the smallest such file.
        h.width = 1 + le24(b, 24);
        h.height = 1 + le24(b, 27);
    } else if (std::memcmp(&b[12], "VP8L", 4) == 0) {
        const std::uint32_t bits = le32(b, 21);
        h.width = 1 + (bits & 0x3fff);
        h.height = 1 + ((bits >> 14) & 0x3fff);
    } else if (std::memcmp(&b[12], "VP8 ", 4) == 0) {
        h.width = le16(b, 26) & 0x3fff;
        h.height = le16(b, 28) & 0x3fff;
    } else {
        return kDamaged;
    }
    return {};
}

// PNM (P1 to P6): the text header, and for the binary kinds, all of the samples.
std::string_view pnm(const Bytes& b, ImageHeader& h)
{
    const char kind = static_cast<char>(b[1]);
    std::size_t at = 2;
    std::uint64_t fields[3] = {};
    const int wanted = kind == '1' || kind == '4' ? 2 : 3;
    for (int f = 0; f < wanted; ++f) {
        for (;;) {
            while (at < b.size() && std::isspace(b[at]))
                ++at;
            if (at < b.size() && b[at] == '#') {
                while (at < b.size() && b[at] != '\n' && b[at] != '\r')
                    ++at;
                continue;
            }
            break;
        }
        if (at >= b.size())
            return kTruncated;
        if (!std::isdigit(b[at]))
            return kDamaged;
        for (int digits = 0; at < b.size() && std::isdigit(b[at]); ++at, ++digits) {
            if (digits > 12)
                return kDamaged;
            fields[f] = fields[f] * 10 + (b[at] - '0');
        }
        // A comment right after a number: the decoder takes its '#' for the number's end and reads on in the
        // comment, so that it would decode another size than the one bounded here.
        if (at < b.size() && b[at] == '#')
            return kDamaged;
    }
    h.width = fields[0];
    h.height = fields[1];
    h.channels = kind == '3' || kind == '6' ? 3 : 1;
    h.bitsPerSample = wanted == 3 && fields[2] > 255 ? 16 : 8;
    if (kind >= '4' && kind <= '6') {
        const std::uint64_t row = kind == '4' ? (h.width + 7) / 8 : h.width * h.channels * (h.bitsPerSample / 8);
        if (h.width > (std::uint64_t { 1 } << 32) || h.height > (std::uint64_t { 1 } << 32)
            || at + 1 + row * h.height > b.size())
            return kTruncated;
    }
    return {};
}

} // namespace

std::string_view imageFileProblem(const Bytes& bytes, ImageHeader* header)
{
    ImageHeader h;
    std::string_view problem;
    if (bytes.size() > kMostImageFileBytes)
        return "the file is larger than 1 GiB";
    if (starts(bytes, "\x89PNG\r\n\x1a\n", 8))
        problem = png(bytes, h);
    else if (starts(bytes, "\xff\xd8", 2))
        problem = jpeg(bytes, h);
    else if (starts(bytes, "BM", 2))
        problem = bmp(bytes, h);
    else if (bytes.size() >= 8 && (starts(bytes, "II", 2) || starts(bytes, "MM", 2)))
        problem = tiff(bytes, h);
    else if (bytes.size() >= 12 && starts(bytes, "RIFF", 4) && std::memcmp(&bytes[8], "WEBP", 4) == 0)
        problem = webp(bytes, h);
    else if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' && std::isspace(bytes[2]))
        problem = pnm(bytes, h);
    else
        return bytes.empty() ? "the file is empty" : kNotRead;
    if (problem.empty() && otherDecoderTakes(bytes))
        problem = "the file could be taken for another format";
    if (!problem.empty())
        return problem;
    if (h.width == 0 || h.height == 0 || h.channels == 0)
        return kDamaged;
    if (h.width > kMostImagePixels || h.height > kMostImagePixels || h.width * h.height > kMostImagePixels)
        return "the picture has more than 2^28 pixels";
    const std::uint64_t sample = h.bitsPerSample <= 8 ? 1 : h.bitsPerSample <= 16 ? 2 : h.bitsPerSample <= 32 ? 4 : 8;
    if (h.width * h.height * std::min(h.channels, 64u) * sample > kMostDecodedBytes)
        return "the decoded picture would take more than 2 GiB";
    if (header != nullptr)
        *header = h;
    return {};
}

bool readImageFile(const std::filesystem::path& path, Bytes& bytes, std::string_view& why)
{
    switch (lyx::readWholeFile(path, kMostImageFileBytes, bytes)) {
    case lyx::ReadResult::Ok:
        return true;
    case lyx::ReadResult::CannotOpen:
        why = "the file cannot be opened";
        break;
    case lyx::ReadResult::NotRegular:
        why = "not a regular file";
        break;
    case lyx::ReadResult::TooLarge:
        why = "the file is larger than 1 GiB";
        break;
    case lyx::ReadResult::CannotRead:
        why = "the file cannot be read";
        break;
    case lyx::ReadResult::Changed:
        why = "the file changed while it was read";
        break;
    }
    return false;
}

} // namespace lyx_vision
