// The image file codecs, reached through a module loaded on first use.
#pragma once

#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

namespace lyx_vision {

// OpenCV's imread and imwrite, as the codec module provides them.
struct ImageCodecs {
    cv::Mat (*read)(const std::string& path, int flags);
    bool (*write)(const std::string& path, const cv::Mat& image, const std::vector<int>& params);
};

// Name of the module beside this library and of its one entry point.
inline constexpr const char* kCodecModule = "libvisiondata_codecs.so";
inline constexpr const char* kCodecEntry = "lyx_visiondata_image_codecs";
using CodecEntry = const ImageCodecs* (*)();

// Loaded once; null when the module cannot be loaded.
const ImageCodecs* imageCodecs();

} // namespace lyx_vision
