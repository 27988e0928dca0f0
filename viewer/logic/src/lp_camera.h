// LPCamera: a 3D line-profile camera with its image modes, geometry items and profile-counting threads.
#pragma once

#include "camera.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace viewerlogic {

class LPCamera : public Camera {
public:
    explicit LPCamera(
        RODIDEZORI::ICamera* connection, CameraHost* host = nullptr, lyx::Clock& clock = lyx::Clock::steady());
    ~LPCamera() override;

    // The base open, then the mode and geometry reads; the base open's result.
    int OpenCamera(int mode) override;
    // Not offered for these cameras: always -1.
    int FirmwareUpgrade(const std::string& file, int* progress, bool* finished) override;
    GrabRule NextGrabRule() override;
    void GrabWaking() override;
    void GrabStarting() override;
    bool TakeFrame(RODIDEZORI::IImage* frame, RateWindow& window, GrabTotals& totals) override;
    bool ReadyToStop(const std::stop_token& run) override;
    DeliveryRule NextDelivery() override;

    // Reads the four mode features and derives the image mode; a failed read leaves it.
    void GetGrabMode();
    // 0 image, 1 calibrated profile, 2 batch of profiles: 0 or the first failing write's code;
    // -1 for any other mode, which is stored without writing.
    int SetCameraImageMode(int mode);
    int GetCameraImageMode() const { return m_imageMode; }

private:
    // What the grab thread reads from the camera at each acquisition start.
    struct Acquisition {
        bool batchRequested = false;
        bool depth16 = false;
        std::uint64_t buffersPerBatch = 0;
    };
    Acquisition ReadAcquisition();
    // Waits until the deliver thread has handed out every queued batch frame: false on a stop.
    bool AwaitQueueDrained(const std::stop_token& run);

    bool m_extraction = false;
    bool m_image = false;
    bool m_calibration = false;
    bool m_batch = false;
    std::uint32_t m_lineCount = 0;
    std::uint32_t m_batchNumber = 0;
    std::atomic<int> m_scaler { 65536 };
    std::atomic<int> m_imageMode { 1 };
    // Grab thread only: the acquisition read at the start of a run, and the mode of the current grab.
    Acquisition m_acquisition;
    int m_passMode = 0;
};

} // namespace viewerlogic
