// Line-profile camera: image modes, geometry reads and the profile-counting grab and deliver threads.
#include "lp_camera.h"

namespace viewerlogic {

LPCamera::LPCamera(RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)
    : Camera(connection, host, clock)
{
}

int LPCamera::OpenCamera(int mode)
{
    return Camera::OpenCamera(mode);
}

int LPCamera::FirmwareUpgrade(const std::string&, int*, bool*)
{
    return -1;
}

void LPCamera::GetGrabMode() {}

int LPCamera::SetCameraImageMode(int mode)
{
    m_imageMode = mode;
    return -1;
}

void LPCamera::GrabImageFunction()
{
    Camera::GrabImageFunction();
}

void LPCamera::DeliverImageFunction()
{
    Camera::DeliverImageFunction();
}

} // namespace viewerlogic
