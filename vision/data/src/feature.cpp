// LyxFeatureDescriptor: a handle that owns a clone of its descriptor matrix.
#include "visiondata/feature.h"

namespace {

// The clone has its own buffer, so writing to one descriptor's matrix does not change its copy. If
// cloning throws, as when memory runs out, the copy ends up empty and the exception goes no
// further.
cv::Mat cloneOrEmpty(const cv::Mat& m)
{
    try {
        return m.clone();
    } catch (...) {
        return cv::Mat();
    }
}

} // namespace

LyxFeatureDescriptor::LyxFeatureDescriptor()
    : mat_(std::make_unique<cv::Mat>())
{
}
LyxFeatureDescriptor::LyxFeatureDescriptor(const LyxFeatureDescriptor& other)
    : mat_(std::make_unique<cv::Mat>(cloneOrEmpty(*other.mat_)))
{
}
LyxFeatureDescriptor& LyxFeatureDescriptor::operator=(const LyxFeatureDescriptor& other)
{
    if (this != &other)
        *mat_ = cloneOrEmpty(*other.mat_);
    return *this;
}
LyxFeatureDescriptor::~LyxFeatureDescriptor() = default;
