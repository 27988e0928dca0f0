// The codec module: OpenCV's image file reading and writing behind one C entry point.
#include "image_codecs.h"

#include <opencv2/imgcodecs.hpp>

namespace {

cv::Mat readImage(const std::string& path, int flags)
{
    return cv::imread(path, flags);
}

bool writeImage(const std::string& path, const cv::Mat& image, const std::vector<int>& params)
{
    return cv::imwrite(path, image, params);
}

constexpr lyx_vision::ImageCodecs kCodecs { &readImage, &writeImage };

} // namespace

extern "C" __attribute__((visibility("default"))) const lyx_vision::ImageCodecs* lyx_visiondata_image_codecs()
{
    return &kCodecs;
}
