// The image file codecs, reached through a module loaded on first use.
#pragma once

#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

namespace lyx_vision {

// OpenCV's imread and imencode, as the codec module provides them. Images are encoded to memory so that
// the file is written by the saver, which checks every write.
struct ImageCodecs {
    cv::Mat (*read)(const std::string& path, int flags);
    // The file's bytes, read and checked by the caller before they are decoded.
    cv::Mat (*decode)(const std::vector<unsigned char>& bytes, int flags);
    bool (*encode)(const std::string& extension, const cv::Mat& image, const std::vector<int>& params,
        std::vector<unsigned char>& bytes);
};

// Name of the module beside this library and of its one entry point.
inline constexpr const char* kCodecModule = "libvisiondata_codecs.so";
inline constexpr const char* kCodecEntry = "lyx_visiondata_image_codecs";
using CodecEntry = const ImageCodecs* (*)();

// Loaded once; null when the module cannot be loaded.
const ImageCodecs* imageCodecs();

} // namespace lyx_vision
