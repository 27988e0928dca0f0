// LyxVideoRecorderImpl: frames appended to a Motion-JPEG video through OpenCV's video writer.
#include "cvbridge/LyxCvBridge.h"

#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace {

class LyxVideoRecorderImpl final : public LyxIVideoRecorder {
public:
    ~LyxVideoRecorderImpl() override { LyxVideoRecorderImpl::StopRecording(); }

    bool StartRecording(const char* path, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
        std::uint32_t quality, bool isColor) override
    {
        if (path == nullptr || width == 0 || height == 0 || fps == 0)
            return false;
        StopRecording();
        try {
            auto writer = std::make_unique<cv::VideoWriter>();
            const cv::Size size(static_cast<int>(width), static_cast<int>(height));
            const int mjpg = cv::VideoWriter::fourcc('M', 'J', 'P', 'G');
            // OpenCV's own Motion-JPEG writer first, so recording does not depend on installed media plug-ins.
            if (!writer->open(path, cv::CAP_OPENCV_MJPEG, mjpg, fps, size, isColor)
                && !writer->open(path, cv::CAP_ANY, mjpg, fps, size, isColor)) {
                return false;
            }
            // The quality is a hint; whether the backend takes it does not decide whether recording works.
            writer->set(cv::VIDEOWRITER_PROP_QUALITY, static_cast<double>(quality));
            m_writer = std::move(writer);
        } catch (...) {
            return false;
        }
        m_isColor = isColor;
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
            return true;
        } catch (...) {
            return false;
        }
    }

    bool StopRecording() override
    {
        if (m_writer) {
            try {
                m_writer->release();
            } catch (...) {
                // The file is as finished as it can be; the writer goes away either way.
            }
            m_writer.reset();
        }
        return true;
    }

private:
    std::unique_ptr<cv::VideoWriter> m_writer;
    bool m_isColor = true;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};

} // namespace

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
