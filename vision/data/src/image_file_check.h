// What an image file may be before it is decoded: its bytes, its pixels from its header, whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lyx_vision {

// Bounds of ReadImage: the file's bytes, the picture's pixels and the bytes a decoder would allocate.
inline constexpr std::uint64_t kMostImageFileBytes = std::uint64_t { 1 } << 30;
inline constexpr std::uint64_t kMostImagePixels = std::uint64_t { 1 } << 28;
inline constexpr std::uint64_t kMostDecodedBytes = std::uint64_t { 1 } << 31;

struct ImageHeader {
    std::uint64_t width = 0, height = 0;
    unsigned channels = 0, bitsPerSample = 0;
};

// Why the bytes of an image file are not decoded, or empty when they may be: a format whose header is
// not read here (PNG, JPEG, BMP, TIFF, WebP and the PNM family are), a header past the bounds, a file
// cut short (its own structure ends before the file does, or the file before it), or bytes that a decoder
// of another format could take.
std::string_view imageFileProblem(const std::vector<unsigned char>& bytes, ImageHeader* header = nullptr);

// Reads at most kMostImageFileBytes of a regular file; false with the reason otherwise.
bool readImageFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::string_view& why);

} // namespace lyx_vision
