// LyxVideoRecorderImpl: frames recorded into a video file that replaces its target only when complete.
#include "cvbridge/LyxCvBridge.h"
#include "recording.h"

#include <cmath>
#include <memory>

namespace {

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
        m_dropped = 0;
        try {
            m_recording = cvbridge::Recording::start(path, { width, height, fps, quality, isColor });
        } catch (...) {
            m_recording.reset();
        }
        return m_recording != nullptr;
    }

    // False for a frame that is not in the video; the frames before and after it are kept.
    bool WriteFrame(const std::uint8_t* frame) override
    {
        if (!m_recording || frame == nullptr)
            return false;
        try {
            return m_recording->write(frame);
        } catch (...) {
            return false;
        }
    }

    // False when the video could not be completed: the file it was to replace is then as it was.
    bool StopRecording() override
    {
        if (!m_recording)
            return true;
        auto recording = std::move(m_recording);
        m_dropped = recording->dropped();
        try {
            return recording->finish();
        } catch (...) {
            return false;
        }
    }

    std::uint64_t Dropped() const { return m_recording ? m_recording->dropped() : m_dropped; }

private:
    std::unique_ptr<cvbridge::Recording> m_recording;
    std::uint64_t m_dropped = 0;
};

} // namespace

extern "C" bool LyxStartRecordingAtRate(LyxIVideoRecorder* recorder, const char* path, std::uint32_t width,
    std::uint32_t height, double fps, std::uint32_t quality, bool isColor)
{
    auto* own = dynamic_cast<LyxVideoRecorderImpl*>(recorder);
    return own != nullptr && own->StartAtRate(path, width, height, fps, quality, isColor);
}

extern "C" std::uint64_t LyxRecordingDroppedFrames(const LyxIVideoRecorder* recorder)
{
    const auto* own = dynamic_cast<const LyxVideoRecorderImpl*>(recorder);
    return own != nullptr ? own->Dropped() : 0;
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
