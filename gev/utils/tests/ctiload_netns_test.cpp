// ctiloadtest against the suite's own producer, with a simulated camera behind a veth pair.
#include "ctiload_session.h"
#include "netns_session.h"

#include <filesystem>
#include <lyx/paths.h>
#include <thread>

namespace gevutil::test {
namespace {

using CtiLoad = NetnsSession;

TEST_F(CtiLoad, WalksTheProducerToTheCameraAndGrabs)
{
    if (!std::filesystem::exists(lyx::executable_dir() / "gevproducer.cti")) {
        GTEST_SKIP() << "gevproducer.cti is not part of this build";
    }
    start_camera();
    gev::sim::StreamConfig stream;
    stream.width = 64;
    stream.height = 64;
    sim->set_stream(stream);

    uint64_t block = 1;
    const std::string out = WalkCtiLoadTest(on_host_argv(bin_path("ctiloadtest")), lyx::executable_dir().string(), [&] {
        sim->send_frame(block++);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    // The size comes from the description's PayloadSize feature, not from register 0.
    EXPECT_NE(out.find("payloadSize:"), std::string::npos) << out;
    EXPECT_EQ(out.find("payloadSize:0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("; w: 64; h: 64; "), std::string::npos) << out;
}

} // namespace
} // namespace gevutil::test
