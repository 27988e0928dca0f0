// LyxImage: buffer copies, file reading and writing through OpenCV's codecs, accessors.
#include "visiondata/image.h"

#include "image_codecs.h"
#include "image_file_check.h"
#include "matrix_buffer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <lyx/atomic_file.h>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// How the last four characters of a path, upper-cased, choose the encoder parameters.
enum class SaveParams { Jpeg, Png, Plain };

struct SaveKey {
    const char* key;
    SaveParams params;
};

constexpr SaveKey kSaveKeys[] = {
    { ".JPG", SaveParams::Jpeg },
    { "JPEG", SaveParams::Jpeg },
    { ".PNG", SaveParams::Png },
    { ".BMP", SaveParams::Plain },
    { ".TIF", SaveParams::Plain },
    { "TIFF", SaveParams::Plain },
};

// Compares only the last four characters, which is why the keys for five-character extensions
// carry no dot: "a.jpeg" is looked up as "JPEG", "a.jpg" as ".JPG". A path of fewer than four
// characters, or one with another ending, gives null.
const SaveKey* findSaveKey(const std::string& path)
{
    if (path.size() < 4)
        return nullptr;
    std::string key = path.substr(path.size() - 4);
    // toupper is undefined for negative values other than EOF, so bytes above 127 in a path must
    // pass through unsigned char first.
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const SaveKey& k : kSaveKeys) {
        if (key == k.key)
            return &k;
    }
    return nullptr;
}

std::vector<int> saveParams(SaveParams kind, int level)
{
    switch (kind) {
    case SaveParams::Jpeg:
        // A higher level means stronger compression, as for PNG, so it lowers the JPEG quality:
        // level 3 gives 70, level 10 gives 0.
        return { cv::IMWRITE_JPEG_QUALITY, 100 - 10 * level };
    case SaveParams::Png:
        return { cv::IMWRITE_PNG_STRATEGY, cv::IMWRITE_PNG_STRATEGY_FILTERED, cv::IMWRITE_PNG_COMPRESSION, level };
    case SaveParams::Plain:
        return {};
    }
    return {};
}

} // namespace

LyxImage::LyxImage()
    : mat_(std::make_unique<cv::Mat>())
{
}

// Delegating to the default constructor makes the matrix exist before the checks run; a refused
// layout leaves the image empty.
LyxImage::LyxImage(unsigned char* data, int step, int rows, int cols, int channels, LyxImageType type)
    : LyxImage()
{
    if (lyx_vision::acceptsImageBuffer(step, rows, cols, channels, type))
        lyx_vision::packedCopy(data, step, rows, cols, CV_MAKETYPE(type, channels), *mat_);
}

// Copying a cv::Mat shares its reference-counted pixels, so writing through one image's data shows
// in the other. DeepCopy gives separate pixels.
LyxImage::LyxImage(const LyxImage& other)
    : mat_(std::make_unique<cv::Mat>(*other.mat_))
{
}

LyxImage& LyxImage::operator=(const LyxImage& other)
{
    if (this != &other)
        *mat_ = *other.mat_;
    return *this;
}

LyxImage::~LyxImage() = default;

// A refused layout returns false before packedCopy runs, so the current matrix is left as it was.
bool LyxImage::CreateImage(unsigned char* data, int step, int rows, int cols, int channels, LyxImageType type)
{
    return lyx_vision::acceptsImageBuffer(step, rows, cols, channels, type)
        && lyx_vision::packedCopy(data, step, rows, cols, CV_MAKETYPE(type, channels), *mat_);
}

// Any failure, from a missing codec module to a decoder exception, ends in the catch block: the
// previous image is dropped and the result is false. The old matrix is replaced only after
// decoding has finished.
bool LyxImage::ReadImage(const char* path)
{
    const std::string file = path != nullptr ? path : "";
    const lyx_vision::ImageCodecs* codecs = lyx_vision::imageCodecs();
    try {
        if (codecs == nullptr)
            throw std::runtime_error("no image codecs");
        // The file is bounded and its header and structure checked before any decoder allocates for it.
        std::vector<unsigned char> bytes;
        std::string_view why;
        if (!lyx_vision::readImageFile(file, bytes, why) || !lyx_vision::imageFileProblem(bytes).empty())
            throw std::runtime_error("image file refused");
        cv::Mat loaded = codecs->decode(bytes, cv::IMREAD_UNCHANGED);
        // The first decode keeps an alpha channel if there is one. For four or more channels the
        // same bytes are decoded again with flags that drop alpha but keep the bit depth, so a
        // 16-bit BGRA file becomes 16-bit BGR.
        if (loaded.channels() >= 4)
            loaded = codecs->decode(bytes, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
        *mat_ = loaded;
    } catch (...) {
        *mat_ = cv::Mat();
        return false;
    }
    return mat_->cols != 0 && mat_->rows != 0;
}

bool LyxImage::SaveImage(const char* path, int level) const
{
    if (mat_->cols < 1 || path == nullptr || path[0] == '\0')
        return false;
    const std::string file = path;
    const SaveKey* key = findSaveKey(file);
    if (key == nullptr)
        return false;
    // Keeps the JPEG quality within 0 to 100; an unclamped level of 12 would give -20.
    level = std::clamp(level, 0, 10);
    // An encoder that refuses the path or the pixel layout is a failed save, not the caller's crash.
    const lyx_vision::ImageCodecs* codecs = lyx_vision::imageCodecs();
    if (codecs == nullptr)
        return false;
    try {
        std::vector<unsigned char> bytes;
        const std::filesystem::path target(file);
        // Encoding goes to memory first, so an encoder failure returns before the target file is
        // touched. The codec is picked by the path's extension, while the parameters come from the
        // matched key.
        if (!codecs->encode(target.extension().string(), *mat_, saveParams(key->params, level), bytes))
            return false;
        // The old file stays until the new one is complete.
        return !lyx::saveFileAtomically(
            target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception&) {
        return false;
    }
}

int LyxImage::Width() const
{
    return mat_->cols;
}
int LyxImage::Height() const
{
    return mat_->rows;
}
int LyxImage::Step() const
{
    // Bytes from the start of one row to the next, which can be more than width times pixel size
    // when rows are padded.
    return mat_->empty() ? 0 : static_cast<int>(mat_->step[0]);
}
unsigned char* LyxImage::ImageData()
{
    return mat_->empty() ? nullptr : mat_->data;
}
const unsigned char* LyxImage::ImageData() const
{
    return mat_->empty() ? nullptr : mat_->data;
}

int LyxImage::BitDepth() const
{
    // This is OpenCV's depth code, not a number of bits: 16-bit unsigned pixels give 2. The result
    // 0 stands for 8-bit unsigned as well as for codes outside 1 to 6.
    const int depth = mat_->depth();
    return depth >= 1 && depth <= 6 ? depth : 0;
}

int LyxImage::Channels() const
{
    return mat_->empty() ? 0 : mat_->channels();
}

// Unlike the copy constructor, this clones the pixels. A failed clone returns an empty image, so
// callers should check the result's size.
LyxImage LyxImage::DeepCopy() const
{
    LyxImage copy;
    try {
        *copy.mat_ = mat_->clone();
    } catch (...) {
        *copy.mat_ = cv::Mat();
    }
    return copy;
}
