// The recordings: Motion-JPEG AVI files of our own writer, Matroska and MP4 files of FFmpeg's.
#include "recording.h"

#include "avi_index.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace cvbridge {
namespace {

cv::Mat frameMat(const RecordingFormat& format, const std::uint8_t* frame)
{
    return cv::Mat(static_cast<int>(format.height), static_cast<int>(format.width), format.isColor ? CV_8UC3 : CV_8UC1,
        const_cast<std::uint8_t*>(frame));
}

// Each frame is encoded to memory first, so one that cannot be encoded is left out and the file never
// holds part of a frame.
class AviRecording final : public Recording {
public:
    AviRecording(
        std::unique_ptr<lyx::AtomicFile> file, const RecordingFormat& format, FrameEncoder encoder, AviLimits limits)
        : Recording(std::move(file))
        , format_(format)
        , encoder_(std::move(encoder))
        , writer_(*file_, format.width, format.height, format.isColor, format.fps, limits)
    {
    }

    bool begin() { return writer_.start(); }

    bool write(const std::uint8_t* frame) override
    {
        if (file_->error())
            return false;
        bool encoded = false;
        try {
            encoded = encoder_(frameMat(format_, frame), static_cast<int>(format_.quality), jpeg_) && !jpeg_.empty();
        } catch (...) {
            encoded = false;
        }
        if (!encoded || !writer_.add(jpeg_)) {
            // A failed file is the end of the recording; a frame refused is only that frame.
            if (!file_->error())
                ++dropped_;
            return false;
        }
        ++frames_;
        return true;
    }

    bool finish() override { return commitIf(writer_.finish() && CompleteAvi(file_->temporaryPath(), frames_)); }

private:
    RecordingFormat format_;
    FrameEncoder encoder_;
    AviWriter writer_;
    std::vector<unsigned char> jpeg_;
};

// FFmpeg ignores failed writes, so its file is read back with it before it counts: it must open, hold
// as many frames as were written, and give the last one.
bool readsBack(const std::filesystem::path& path, std::uint64_t frames)
{
    try {
        cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
        if (!capture.isOpened() || capture.get(cv::CAP_PROP_FRAME_COUNT) != static_cast<double>(frames))
            return false;
        if (frames == 0)
            return true;
        capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(frames - 1));
        cv::Mat last;
        return capture.read(last) && !last.empty();
    } catch (...) {
        return false;
    }
}

class FfmpegRecording final : public Recording {
public:
    FfmpegRecording(std::unique_ptr<lyx::AtomicFile> file, const RecordingFormat& format)
        : Recording(std::move(file))
        , format_(format)
    {
    }

    bool begin()
    {
        writer_ = std::make_unique<cv::VideoWriter>();
        const cv::Size size(static_cast<int>(format_.width), static_cast<int>(format_.height));
        if (!writer_->open(file_->temporaryPath().string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                format_.fps, size, format_.isColor))
            return false;
        // The quality is a hint; whether the backend takes it does not decide whether recording works.
        writer_->set(cv::VIDEOWRITER_PROP_QUALITY, static_cast<double>(format_.quality));
        return true;
    }

    bool write(const std::uint8_t* frame) override
    {
        if (failed_)
            return false;
        try {
            writer_->write(frameMat(format_, frame));
        } catch (...) {
            // Part of the frame may be in the file: it can no longer be vouched for.
            failed_ = true;
            return false;
        }
        ++frames_;
        return true;
    }

    bool finish() override
    {
        try {
            writer_->release();
        } catch (...) {
            failed_ = true;
        }
        writer_.reset();
        return commitIf(!failed_ && readsBack(file_->temporaryPath(), frames_));
    }

private:
    RecordingFormat format_;
    std::unique_ptr<cv::VideoWriter> writer_;
    bool failed_ = false;
};

} // namespace

bool Recording::commitIf(bool whole)
{
    if (!whole) {
        file_->discard();
        return false;
    }
    return !file_->commit();
}

bool encodeJpeg(const cv::Mat& frame, int quality, std::vector<unsigned char>& jpeg)
{
    return cv::imencode(".jpg", frame, jpeg, { cv::IMWRITE_JPEG_QUALITY, std::clamp(quality, 1, 100) });
}

Container containerOf(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".avi")
        return Container::Avi;
    if (extension == ".mkv")
        return Container::Matroska;
    if (extension == ".mp4")
        return Container::Mp4;
    return Container::None;
}

std::unique_ptr<Recording> Recording::start(
    const std::string& path, const RecordingFormat& format, FrameEncoder encoder, AviLimits limits)
{
    const Container container = containerOf(path);
    // Motion-JPEG frames are at most 65535 pixels on a side.
    if (container == Container::None || format.width == 0 || format.height == 0 || format.width > 65535
        || format.height > 65535 || !(format.fps > 0) || !std::isfinite(format.fps))
        return nullptr;
    // The video is written beside its target and replaces it only when recording ends well.
    auto file = std::make_unique<lyx::AtomicFile>(path);
    if (file->open())
        return nullptr;
    if (container == Container::Avi) {
        auto recording = std::make_unique<AviRecording>(std::move(file), format, std::move(encoder), limits);
        return recording->begin() ? std::move(recording) : nullptr;
    }
    auto recording = std::make_unique<FfmpegRecording>(std::move(file), format);
    return recording->begin() ? std::move(recording) : nullptr;
}

} // namespace cvbridge
