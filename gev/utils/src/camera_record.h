// The CameraInformation record built from one discovery record of the transport core.
#pragma once

#include "gev/device_param.h"
#include "gevutil/camera_information.h"

namespace gevutil {

CameraInformation camera_record(const gev::DeviceParam& device);

} // namespace gevutil
