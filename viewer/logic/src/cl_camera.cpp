// Camera Link camera: serial-port connection, card device object and the node-map-selecting feature access.
#include "cl_camera.h"

#include <utility>

namespace viewerlogic {

CLCamera::CLCamera(RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)
    : Camera(connection, host, clock)
{
}

int CLCamera::OpenCamera(int mode)
{
    return Camera::OpenCamera(mode);
}

bool CLCamera::IsOnline()
{
    return true;
}

int CLCamera::GetNodeValue(std::string name, std::string& value, bool remote)
{
    return Camera::GetNodeValue(std::move(name), value, remote);
}

int CLCamera::SetNodeValue(std::string name, std::string value, bool remote)
{
    return Camera::SetNodeValue(std::move(name), std::move(value), remote);
}

bool CLCamera::cardIsOpen()
{
    return true;
}

int CLCamera::SetCLParam(const std::string&, const std::string&)
{
    return -1;
}

int CLCamera::CloseCLCamera(bool)
{
    return SetCLParam("", "");
}

} // namespace viewerlogic
