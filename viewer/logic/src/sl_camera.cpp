// Structured-light camera: the grab thread that measures bandwidth from chunk lengths.
#include "sl_camera.h"

#include <RODIDEZORI/interfaces.h>

namespace viewerlogic {

SLCamera::SLCamera(RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)
    : Camera(connection, host, clock)
{
}

SLCamera::~SLCamera()
{
    EndActivity();
}

// The frames' data travel as chunks; their ids are not tracked.
Camera::GrabRule SLCamera::NextGrabRule()
{
    GrabRule rule = Camera::NextGrabRule();
    rule.frameIds = FrameIds::Untracked;
    return rule;
}

std::uint64_t SLCamera::FramePayload(RODIDEZORI::IImage& frame)
{
    std::uint64_t bytes = 0;
    for (RODIDEZORI::IChunk* chunk : frame.GetChunks()) {
        if (chunk != nullptr) {
            bytes += chunk->GetLength();
        }
    }
    return bytes;
}

} // namespace viewerlogic
