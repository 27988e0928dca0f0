// The OpenCV bridge: save one image buffer to a file, record frames into a video file.
#pragma once

#include "cvbridge_export.h"

#include <cstdint>

// A video recorder: frames of the size and channel count of the last StartRecording.
class CVBRIDGE_EXPORT LyxIVideoRecorder {
public:
    virtual ~LyxIVideoRecorder() = default;
    // Opens `path` as a Motion-JPEG video (".avi", ".mkv" or ".mp4"; other names are refused); true when
    // the file is open for writing. The file replaces `path` at StopRecording when it is complete.
    virtual bool StartRecording(const char* path, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
        std::uint32_t quality, bool isColor)
        = 0;
    // Appends one frame of width x height x (3 or 1) bytes; true when it is in the video. A frame that
    // cannot be encoded is left out (and counted) and the recording goes on.
    virtual bool WriteFrame(const std::uint8_t* frame) = 0;
    // Finishes the file; false when it could not be completed (the old file at `path` is then kept).
    virtual bool StopRecording() = 0;
};

extern "C" {

// Writes rows x cols pixels of pixelType (Mono8, Mono8s, Mono16, RGB8/BGR8, RGB16/BGR16; bytes as given,
// three-channel pixels read as blue, green, red) to `path`, in the format of its extension.
// 0 written; 100100002 bad argument; 100100052 unknown pixel type; 100100058 writer failed;
// 100100010 OpenCV raised an error.
CVBRIDGE_EXPORT int LyxSaveImage(const char* path, int rows, int cols, std::uint64_t pixelType, const void* data);

// A new idle recorder owned by the caller, given back through LyxReleaseVideoRecorder (null is ignored).
CVBRIDGE_EXPORT LyxIVideoRecorder* LyxCreateVideoRecorder();
CVBRIDGE_EXPORT void LyxReleaseVideoRecorder(LyxIVideoRecorder* recorder);
// StartRecording at a rate that need not be whole (12.5, 29.97 frames per second); false also for a
// recorder that LyxCreateVideoRecorder did not make, or a rate that is not above 0.
CVBRIDGE_EXPORT bool LyxStartRecordingAtRate(LyxIVideoRecorder* recorder, const char* path, std::uint32_t width,
    std::uint32_t height, double fps, std::uint32_t quality, bool isColor);
// Frames of the current or last recording that could not be encoded and were left out of it.
CVBRIDGE_EXPORT std::uint64_t LyxRecordingDroppedFrames(const LyxIVideoRecorder* recorder);
}
