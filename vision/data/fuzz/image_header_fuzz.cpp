// Feeds arbitrary bytes to the checks that come before an image file is decoded. A file they pass must
// decode to the picture its header gives: a decoder that finds a larger one would allocate past the bounds
// the header was checked against, and one that finds another read other bytes than the ones checked (or
// was another format's decoder, which aborts the process on some files).
#include "image_file_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace {

// Pictures decoded to compare with their headers; larger ones are only checked (decoding them costs the
// fuzzer more than their header could hide).
constexpr std::uint64_t kMostDecodedPixels = std::uint64_t { 1 } << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    lyx_vision::ImageHeader header;
    if (!lyx_vision::imageFileProblem(bytes, &header).empty())
        return 0;
    if (header.width * header.height > kMostDecodedPixels)
        return 0;
    cv::Mat picture;
    try {
        picture = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception&) {
        return 0;
    }
    // A turn the file asks for (its orientation) may swap the sides.
    const auto cols = static_cast<std::uint64_t>(picture.cols), rows = static_cast<std::uint64_t>(picture.rows);
    if (!picture.empty() && !(cols == header.width && rows == header.height)
        && !(cols == header.height && rows == header.width))
        std::abort();
    return 0;
}
