// CGevCamera: a GigE Vision camera that tunes the producer's data stream after every open.
#pragma once

#include "camera.h"

namespace RODIDEZORI {

class CGevCamera : public CCamera {
public:
    CGevCamera(CCameraInfo* info, CCameraManager* manager)
        : CCamera(info, manager)
    {
    }
    ~CGevCamera() override = default;

    // Packet-size range to the stream registers, packet resend, filter driver and image timeout.
    void InitRegAction();

protected:
    int OpenAction(DEVICE_OPEN_MODE mode) override;
    int StartGrabAction(std::uint64_t imageCount) override;
    bool IsPixelBigEndian() override;

private:
    GenApi::CBooleanPtr m_pixelBigEndian;
};

} // namespace RODIDEZORI
