// The camera class discovery creates for each kind.
#include "camera_factory.h"
#include "lp_camera.h"
#include "sl_camera.h"

#include <gtest/gtest.h>

namespace viewerlogic {
namespace {

// Creates a camera for kinds 0, 1, 3 and 5 and checks its class by dynamic_cast: 1 gives an
// LPCamera, 5 an SLCamera, 0 and 3 neither.
TEST(CameraFactory, KindChoosesTheClass)
{
    struct Case {
        std::uint16_t kind;
        bool lineProfile;
        bool structuredLight;
    };
    const Case cases[] = { { 0, false, false }, { 1, true, false }, { 3, false, false }, { 5, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Connection and host are null, so creation and destruction have to work without them.
        const std::shared_ptr<Camera> camera = MakeCameraOfKind(c.kind, nullptr, nullptr, lyx::Clock::steady());
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(dynamic_cast<LPCamera*>(camera.get()) != nullptr, c.lineProfile);
        EXPECT_EQ(dynamic_cast<SLCamera*>(camera.get()) != nullptr, c.structuredLight);
    }
}

} // namespace
} // namespace viewerlogic
