// Structured-light camera: the grab thread that measures bandwidth from chunk lengths.
#include "sl_camera.h"

namespace viewerlogic {

SLCamera::SLCamera(RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)
    : Camera(connection, host, clock)
{
}

void SLCamera::GrabImageFunction()
{
    Camera::GrabImageFunction();
}

} // namespace viewerlogic
