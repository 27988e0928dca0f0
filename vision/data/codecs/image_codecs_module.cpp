// The codec module: OpenCV's image file reading and encoding behind one C entry point.
#include "image_codecs.h"

#include <opencv2/imgcodecs.hpp>

namespace {

cv::Mat readImage(const std::string& path, int flags)
{
    return cv::imread(path, flags);
}

cv::Mat decodeImage(const std::vector<unsigned char>& bytes, int flags)
{
    return cv::imdecode(bytes, flags);
}

bool encodeImage(const std::string& extension, const cv::Mat& image, const std::vector<int>& params,
    std::vector<unsigned char>& bytes)
{
    return cv::imencode(extension, image, bytes, params);
}

constexpr lyx_vision::ImageCodecs kCodecs { &readImage, &decodeImage, &encodeImage };

} // namespace

extern "C" __attribute__((visibility("default"))) const lyx_vision::ImageCodecs* lyx_visiondata_image_codecs()
{
    return &kCodecs;
}
