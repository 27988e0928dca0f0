// LyxSaveImage: an image buffer encoded by OpenCV and saved so that it replaces only with a complete file.
#include "cvbridge/LyxCvBridge.h"

#include <filesystem>
#include <lyx/atomic_file.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string_view>
#include <vector>

namespace {

constexpr int kOk = 0;
constexpr int kBadArgument = 100100002;
constexpr int kUnknownType = 100100052;
constexpr int kWriteFailed = 100100058;
constexpr int kException = 100100010;

struct PixelType {
    std::uint64_t code;
    int cv_type;
};

constexpr PixelType kTypes[] = {
    { 0x01080001, CV_8UC1 },
    { 0x01080002, CV_8SC1 },
    { 0x01100007, CV_16UC1 },
    { 0x02180014, CV_8UC3 },
    { 0x02180015, CV_8UC3 },
    { 0x02300033, CV_16UC3 },
    { 0x0230004B, CV_16UC3 },
};

} // namespace

extern "C" int LyxSaveImage(const char* path, int rows, int cols, std::uint64_t pixelType, const void* data)
{
    // Negative sizes are refused like zero ones: OpenCV would build a matrix of undefined extent over data.
    if (path == nullptr || rows <= 0 || cols <= 0 || pixelType == 0 || data == nullptr)
        return kBadArgument;
    int cv_type = -1;
    for (const auto& t : kTypes) {
        if (t.code == pixelType)
            cv_type = t.cv_type;
    }
    if (cv_type < 0)
        return kUnknownType;
    try {
        const cv::Mat image(rows, cols, cv_type, const_cast<void*>(data));
        const std::filesystem::path target(path);
        std::vector<unsigned char> bytes;
        if (!cv::imencode(target.extension().string(), image, bytes))
            return kWriteFailed;
        // The old file stays until the new one is complete.
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return lyx::saveFileAtomically(target, text) ? kWriteFailed : kOk;
    } catch (...) {
        return kException;
    }
}
