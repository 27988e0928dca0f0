// SLCamera: a 3D structured-light camera whose bandwidth is measured from the frames' chunks.
#pragma once

#include "camera.h"

#include <atomic>

namespace viewerlogic {

class SLCamera : public Camera {
public:
    explicit SLCamera(
        RODIDEZORI::ICamera* connection, CameraHost* host = nullptr, lyx::Clock& clock = lyx::Clock::steady());
    ~SLCamera() override;

    GrabRule NextGrabRule() override;
    std::uint64_t FramePayload(RODIDEZORI::IImage& frame) override;

    // How the image window shows the frames; nothing here interprets it.
    void SetCameraShowMode(int mode) { m_showMode = mode; }
    int GetCameraShowMode() const { return m_showMode; }

private:
    std::atomic<int> m_showMode { 0 };
};

} // namespace viewerlogic
