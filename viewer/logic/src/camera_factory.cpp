// Camera classes by kind.
#include "camera_factory.h"

#include "lp_camera.h"
#include "sl_camera.h"

namespace viewerlogic {

// Picks the concrete class once, at creation, and returns it through the base pointer, so callers
// reach kind-specific behaviour by virtual calls; an unknown kind still yields a Camera.
std::shared_ptr<Camera> MakeCameraOfKind(
    std::uint16_t kind, RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)
{
    switch (kind) {
    case 1:
        return std::make_shared<LPCamera>(connection, host, clock);
    case 5:
        return std::make_shared<SLCamera>(connection, host, clock);
    default:
        return std::make_shared<Camera>(connection, host, clock);
    }
}

} // namespace viewerlogic
