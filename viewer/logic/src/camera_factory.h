// The camera class discovery creates for each camera kind.
#pragma once

#include "camera.h"

#include <cstdint>
#include <memory>

namespace viewerlogic {

// Kind 1 a line-profile camera, 5 a structured-light camera, anything else an area-scan camera.
std::shared_ptr<Camera> MakeCameraOfKind(
    std::uint16_t kind, RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock);

} // namespace viewerlogic
