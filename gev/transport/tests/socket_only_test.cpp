// The socket-only build of the core ignores a packet-filter service even when one is present.
#include "gev/discovery.h"
#include "gevsim/fake_gev_service.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

namespace gev {
namespace {

TEST(SocketOnlyBuild, NeverTakesTheKernelPath)
{
    sim::FakeGevServiceRegistration fake;
    EXPECT_FALSE(isDriverInstalled());
    sim::GevSimulator sim;
    test::Device device(sim);
    EXPECT_FALSE(device->UsesKernelPath());
    ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    ASSERT_EQ(device->OpenStream(), 0);
    EXPECT_EQ(fake.service().connections(), 0);
}

} // namespace
} // namespace gev
