// LyxVideoRecorderImpl: frames appended to a Motion-JPEG video through OpenCV's video writer, saved atomically.
#include "avi_index.h"
#include "cvbridge/LyxCvBridge.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <lyx/atomic_file.h>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace {

// OpenCV's writer does not report failed writes, so the file is judged by its own structure: an AVI file
// is whole when its sizes and index agree with its length and list every frame that was written.
bool CompleteVideo(const std::filesystem::path& path, std::uint64_t frames)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    if (in.read(magic, sizeof magic) && std::memcmp(magic, "RIFF", 4) == 0)
        return cvbridge::CompleteAvi(path, frames);
    return extension != ".avi" && in; // another container: nothing to check it by
}

class LyxVideoRecorderImpl final : public LyxIVideoRecorder {
public:
    ~LyxVideoRecorderImpl() override { LyxVideoRecorderImpl::StopRecording(); }

    bool StartRecording(const char* path, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
        std::uint32_t quality, bool isColor) override
    {
        return StartAtRate(path, width, height, double(fps), quality, isColor);
    }

    bool StartAtRate(
        const char* path, std::uint32_t width, std::uint32_t height, double fps, std::uint32_t quality, bool isColor)
    {
        if (path == nullptr || width == 0 || height == 0 || !(fps > 0) || !std::isfinite(fps))
            return false;
        StopRecording();
        try {
            // The video is written beside its target and replaces it only when recording ends well.
            auto file = std::make_unique<lyx::AtomicFile>(path);
            if (file->open())
                return false;
            const std::string written = file->temporaryPath().string();
            auto writer = std::make_unique<cv::VideoWriter>();
            const cv::Size size(static_cast<int>(width), static_cast<int>(height));
            const int mjpg = cv::VideoWriter::fourcc('M', 'J', 'P', 'G');
            // OpenCV's own Motion-JPEG writer first, so recording does not depend on installed media plug-ins.
            // It keeps whole rates only: a fractional one goes to FFmpeg's writer, and to the own writer at
            // the nearest whole rate only when FFmpeg is missing.
            const bool whole = fps >= 1 && fps == std::floor(fps);
            const bool opened = whole ? writer->open(written, cv::CAP_OPENCV_MJPEG, mjpg, fps, size, isColor)
                    || writer->open(written, cv::CAP_ANY, mjpg, fps, size, isColor)
                                      : writer->open(written, cv::CAP_FFMPEG, mjpg, fps, size, isColor)
                    || writer->open(written, cv::CAP_OPENCV_MJPEG, mjpg, std::max(1.0, std::round(fps)), size, isColor);
            if (!opened)
                return false;
            // The quality is a hint; whether the backend takes it does not decide whether recording works.
            writer->set(cv::VIDEOWRITER_PROP_QUALITY, static_cast<double>(quality));
            m_writer = std::move(writer);
            m_file = std::move(file);
        } catch (...) {
            return false;
        }
        m_isColor = isColor;
        m_frames = 0;
        m_width = width;
        m_height = height;
        return true;
    }

    bool WriteFrame(const std::uint8_t* frame) override
    {
        if (!m_writer || frame == nullptr)
            return false;
        try {
            const cv::Mat image(static_cast<int>(m_height), static_cast<int>(m_width), m_isColor ? CV_8UC3 : CV_8UC1,
                const_cast<std::uint8_t*>(frame));
            m_writer->write(image);
            ++m_frames;
            return true;
        } catch (...) {
            return false;
        }
    }

    // False when the video could not be completed: the file it was to replace is then as it was.
    bool StopRecording() override
    {
        if (!m_writer)
            return true;
        bool finished = true;
        try {
            m_writer->release();
        } catch (...) {
            finished = false;
        }
        m_writer.reset();
        auto file = std::move(m_file);
        if (!finished || !CompleteVideo(file->temporaryPath(), m_frames)) {
            file->discard();
            return false;
        }
        return !file->commit();
    }

private:
    std::unique_ptr<cv::VideoWriter> m_writer;
    std::unique_ptr<lyx::AtomicFile> m_file;
    bool m_isColor = true;
    std::uint64_t m_frames = 0;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};

} // namespace

extern "C" bool LyxStartRecordingAtRate(LyxIVideoRecorder* recorder, const char* path, std::uint32_t width,
    std::uint32_t height, double fps, std::uint32_t quality, bool isColor)
{
    auto* own = dynamic_cast<LyxVideoRecorderImpl*>(recorder);
    return own != nullptr && own->StartAtRate(path, width, height, fps, quality, isColor);
}

extern "C" LyxIVideoRecorder* LyxCreateVideoRecorder()
{
    try {
        return new LyxVideoRecorderImpl();
    } catch (...) {
        return nullptr;
    }
}

extern "C" void LyxReleaseVideoRecorder(LyxIVideoRecorder* recorder)
{
    // Ownership came from LyxCreateVideoRecorder; the virtual destructor stops a running recording.
    std::unique_ptr<LyxIVideoRecorder> owned(recorder);
}
