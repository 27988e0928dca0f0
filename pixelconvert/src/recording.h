// One recording into one video file: frames encoded, written, and the file checked before it replaces.
#pragma once

#include "avi_writer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <string>
#include <vector>

namespace cvbridge {

struct RecordingFormat {
    std::uint32_t width = 0, height = 0;
    double fps = 0;
    std::uint32_t quality = 95;
    bool isColor = true;
};

// Turns one frame (width x height x 3 or 1 bytes) into a JPEG; false when it cannot.
using FrameEncoder = std::function<bool(const cv::Mat&, int quality, std::vector<unsigned char>&)>;
bool encodeJpeg(const cv::Mat& frame, int quality, std::vector<unsigned char>& jpeg);

// The containers a recording can be vouched for: ".avi" (written here), ".mkv" and ".mp4" (written by
// FFmpeg through OpenCV and read back with it). Any other name is refused.
enum class Container { None, Avi, Matroska, Mp4 };
Container containerOf(const std::string& path);

class Recording {
public:
    virtual ~Recording() = default;
    // Null when the name is not of a container above or the file cannot be made.
    static std::unique_ptr<Recording> start(const std::string& path, const RecordingFormat& format,
        FrameEncoder encoder = encodeJpeg, AviLimits limits = {});

    // False for a frame that was not recorded: dropped (counted; the file stays whole) or the file failed.
    virtual bool write(const std::uint8_t* frame) = 0;
    // Completes the file and, when it is whole, puts it in the target's place; false leaves the old file.
    virtual bool finish() = 0;
    // Frames that could not be encoded or did not fit, left out of the video.
    std::uint64_t dropped() const { return dropped_; }
    std::uint64_t frames() const { return frames_; }

protected:
    explicit Recording(std::unique_ptr<lyx::AtomicFile> file)
        : file_(std::move(file))
    {
    }
    // Puts the file in the target's place when it is whole, and removes it otherwise.
    bool commitIf(bool whole);

    std::unique_ptr<lyx::AtomicFile> file_;
    std::uint64_t dropped_ = 0;
    std::uint64_t frames_ = 0;
};

} // namespace cvbridge
